/*
 * Turns desktop activity, timer checks, ticks, sleep and screen-lock events into idle stops and
 * resumes of the running period through IdleActions. lastActivity_ is the reference for the idle
 * check. activitySeen_ arms and disarms the stop. stoppedRunningPeriod_ and inactiveSince_ decide
 * whether the next activity resumes the task and which spell ReturnedFrom reports.
 */
#include "system/IdleMonitor.h"

#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

IdleOptions LoadIdleOptions(const DataStore& store) {
    IdleOptions options;
    Record record;
    if (!record.Open(store.options, kOptionsRecord)) return options;
    options.stopIfIdle = ReadOption(record, SettingKeys::kStopIfIdle);
    options.resumeIfActive = ReadOption(record, SettingKeys::kResumeIfActive);
    options.idleMinutes = ReadOption(record, SettingKeys::kIdleMinutes);
    return options;
}

// The minutes are clamped first, so 5 gives 600 seconds and 200 gives 7200.
int IdleThresholdSeconds(int idleMinutes) { return SettingKeys::kIdleMinutes.Limit(idleMinutes) * 60; }

IdleMonitor::IdleMonitor(IdleActions& actions) : actions_(actions), lastActivity_(Clock::Now()) {}

void IdleMonitor::SetOptions(const IdleOptions& options) {
    options_ = options;
    thresholdSeconds_ = IdleThresholdSeconds(options.idleMinutes);
}

void IdleMonitor::OnUserActivity() {
    if (locked_) return;
    lastActivity_ = Clock::Now();
    // Every activity moves lastActivity_, but only the first one after an idle stop resumes the
    // task and posts the notification.
    if (activitySeen_) return;
    activitySeen_ = true;
    const bool resume = stoppedRunningPeriod_ && options_.resumeIfActive;
    if (stoppedRunningPeriod_) returnedFrom_ = IdleSpell{inactiveSince_, lastActivity_};
    stoppedRunningPeriod_ = false;
    if (resume) actions_.StartCurrentTask();
    actions_.PostStatusNotification();
}

void IdleMonitor::OnIdleCheck() {
    if (!activitySeen_ || !options_.stopIfIdle) return;
    // A clock set back since the last activity counts as no idle time.
    if (Clock::Now() - lastActivity_ < thresholdSeconds_) return;
    StopForInactivity(lastActivity_);
}

void IdleMonitor::OnSleep() {
    if (actions_.IsTaskRunning()) StopForInactivity(Clock::Now());
}

void IdleMonitor::OnScreenLocked() {
    if (locked_) return;
    lastActivity_ = Clock::Now();
    locked_ = true;
}

void IdleMonitor::OnScreenUnlocked() {
    if (!locked_) return;
    locked_ = false;
    OnUserActivity();
}

void IdleMonitor::OnTick() {
    const std::time_t now = Clock::Now();
    const std::time_t previous = lastTick_;
    lastTick_ = now;
    // The first tick only records its time. With a threshold of 600, ticks at 1000 and 1700 stop
    // the period as of 1000.
    if (previous != 0 && activitySeen_ && now - previous > thresholdSeconds_) StopForInactivity(previous);
}

void IdleMonitor::StopForInactivity(std::time_t inactiveSince) {
    // A start later than now counts as no idle time, so inactiveSince_ becomes now. The idle
    // seconds passed on are capped at INT_MAX.
    const std::time_t idle = std::max<std::time_t>(Clock::Now() - inactiveSince, 0);
    stoppedRunningPeriod_ = actions_.IsTaskRunning();
    inactiveSince_ = Clock::Now() - idle;
    returnedFrom_.reset();
    actions_.StopActiveTask(static_cast<int>(std::min<std::time_t>(idle, INT_MAX)));
    // Set after the stop: the window's stop re-arms the idle stop when idle is 0.
    activitySeen_ = false;
}

void IdleMonitor::OnActiveTaskStopped(int idleSeconds) {
    if (idleSeconds == 0) activitySeen_ = true;
}

bool KeepIdleTime(RunningTask& tracker, TrackingSource& data, const std::string& taskId, const IdleSpell& spell) {
    // An empty or reversed spell has nothing to record and counts as success.
    if (spell.to <= spell.from) return true;
    const std::optional<RunningPeriod> running = tracker.CurrentPeriod();
    // The resumed period of the same task starts exactly where the spell ends, so moving its
    // recorded start back to spell.from joins the two into one period.
    if (running && running->start == spell.to && tracker.CurrentTask() == taskId) {
        WriteSetting(SettingKeys::kTaskStart, static_cast<int>(spell.from));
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
