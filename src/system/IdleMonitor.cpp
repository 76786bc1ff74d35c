#include "system/IdleMonitor.h"

#include "store/LClock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

int IdleMinutesFromOption(bool present, const std::string& text) {
    if (!present) return IdleOptions{}.idleMinutes;
    errno = 0;
    long minutes = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || minutes > INT_MAX) return INT_MAX;
    return static_cast<int>(std::max(minutes, 0L));
}

IdleOptions LoadIdleOptions(const DataStore& store) {
    IdleOptions options;
    LDataStoreRecord record;
    if (!record.Open(store.options, kOptionsRecord)) return options;
    options.stopIfIdle = record.GetBool("StopIfIdle", options.stopIfIdle);
    options.resumeIfActive = record.GetBool("ResumeIfActive", options.resumeIfActive);
    // A value never holds a line break, so this default tells an absent field.
    const std::string kAbsent = "\n";
    const std::string minutes = record.GetText("IdleMins", kAbsent);
    options.idleMinutes = IdleMinutesFromOption(minutes != kAbsent, minutes);
    return options;
}

int IdleThresholdSeconds(int idleMinutes) {
    constexpr int kMinimumMinutes = 10;
    constexpr int kMaximumMinutes = INT_MAX / 60;
    return std::clamp(idleMinutes, kMinimumMinutes, kMaximumMinutes) * 60;
}

LIdleMonitor::LIdleMonitor(LIdleActions& actions) : actions_(actions), lastActivity_(LClock::Now()) {}

void LIdleMonitor::SetOptions(const IdleOptions& options) {
    options_ = options;
    thresholdSeconds_ = IdleThresholdSeconds(options.idleMinutes);
}

void LIdleMonitor::OnUserActivity() {
    lastActivity_ = LClock::Now();
    if (activitySeen_) return;
    activitySeen_ = true;
    if (options_.resumeIfActive) actions_.StartCurrentTask();
    actions_.PostStatusNotification();
}

void LIdleMonitor::OnIdleCheck() {
    if (!activitySeen_ || !options_.stopIfIdle) return;
    // A clock set back since the last activity counts as no idle time.
    std::time_t idle = std::max<std::time_t>(LClock::Now() - lastActivity_, 0);
    if (idle < thresholdSeconds_) return;
    actions_.StopActiveTask(static_cast<int>(std::min<std::time_t>(idle, INT_MAX)));
    activitySeen_ = false;
}

void LIdleMonitor::OnActiveTaskStopped(int idleSeconds) {
    if (idleSeconds == 0) activitySeen_ = true;
}
