#include "system/IdleMonitor.h"

#include "tracking/EntryTime.h"
#include "store/LClock.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

int IdleMinutesFromOption(bool present, const std::string& text) {
    if (!present) return SettingKeys::kIdleMinutes.defaultValue;
    errno = 0;
    long minutes = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || minutes > INT_MAX) return INT_MAX;
    return static_cast<int>(std::max(minutes, 0L));
}

IdleOptions LoadIdleOptions(const DataStore& store) {
    IdleOptions options;
    LDataStoreRecord record;
    if (!record.Open(store.options, kOptionsRecord)) return options;
    options.stopIfIdle = ReadOption(record, SettingKeys::kStopIfIdle);
    options.resumeIfActive = ReadOption(record, SettingKeys::kResumeIfActive);
    // A value never holds a line break, so this default tells an absent field.
    const std::string kAbsent = "\n";
    const std::string minutes = record.GetText(SettingKeys::kIdleMinutes.name, kAbsent);
    options.idleMinutes = IdleMinutesFromOption(minutes != kAbsent, minutes);
    return options;
}

int IdleThresholdSeconds(int idleMinutes) { return SettingKeys::kIdleMinutes.Limit(idleMinutes) * 60; }

LIdleMonitor::LIdleMonitor(LIdleActions& actions) : actions_(actions), lastActivity_(LClock::Now()) {}

void LIdleMonitor::SetOptions(const IdleOptions& options) {
    options_ = options;
    thresholdSeconds_ = IdleThresholdSeconds(options.idleMinutes);
}

void LIdleMonitor::OnUserActivity() {
    if (locked_) return;
    lastActivity_ = LClock::Now();
    if (activitySeen_) return;
    activitySeen_ = true;
    const bool resume = stoppedRunningPeriod_ && options_.resumeIfActive;
    if (stoppedRunningPeriod_) returnedFrom_ = LIdleSpell{inactiveSince_, lastActivity_};
    stoppedRunningPeriod_ = false;
    if (resume) actions_.StartCurrentTask();
    actions_.PostStatusNotification();
}

void LIdleMonitor::OnIdleCheck() {
    if (!activitySeen_ || !options_.stopIfIdle) return;
    // A clock set back since the last activity counts as no idle time.
    if (LClock::Now() - lastActivity_ < thresholdSeconds_) return;
    StopForInactivity(lastActivity_);
}

void LIdleMonitor::OnSleep() {
    if (actions_.IsTaskRunning()) StopForInactivity(LClock::Now());
}

void LIdleMonitor::OnScreenLocked() {
    if (locked_) return;
    lastActivity_ = LClock::Now();
    locked_ = true;
}

void LIdleMonitor::OnScreenUnlocked() {
    if (!locked_) return;
    locked_ = false;
    OnUserActivity();
}

void LIdleMonitor::OnTick() {
    const std::time_t now = LClock::Now();
    const std::time_t previous = lastTick_;
    lastTick_ = now;
    if (previous != 0 && activitySeen_ && now - previous > thresholdSeconds_) StopForInactivity(previous);
}

void LIdleMonitor::StopForInactivity(std::time_t inactiveSince) {
    const std::time_t idle = std::max<std::time_t>(LClock::Now() - inactiveSince, 0);
    stoppedRunningPeriod_ = actions_.IsTaskRunning();
    inactiveSince_ = LClock::Now() - idle;
    returnedFrom_.reset();
    actions_.StopActiveTask(static_cast<int>(std::min<std::time_t>(idle, INT_MAX)));
    // Set after the stop: the window's stop re-arms the idle stop when idle is 0.
    activitySeen_ = false;
}

void LIdleMonitor::OnActiveTaskStopped(int idleSeconds) {
    if (idleSeconds == 0) activitySeen_ = true;
}

bool KeepIdleTime(LActiveTask& tracker, LTrackingData& data, const std::string& taskId, const LIdleSpell& spell) {
    if (spell.to <= spell.from) return true;
    const std::optional<LRunningPeriod> running = tracker.RunningPeriod();
    if (running && running->start == spell.to && tracker.CurrentTask() == taskId) {
        SetIntSetting(SettingKeys::kTaskStart.section, SettingKeys::kTaskStart.name, static_cast<int>(spell.from));
        tracker.Reread();
        return true;
    }
    TimeSheetEntry entry;
    entry.date = DateText(spell.from);
    entry.user = tracker.LoginName();
    entry.task = taskId;
    entry.start = TimeOfDayText(spell.from);
    entry.duration = static_cast<int32_t>(std::min<std::time_t>(spell.to - spell.from, INT32_MAX));
    return data.AppendEntry(entry);
}
