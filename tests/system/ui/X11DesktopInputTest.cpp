// The X11 activity monitor and hot key against a real X server (Xvfb), with
// real key presses, clicks and wheel turns from xdotool.
#include "system/ui/X11DesktopInput.h"

#include "store/Clock.h"
#include "support/XvfbServer.h"
#include "system/IdleMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// Handles events until done() holds or a generous deadline passes.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    // The deadline is 10000 ms. Each round blocks for at most 50 ms waiting for events, so done()
    // is checked again at least that often. The final call to done() lets a condition met on the
    // last round still count, and a timeout returns false.
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Counts keyboard and mouse callbacks. It logs hot key events as "press N" and "release N" strings
// so a test can compare the whole sequence, order included.
class Recorder : public ActivityMonitor, public HotKeyHandler {
public:
    int keys = 0;
    int clicks = 0;
    std::vector<std::string> hotKeys;

    void OnKeyboardActivity() override { ++keys; }
    void OnMouseActivity() override { ++clicks; }
    void OnHotKeyPressed(int id) override { hotKeys.push_back("press " + std::to_string(id)); }
    void OnHotKeyReleased(int id) override { hotKeys.push_back("release " + std::to_string(id)); }
};

// Starts an X server for each test; the wayland variables are cleared so the
// monitor connects to it.
class X11DesktopInputTest : public ::testing::Test {
protected:
    // Clearing both variables matters because a set WAYLAND_DISPLAY makes the input report itself
    // unavailable, even with a reachable display. The probe is a second client connection used
    // only for keycode lookups and the Num Lock state. A failed ASSERT here ends the test before
    // its body runs.
    void SetUp() override {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        probe = XOpenDisplay(server.Display().c_str());
        ASSERT_NE(probe, nullptr);
    }
    // The probe is closed only if still open, because the test that stops the server closes it
    // itself and sets it to null.
    void TearDown() override {
        if (probe) XCloseDisplay(probe);
    }

    // Maps the keysym to a keycode in the server's current keymap. XKeysymToKeycode gives 0 when
    // the keymap has no such key.
    unsigned KeyCodeOf(KeySym keysym) const { return XKeysymToKeycode(probe, keysym); }
    bool NumLockOn() const {
        unsigned indicators = 0;
        XkbGetIndicatorState(probe, XkbUseCoreKbd, &indicators);
        return indicators & 2;  // the Num Lock indicator
    }

    XvfbServer server;
    Display* probe = nullptr;
};

// xdotool buttons 1 and 3 are clicks and must count, while buttons 4 to 7 are wheel steps and must
// not.
TEST_F(X11DesktopInputTest, KeyPressesAndClicksCountButTheWheelDoesNot) {
    X11DesktopInput input;
    ASSERT_TRUE(input.IsAvailable()) << input.UnavailableReason();
    Recorder recorder;
    ASSERT_TRUE(input.InstallActivityMonitor(recorder));

    ASSERT_TRUE(server.Xdotool("key a"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.keys == 1; }));
    ASSERT_TRUE(server.Xdotool("click 1"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.clicks == 1; }));

    // Wheel up, down, left, right; then a key press, which arrives after them.
    ASSERT_TRUE(server.Xdotool("click 4 click 5 click 6 click 7 key b"));
    // Events arrive in order, so once the second key press is counted the wheel events before it
    // have been handled. A click count still at 1 therefore shows they were ignored rather than
    // not yet delivered.
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.keys == 2; }));
    EXPECT_EQ(recorder.clicks, 1);

    ASSERT_TRUE(server.Xdotool("click 3"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.clicks == 2; })) << "other buttons count";

    input.RemoveActivityMonitor();
    ASSERT_TRUE(server.Xdotool("key c click 1"));
    // A single pass is used because the expectation is that nothing changes, and waiting for a
    // change would only run into the deadline.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.keys, 2);
    EXPECT_EQ(recorder.clicks, 2);
}

// Stands in for the main window: activity from the X server feeds the idle
// monitor, which acts on a running period.
class IdleWindow : public ActivityMonitor, public IdleActions {
public:
    // The monitor gets this object as its IdleActions, so its decisions come back through the
    // overrides below and land in calls.
    IdleMonitor idle{*this};
    std::vector<std::string> calls;
    int activity = 0;

