/*
 * Reads keyboard and mouse activity and grabs global hot keys on an X display, with all state in
 * Connection. Qt's event loop runs ProcessPendingEvents when the socket is readable and, before it
 * blocks, for events Xlib already queued; each event goes to Connection::Dispatch, which sends raw
 * input to the ActivityMonitor, grabbed keys to the slot's HotKeyHandler and mapping changes to a
 * regrab. X errors on these displays are recorded per display instead of ending the program, and a
 * lost connection marks the Connection lost so every later call quietly does nothing.
 */
#include "system/ui/X11DesktopInput.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cstdlib>
#include <map>
#include <vector>

// X11 headers last: their macros (None, Bool, Status ...) clash with Qt's.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace {

const char* const kUnavailable = "Idle stop and the hot key are unavailable: ";

// Errors of our connections are recorded here (X reports them asynchronously)
// instead of ending the program, which is what Xlib's default handler does.
std::map<Display*, int>& RecordedErrors() {
    // Keyed by display: only displays present here count as ours, and each holds the code of the
    // last error seen on it, 0 for none.
    static std::map<Display*, int> errors;
    return errors;
}

// The handlers installed before ours; errors of other displays are passed on to them.
XErrorHandler g_previousErrorHandler = nullptr;
XIOErrorHandler g_previousIOErrorHandler = nullptr;

int RecordError(Display* display, XErrorEvent* error) {
    auto found = RecordedErrors().find(display);
    if (found != RecordedErrors().end()) {
        // Xlib ignores the return value; the stored code is what Grab reads after XSync.
        found->second = error->error_code;
        return 0;
    }
    return g_previousErrorHandler ? g_previousErrorHandler(display, error) : 0;
}

// A lost connection of ours is not the end of the program (Xlib's default
// handler exits): the exit handler set on the display marks it lost instead.
int IgnoreOwnIOError(Display* display) {
    // Returning for our display lets Xlib go on to the exit handler set in the constructor; other
    // displays get the previous handler, or this return when there was none.
    if (RecordedErrors().count(display) || !g_previousIOErrorHandler) return 0;
    return g_previousIOErrorHandler(display);
}

// The modifier mask (Mod1..Mod5, Lock) that holds keysym's key; 0 when none.
unsigned ModifierMaskOf(Display* display, KeySym keysym) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    // mask != 0 ends the search once a row has matched.
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask;
}

}  // namespace

// The display connection and everything tied to it: the activity monitor, the hot key slots
// indexed by identifier, and the modifier masks of the current layout.
struct X11DesktopInput::Connection {
    struct Slot {
        HotKeyHandler* handler = nullptr;  // null: the slot is free
        unsigned keyCode = 0;
        unsigned xModifiers = 0;
        bool down = false;  // pressed and not yet released (key repeat is not a new press)
    };

    Display* display = nullptr;
    Window root = 0;
    // XInput's major opcode, which marks the generic events that carry raw input.
    int xiOpcode = -1;
    // Set by the display's exit handler when Xlib loses the connection; from then on IsAvailable
    // is false and the display is not closed.
    bool lost = false;
    ActivityMonitor* monitor = nullptr;
    std::array<Slot, kHotKeySlots> hotKeys;
    // Kept when the layout puts Super_L or Alt_L on no modifier.
    unsigned superMask = Mod4Mask;
    unsigned altMask = Mod1Mask;
    // Starts as {0}, so the grab without any lock is always among the combinations.
    std::vector<unsigned> lockCombinations{0};  // every combination of the lock masks

