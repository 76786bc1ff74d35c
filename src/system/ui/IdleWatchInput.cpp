#include "system/ui/IdleWatchInput.h"

LIdleWatchInput::LIdleWatchInput(int watchMilliseconds) : watchMilliseconds_(watchMilliseconds) {
    activeTimer_.setInterval(watchMilliseconds_);
    activeTimer_.setTimerType(Qt::VeryCoarseTimer);
    connect(&activeTimer_, &QTimer::timeout, this, &LIdleWatchInput::ReportActivity);
}

bool LIdleWatchInput::InstallActivityMonitor(LFHSActivityMonitor& monitor) {
    RemoveActivityMonitor();
    if (!IsAvailable() || !StartWatching()) return false;
    monitor_ = &monitor;
    // The user just started the program: active until the desktop says otherwise.
    idle_ = false;
    activeTimer_.start();
    return true;
}

void LIdleWatchInput::RemoveActivityMonitor() {
    if (!monitor_) return;
    activeTimer_.stop();
    StopWatching();
    monitor_ = nullptr;
}

void LIdleWatchInput::OnIdled() {
    idle_ = true;
    activeTimer_.stop();
}

void LIdleWatchInput::OnResumed() {
    idle_ = false;
    ReportActivity();
    activeTimer_.start();
}

void LIdleWatchInput::ReportActivity() {
    if (monitor_) monitor_->OnKeyboardActivity();
}