    // The comma operator counts the event first, then forwards it to the idle monitor as user
    // activity.
    void OnKeyboardActivity() override { ++activity, idle.OnUserActivity(); }
    void OnMouseActivity() override { ++activity, idle.OnUserActivity(); }
    // Besides logging, it tells the monitor that the task was stopped. The test expects this state
    // to let a later click start the task again.
    void StopActiveTask(int idleSeconds) override {
        calls.push_back("stop " + std::to_string(idleSeconds));
        idle.OnActiveTaskStopped(idleSeconds);
    }
    void StartCurrentTask() override { calls.push_back("start"); }
    void PostStatusNotification() override { calls.push_back("notify"); }
    // Derived from the call log: the task counts as running before any call or when the last call
    // was "start". Any other last entry reads as not running.
    bool IsTaskRunning() const override { return calls.empty() || calls.back() == "start"; }
};

TEST_F(X11DesktopInputTest, IdleStopEndsAtTheLastKeyPressAndAClickResumes) {
    constexpr std::time_t kNine = 1772701200;
    Clock::SetForTesting(kNine);
    X11DesktopInput input;
    IdleWindow window;
    window.idle.SetOptions({true, true, 30});
    ASSERT_TRUE(input.InstallActivityMonitor(window));

    // The clock is set before the key press so the monitor records kNine + 60 as the time of the
    // last activity.
    Clock::SetForTesting(kNine + 60);
    ASSERT_TRUE(server.Xdotool("key x"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.activity == 1; }));

    // That is 30 * 60 + 7 = 1807 seconds after the key press. OnIdleCheck is called directly
    // instead of waiting for a timer, and the stop reports those 1807 seconds, measured from the
    // last key press.
    Clock::SetForTesting(kNine + 60 + 30 * 60 + 7);
    window.idle.OnIdleCheck();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 1807"}));

    // The wheel alone does not bring the task back; the click after it does.
    ASSERT_TRUE(server.Xdotool("click 4 click 5 click 1"));
    // The wait is for the click: one activity from the earlier key plus one more. The extra pass
    // and the exact count of 2 then show the two wheel events before the click added nothing.
    ASSERT_TRUE(ProcessEventsUntil([&] { return window.activity >= 1 + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.activity, 2);
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 1807", "start", "notify"}));
    Clock::UseSystemClock();
}

// The command modifier is what xdotool's super produces, and its display text is the ⌘ sign
// followed by the key name.
TEST_F(X11DesktopInputTest, HotKeyFiresWithAndWithoutLockKeys) {
    X11DesktopInput input;
    Recorder recorder;
    HotKey superF8{KeyCodeOf(XK_F8), kHotKeyCommand, HotKeyCharacterOf(XK_F8)};
    ASSERT_TRUE(input.RegisterHotKey(0, superF8, recorder));
    EXPECT_EQ(HotKeyDisplayText(input.KeySymOf(superF8.keyCode), superF8.modifiers), "\u2318F8");

    // F8 alone and with other modifiers is not the hot key.
    ASSERT_TRUE(server.Xdotool("key F8 key ctrl+F8 key super+shift+F8 key super+F8"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 2; }));
    // One more pass after reaching two entries, so that the exact comparison would catch a late
    // third entry.
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.hotKeys, (std::vector<std::string>{"press 0", "release 0"}));

    ASSERT_TRUE(server.Xdotool("key Num_Lock"));
    // Read through the probe so the test knows the lock really is on before it checks that the hot
    // key still fires.
    ASSERT_TRUE(NumLockOn());
    ASSERT_TRUE(server.Xdotool("key super+F8"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 4; })) << "with Num Lock on";

    ASSERT_TRUE(server.Xdotool("key Caps_Lock key super+F8"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 6; })) << "with Num and Caps Lock on";
    ASSERT_TRUE(server.Xdotool("key Caps_Lock key Num_Lock"));
}