    void ReadModifierMasks() {
        if (unsigned mask = ModifierMaskOf(display, XK_Super_L)) superMask = mask;
        if (unsigned mask = ModifierMaskOf(display, XK_Alt_L)) altMask = mask;
        // Num Lock and Scroll Lock join Caps Lock unless they share Super's or Alt's mask, where
        // ignoring them would also ignore a hot key's own modifier.
        std::vector<unsigned> locks{LockMask};
        for (KeySym lock : {XK_Num_Lock, XK_Scroll_Lock}) {
            unsigned mask = ModifierMaskOf(display, lock);
            if (mask != 0 && mask != superMask && mask != altMask) locks.push_back(mask);
        }
        // Builds every subset of the lock masks: Lock and Mod2 give 0, Lock, Mod2 and Lock|Mod2,
        // and a third mask doubles that to 8. A mask already in a combination adds nothing, so a
        // repeated mask makes no duplicates.
        lockCombinations.assign(1, 0);
        for (unsigned lock : locks) {
            size_t count = lockCombinations.size();
            for (size_t i = 0; i < count; ++i) {
                if (!(lockCombinations[i] & lock)) lockCombinations.push_back(lockCombinations[i] | lock);
            }
        }
    }

    // Translates the program's modifier flags with the masks read from the layout, so Super is
    // whatever row holds Super_L.
    unsigned XModifiersOf(unsigned modifiers) const {
        unsigned mask = 0;
        if (modifiers & kHotKeyCommand) mask |= superMask;
        if (modifiers & kHotKeyShift) mask |= ShiftMask;
        if (modifiers & kHotKeyOption) mask |= altMask;
        if (modifiers & kHotKeyControl) mask |= ControlMask;
        return mask;
    }

    unsigned WithoutLocks(unsigned state) const {
        unsigned all = 0;
        for (unsigned combination : lockCombinations) all |= combination;
        // Keeps Shift, Control and Mod1 to Mod5, then drops every lock mask, so Lock and the
        // button bits fall away. Example: Control with Num Lock on Mod2, state 0x14, becomes 0x4,
        // comparable with a slot's xModifiers.
        return state & (ShiftMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask) & ~all;
    }

    // Grabs the key with every lock combination; all or nothing.
    bool Grab(unsigned keyCode, unsigned xModifiers) {
        int& error = RecordedErrors()[display];
        // Cleared first, so only errors from these grabs are seen.
        error = 0;
        for (unsigned locks : lockCombinations)
            XGrabKey(display, static_cast<int>(keyCode), xModifiers | locks, root, False, GrabModeAsync, GrabModeAsync);
        // XSync waits for the server, so a refused grab, such as a key another client holds, has
        // reached RecordError before the check.
        XSync(display, False);
        if (error == 0) return true;
        // Releases the combinations that did succeed, so no partial grab stays.
        Ungrab(keyCode, xModifiers);
        return false;
    }

    void Ungrab(unsigned keyCode, unsigned xModifiers) {
        for (unsigned locks : lockCombinations)
            XUngrabKey(display, static_cast<int>(keyCode), xModifiers | locks, root);
        XSync(display, False);
    }

