/*
 * Turns the desktop's idled and resumed reports into activity reports for the monitor. While the
 * user is active, a timer calls the monitor every watch time; idling stops the timer.
 */
#include "system/ui/IdleWatchInput.h"

IdleWatchInput::IdleWatchInput(int watchMilliseconds) : watchMilliseconds_(watchMilliseconds) {
    activeTimer_.setInterval(watchMilliseconds_);
    activeTimer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&activeTimer_, &QTimer::timeout, this, &IdleWatchInput::ReportActivity);
}

bool IdleWatchInput::InstallActivityMonitor(ActivityMonitor& monitor) {
    RemoveActivityMonitor();
    // On failure monitor_ stays null, so activity reports and RemoveActivityMonitor do nothing.
    if (!IsAvailable() || !StartWatching()) return false;
    monitor_ = &monitor;
    // The user just started the program: active until the desktop says otherwise.
    idle_ = false;
    activeTimer_.start();
    return true;
}

void IdleWatchInput::RemoveActivityMonitor() {
    if (!monitor_) return;
    activeTimer_.stop();
    StopWatching();
    monitor_ = nullptr;
}

void IdleWatchInput::OnIdled() {
    idle_ = true;
    activeTimer_.stop();
}

void IdleWatchInput::OnResumed() {
    idle_ = false;
    // Reported at once, so the resumed input is not held back until the next tick.
    ReportActivity();
    activeTimer_.start();
}

void IdleWatchInput::ReportActivity() {
    if (monitor_) monitor_->OnKeyboardActivity();
}
