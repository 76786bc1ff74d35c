#pragma once

#include "system/DesktopInput.h"

#include <QObject>
#include <QTimer>

// Global input of a desktop that reports idleness instead of each key press
// (Wayland's idle notifications, GNOME's idle monitor): the desktop says when
// there was no input for the watch time ("idled") and when input comes again
// ("resumed"). While the user is active the activity monitor hears of it every
// watch time, so its last activity is never more than that behind; the idle
// rules above it stay the same. Wheel movement counts as input here (the
// desktops do not tell it apart). No hot keys.
class IdleWatchInput : public QObject, public DesktopInput {
    Q_OBJECT
public:
    static constexpr int kDefaultWatchMilliseconds = 10000;

    explicit IdleWatchInput(int watchMilliseconds);

    bool InstallActivityMonitor(ActivityMonitor& monitor) override;
    void RemoveActivityMonitor() override;
    bool RegisterHotKey(int, const HotKey&, HotKeyHandler&) override { return false; }
    void UnregisterHotKey(int) override {}
    unsigned long KeySymOf(unsigned) const override { return 0; }
    bool HasGlobalHotKeys() const override { return false; }

    bool UserIsIdle() const { return idle_; }

    // The desktop's reports.
    void OnIdled();
    void OnResumed();

protected:
    int WatchMilliseconds() const { return watchMilliseconds_; }
    // Asks the desktop for the idled and resumed reports; false when it refuses.
    virtual bool StartWatching() = 0;
    virtual void StopWatching() = 0;

private:
    void ReportActivity();

    int watchMilliseconds_;
    ActivityMonitor* monitor_ = nullptr;
    QTimer activeTimer_;
    bool idle_ = false;
};
