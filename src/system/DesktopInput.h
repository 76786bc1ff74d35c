#pragma once

#include "system/HotKey.h"

#include <string>

// Receives the user's key presses and mouse clicks anywhere on the desktop
// (wheel movement is not activity). The main window gives both the same body.
class ActivityMonitor {
public:
    virtual ~ActivityMonitor() = default;
    virtual void OnKeyboardActivity() = 0;
    virtual void OnMouseActivity() = 0;
};

// Receives the presses and releases of registered hot keys, by identifier.
class HotKeyHandler {
public:
    virtual ~HotKeyHandler() = default;
    virtual void OnHotKeyPressed(int identifier) = 0;
    virtual void OnHotKeyReleased(int identifier) = 0;
};

// The platform service behind the idle monitor and the global hot key: on
// Linux an X connection of its own (src/system/ui/X11DesktopInput.h); tests use
// a fake. Callbacks arrive on the user-interface thread from the event loop.
class DesktopInput {
public:
    static constexpr int kHotKeySlots = 33;  // identifiers 0 to 32

    virtual ~DesktopInput() = default;

    // False when the desktop offers no global input (no X display, a Wayland
    // session, a lost connection): then idle stop and the hot key do not work,
    // and every operation below does nothing and reports failure.
    virtual bool IsAvailable() const = 0;
    // Why it is unavailable, for the user; empty while available.
    virtual std::string UnavailableReason() const = 0;
    // What tells the program of the user's activity, for the user ("" when
    // nothing does): then idle stop does not work.
    virtual std::string IdleSourceName() const { return IsAvailable() ? "desktop input" : ""; }
    // Whether RegisterHotKey can work at all on this desktop.
    virtual bool HasGlobalHotKeys() const { return IsAvailable(); }

    // Starts reporting activity to monitor (replacing an earlier one).
    virtual bool InstallActivityMonitor(ActivityMonitor& monitor) = 0;
    virtual void RemoveActivityMonitor() = 0;

    // Registers key under identifier for handler. An identifier outside the
    // slots or an empty key changes nothing (false); otherwise what the slot
    // held is unregistered first. False also when the desktop refuses the key
    // (another program holds it).
    virtual bool RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) = 0;
    virtual void UnregisterHotKey(int identifier) = 0;

    // The unshifted key symbol of an X key code under the current keyboard
    // layout (0 when none), for HotKeyDisplayText and the capture dialog.
    virtual unsigned long KeySymOf(unsigned keyCode) const = 0;
};