// A second id for a key combination already registered is refused, and so is an empty HotKey.
TEST_F(X11DesktopInputTest, ShiftedAndControlAltKeysAndUnregistering) {
    X11DesktopInput input;
    Recorder recorder;
    HotKey ctrlAltT{KeyCodeOf(XK_t), kHotKeyControl | kHotKeyOption, 'T'};
    HotKey shiftSpace{KeyCodeOf(XK_space), kHotKeyShift, ' '};
    ASSERT_TRUE(input.RegisterHotKey(5, ctrlAltT, recorder));
    ASSERT_TRUE(input.RegisterHotKey(32, shiftSpace, recorder));
    EXPECT_FALSE(input.RegisterHotKey(33, ctrlAltT, recorder));
    EXPECT_FALSE(input.RegisterHotKey(1, HotKey{}, recorder));

    ASSERT_TRUE(server.Xdotool("key ctrl+alt+t key shift+space"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 4; }));
    EXPECT_EQ(recorder.hotKeys, (std::vector<std::string>{"press 5", "release 5", "press 32", "release 32"}));

    // With id 5 gone, ctrl+alt+t adds nothing, so the two new entries at indexes 4 and 5 are both
    // from id 32.
    input.UnregisterHotKey(5);
    ASSERT_TRUE(server.Xdotool("key ctrl+alt+t key shift+space"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 6; }));
    EXPECT_EQ(recorder.hotKeys.back(), "release 32");
    EXPECT_EQ(recorder.hotKeys[4], "press 32");

    // Registering again on a slot replaces its key.
    ASSERT_TRUE(input.RegisterHotKey(32, ctrlAltT, recorder));
    // Slot 32 now holds ctrl+alt+t, so shift+space is silent and only the second key adds entries,
    // starting at index 6.
    ASSERT_TRUE(server.Xdotool("key shift+space key ctrl+alt+t"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 8; }));
    EXPECT_EQ(recorder.hotKeys[6], "press 32");
}

// Two separate inputs stand for two programs. While the first holds ctrl+F9 the second is refused,
// and once the first lets go the second gets it and receives the key.
TEST_F(X11DesktopInputTest, AKeyHeldByAnotherProgramIsRefused) {
    X11DesktopInput first;
    X11DesktopInput second;
    Recorder recorder;
    HotKey key{KeyCodeOf(XK_F9), kHotKeyControl, 0};
    ASSERT_TRUE(first.RegisterHotKey(0, key, recorder));
    EXPECT_FALSE(second.RegisterHotKey(0, key, recorder));
    EXPECT_TRUE(second.IsAvailable()) << "a refused key is no reason to give up the connection";

    first.UnregisterHotKey(0);
    EXPECT_TRUE(second.RegisterHotKey(0, key, recorder));
    ASSERT_TRUE(server.Xdotool("key ctrl+F9"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return recorder.hotKeys.size() == 2; }));
}

TEST_F(X11DesktopInputTest, TheServerGoingAwayMakesItUnavailableWithoutEndingTheProgram) {
    X11DesktopInput input;
    Recorder recorder;
    ASSERT_TRUE(input.InstallActivityMonitor(recorder));
    // The probe is closed before the server stops and set to null so TearDown does not close it a
    // second time.
    XCloseDisplay(probe);
    probe = nullptr;
    server.Stop();
    // Losing the server must be noticed from inside the event loop, leaving a reason and refusing
    // any later registration.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !input.IsAvailable(); }));
    EXPECT_NE(input.UnavailableReason(), "");
    EXPECT_FALSE(input.RegisterHotKey(0, HotKey{70, kHotKeyControl, 0}, recorder));
}

// The cases are: DISPLAY unset, DISPLAY empty, and a working display with WAYLAND_DISPLAY set. In
// each of them every operation must refuse, and KeySymOf must give 0.
TEST(X11DesktopInputUnavailable, WithoutADisplayOrInAWaylandSessionNothingPretendsToWork) {
    XvfbServer server;  // a reachable display, so only the variables below decide
    ASSERT_TRUE(server.Running());
    Recorder recorder;
    struct Case {
        const char* display;
        const char* wayland;
    } cases[] = {{nullptr, nullptr}, {"", nullptr}, {server.Display().c_str(), "wayland-0"}};
    for (const Case& c : cases) {
        // The overwrite flag of 1 replaces any value left by the previous case, and a null field
        // unsets the variable.
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        c.wayland ? setenv("WAYLAND_DISPLAY", c.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
        X11DesktopInput input;
        EXPECT_FALSE(input.IsAvailable());
        EXPECT_NE(input.UnavailableReason().find("Idle stop and the hot key are unavailable"), std::string::npos);
        EXPECT_FALSE(input.InstallActivityMonitor(recorder));
        EXPECT_FALSE(input.RegisterHotKey(0, HotKey{70, kHotKeyControl, 0}, recorder));
        EXPECT_EQ(input.KeySymOf(70), 0u);
    }
    // Clears the variable that the last case set so it does not make later tests in the process
    // see a Wayland session.
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