    void SelectRawEvents(bool on) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        // Off selects an empty mask, which ends raw events on the root.
        if (on) {
            XISetMask(bits, XI_RawKeyPress);
            XISetMask(bits, XI_RawButtonPress);
        }
        // Raw events from all master devices arrive whichever window has the focus.
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        XISelectEvents(display, root, &mask, 1);
        XFlush(display);
    }

    // A new keyboard layout may move the lock and modifier masks: grab again.
    void RefreshKeyboardMapping(XMappingEvent& event) {
        XRefreshKeyboardMapping(&event);
        // A pointer mapping change needs only the refresh above.
        if (event.request == MappingPointer) return;
        // The grabs were made with the old lock masks, so they are released before the masks are
        // read again; a slot whose new grab fails is freed.
        for (Slot& slot : hotKeys)
            if (slot.handler) Ungrab(slot.keyCode, slot.xModifiers);
        ReadModifierMasks();
        for (Slot& slot : hotKeys)
            if (slot.handler && !Grab(slot.keyCode, slot.xModifiers)) slot.handler = nullptr;
    }

    void DispatchRawEvent(XGenericEventCookie& cookie) {
        // type and detail are copied out so the event data is freed before the monitor runs; the
        // event is consumed even without a monitor.
        if (!XGetEventData(display, &cookie)) return;
        int type = cookie.evtype;
        int detail = static_cast<XIRawEvent*>(cookie.data)->detail;
        XFreeEventData(display, &cookie);
        if (!monitor) return;
        // Buttons 4 to 7 are the scroll wheel, which does not count as mouse activity.
        constexpr int kFirstWheelButton = 4, kLastWheelButton = 7;
        if (type == XI_RawKeyPress)
            monitor->OnKeyboardActivity();
        else if (type == XI_RawButtonPress && (detail < kFirstWheelButton || detail > kLastWheelButton))
            monitor->OnMouseActivity();
    }

    // A press counts when key and modifiers match (held down it repeats, which
    // is not a new press); its release whatever the modifiers are by then.
    void DispatchKey(const XKeyEvent& event) {
        // Example: Ctrl+F9 in slot 0. A press with Ctrl, with or without Num Lock, matches, marks
        // the slot down and calls OnHotKeyPressed(0); a repeated press finds it down and returns;
        // releasing F9 with any modifiers calls OnHotKeyReleased(0) and clears down. A release for
        // a slot that is not down is skipped.
        bool press = event.type == KeyPress;
        unsigned state = WithoutLocks(event.state);
        for (int id = 0; id < kHotKeySlots; ++id) {
            Slot& slot = hotKeys[static_cast<size_t>(id)];
            if (!slot.handler || slot.keyCode != event.keycode) continue;
            if (press ? slot.xModifiers != state : !slot.down) continue;
            if (press && slot.down) return;
            slot.down = press;
            HotKeyHandler* handler = slot.handler;
            press ? handler->OnHotKeyPressed(id) : handler->OnHotKeyReleased(id);
            // Only the first matching slot handles the event.
            return;
        }
    }

    void Dispatch(XEvent& event) {
        // Generic events are checked against XInput's opcode because other extensions send them
        // too.
        if (event.type == GenericEvent && event.xcookie.extension == xiOpcode)
            DispatchRawEvent(event.xcookie);
        else if (event.type == KeyPress || event.type == KeyRelease)
            DispatchKey(event.xkey);
        else if (event.type == MappingNotify)
            RefreshKeyboardMapping(event.xmapping);
    }
};

X11DesktopInput::X11DesktopInput() : x_(std::make_unique<Connection>()) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* displayName = std::getenv("DISPLAY");
    // Either sign of Wayland stops here, before any X connection, whatever DISPLAY says.
    if ((wayland && *wayland) || (session && std::string(session) == "wayland")) {
        unavailableReason_ = std::string(kUnavailable) +
                             "this is a Wayland session, where programs cannot watch the keyboard and mouse.";
        return;
    }
    if (!displayName || !*displayName) {
        unavailableReason_ = std::string(kUnavailable) + "there is no X display (DISPLAY is not set).";
        return;
    }
    // A null name makes Xlib use DISPLAY, checked above.
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        unavailableReason_ = std::string(kUnavailable) + "cannot connect to the X display " + displayName + ".";
        return;
    }
    // 2.2 is the version asked for; XIQueryVersion answers with the server's, which must be at
    // least 2.2.
    int event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &x_->xiOpcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        XCloseDisplay(display);
        unavailableReason_ = std::string(kUnavailable) + "the X server lacks XInput 2.2.";
        return;
    }

    x_->display = display;
    x_->root = DefaultRootWindow(display);
    // The display is entered before the handlers go in, so its errors are recorded from the first
    // one on.
    RecordedErrors()[display] = 0;
    XErrorHandler previous = XSetErrorHandler(RecordError);
    // A second X11DesktopInput sees RecordError as the previous handler; keeping that would make
    // RecordError call itself.
    if (previous != RecordError) g_previousErrorHandler = previous;
    XIOErrorHandler previousIO = XSetIOErrorHandler(IgnoreOwnIOError);
    if (previousIO != IgnoreOwnIOError) g_previousIOErrorHandler = previousIO;
    // The exit handler marks this Connection lost instead of ending the program.
    XSetIOErrorExitHandler(
        display, [](Display*, void* connection) { static_cast<Connection*>(connection)->lost = true; }, x_.get());
    Bool repeatDetectable = False;
    // With detectable auto-repeat a held key sends repeated presses without releases between them,
    // which DispatchKey ignores through Slot::down.
    XkbSetDetectableAutoRepeat(display, True, &repeatDetectable);
    x_->ReadModifierMasks();

    notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11DesktopInput::ProcessPendingEvents);
    // Xlib may read events into its queue while waiting for a reply; handle
    // them before the event loop sleeps, since the socket will not signal them.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // QueuedAlready only looks at Xlib's own queue and does not read the socket.
            if (x_->display && !x_->lost && XEventsQueued(x_->display, QueuedAlready) > 0) ProcessPendingEvents();
        });
}

