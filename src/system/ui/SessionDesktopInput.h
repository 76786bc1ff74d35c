#pragma once

#include "system/DesktopInput.h"

#include <QDBusConnection>
#include <memory>

class PortalHotKeys;

// The desktop's global input as the running session offers it, chosen when
// the program starts: activity from the first idle source that works of
// GNOME's idle monitor, a Wayland compositor's idle notifications and X11
// input events; hot keys from X11, else (a Wayland session) from the desktop
// portal's GlobalShortcuts where the desktop offers it. Without either the
// user binds `stint toggle` in the desktop's keyboard settings instead.
class SessionDesktopInput : public DesktopInput {
public:
    explicit SessionDesktopInput(const QDBusConnection& sessionBus = QDBusConnection::sessionBus());
    ~SessionDesktopInput() override;

    bool IsAvailable() const override;
    std::string UnavailableReason() const override;
    std::string IdleSourceName() const override;
    bool HasGlobalHotKeys() const override;
    bool InstallActivityMonitor(ActivityMonitor& monitor) override;
    void RemoveActivityMonitor() override;
    bool RegisterHotKey(int identifier, const HotKey& key, HotKeyHandler& handler) override;
    void UnregisterHotKey(int identifier) override;
    unsigned long KeySymOf(unsigned keyCode) const override;

private:
    std::unique_ptr<DesktopInput> x11_;
    std::unique_ptr<DesktopInput> waylandOrGnome_;  // null when X11 is the idle source or none works
    DesktopInput* idleSource_ = nullptr;
    std::unique_ptr<PortalHotKeys> portal_;  // null when X11 has hot keys or the portal has none
};
