#pragma once

#include "system/DesktopInput.h"

#include <QObject>
#include <memory>

class QSocketNotifier;

// Global input on X11, on a connection of its own to $DISPLAY (independent of
// the Qt platform plugin, so it works under the offscreen platform too).
// Activity: XInput2 raw key and button presses of all master devices, selected
// on the root window; buttons 4 to 7 (the wheel) are not activity. Hot keys:
// XGrabKey on the root window, once for every combination of the Num Lock,
// Caps Lock and Scroll Lock masks, so a lock key never disables them.
// Events are read through a socket notifier on the connection.
//
// Unavailable without an X display, without XInput 2.2, and in a Wayland
// session (an X server there sees only the input of X programs, so idle stop
// would stop a period while the user works in other programs).
class X11DesktopInput : public QObject, public DesktopInput {
    Q_OBJECT
public:
    X11DesktopInput();
    ~X11DesktopInput() override;

    bool IsAvailable() const override;
    std::string UnavailableReason() const override;
    std::string IdleSourceName() const override { return IsAvailable() ? "X11 input events (XInput2)" : ""; }
    bool InstallActivityMonitor(ActivityMonitor& monitor) override;
    void RemoveActivityMonitor() override;
    bool RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) override;
    void UnregisterHotKey(int identifier) override;
    unsigned long KeySymOf(unsigned keyCode) const override;

private:
    void ProcessPendingEvents();
    void Disconnect(const std::string& reason);

    struct Connection;
    std::unique_ptr<Connection> x_;
    QSocketNotifier* notifier_ = nullptr;
    std::string unavailableReason_;
};