X11DesktopInput::~X11DesktopInput() {
    // Nothing was opened when the constructor gave up early.
    if (!x_->display) return;
    // Grabs and raw events are only undone on a live connection.
    if (!x_->lost) {
        RemoveActivityMonitor();
        for (int id = 0; id < kHotKeySlots; ++id) UnregisterHotKey(id);
        XCloseDisplay(x_->display);
    }
    // A lost connection's display is left alone: Xlib has already given it up.
    RecordedErrors().erase(x_->display);
}

bool X11DesktopInput::IsAvailable() const { return x_->display && !x_->lost; }

std::string X11DesktopInput::UnavailableReason() const { return unavailableReason_; }

bool X11DesktopInput::InstallActivityMonitor(ActivityMonitor& monitor) {
    // A second call replaces the monitor; raw events are selected again either way.
    if (!IsAvailable()) return false;
    x_->monitor = &monitor;
    x_->SelectRawEvents(true);
    return true;
}

void X11DesktopInput::RemoveActivityMonitor() {
    if (!x_->monitor) return;
    x_->monitor = nullptr;
    if (IsAvailable()) x_->SelectRawEvents(false);
}

bool X11DesktopInput::RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) {
    if (identifier < 0 || identifier >= kHotKeySlots || key.IsEmpty()) return false;
    // Registering again first drops the identifier's old grab, even when the new grab then fails.
    UnregisterHotKey(identifier);
    // X key codes lie between 8 and 255.
    if (!IsAvailable() || key.keyCode < 8 || key.keyCode > 255) return false;
    unsigned xModifiers = x_->XModifiersOf(key.modifiers);
    if (!x_->Grab(key.keyCode, xModifiers)) return false;
    x_->hotKeys[static_cast<size_t>(identifier)] = Connection::Slot{&handler, key.keyCode, xModifiers, false};
    return true;
}

void X11DesktopInput::UnregisterHotKey(int identifier) {
    if (identifier < 0 || identifier >= kHotKeySlots) return;
    Connection::Slot& slot = x_->hotKeys[static_cast<size_t>(identifier)];
    if (!slot.handler) return;
    if (IsAvailable()) x_->Ungrab(slot.keyCode, slot.xModifiers);
    slot = Connection::Slot{};
}

unsigned long X11DesktopInput::KeySymOf(unsigned keyCode) const {
    if (!IsAvailable() || keyCode < 8 || keyCode > 255) return 0;
    // Group 0, level 0: the symbol the key gives without Shift or another level modifier.
    return XkbKeycodeToKeysym(x_->display, static_cast<KeyCode>(keyCode), 0, 0);
}

void X11DesktopInput::ProcessPendingEvents() {
    // XPending also reads what has arrived on the socket; the loop stops once the connection is
    // lost, since IsAvailable then turns false.
    while (IsAvailable() && XPending(x_->display) > 0) {
        XEvent event;
        XNextEvent(x_->display, &event);
        x_->Dispatch(event);
    }
    // notifier_ is null after the first Disconnect, so this runs once.
    if (x_->lost && notifier_) Disconnect("the connection to the X display was lost.");
}

void X11DesktopInput::Disconnect(const std::string& reason) {
    // Disabled at once but deleted later, since this may run inside the notifier's own signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    x_->monitor = nullptr;
    // Slots are cleared without ungrabbing, as the connection is gone.
    for (Connection::Slot& slot : x_->hotKeys) slot = Connection::Slot{};
    unavailableReason_ = kUnavailable + reason;
}
