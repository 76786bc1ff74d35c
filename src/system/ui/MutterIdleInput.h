#pragma once

#include "system/ui/IdleWatchInput.h"

#include <QDBusConnection>

// Idle reports from GNOME's org.gnome.Mutter.IdleMonitor on the session bus
// (GNOME on Wayland or X11): an idle watch of the watch time and, after it
// fires, a user-active watch (which fires once). Unavailable when the service
// is not on the bus.
class MutterIdleInput : public IdleWatchInput {
    Q_OBJECT
public:
    explicit MutterIdleInput(QDBusConnection bus = QDBusConnection::sessionBus(),
                             int watchMilliseconds = kDefaultWatchMilliseconds);
    ~MutterIdleInput() override;

    bool IsAvailable() const override { return available_; }
    std::string UnavailableReason() const override;
    std::string IdleSourceName() const override { return available_ ? "GNOME idle monitor" : ""; }

protected:
    bool StartWatching() override;
    void StopWatching() override;

private slots:
    void OnWatchFired(uint id);

private:
    // Adds a watch (AddIdleWatch with the watch time, or AddUserActiveWatch); 0 on failure.
    uint AddWatch(bool idleWatch);
    void RemoveWatch(uint& id);

    QDBusConnection bus_;
    bool available_ = false;
    uint idleWatch_ = 0;
    uint activeWatch_ = 0;
};
