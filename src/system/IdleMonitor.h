#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "tracking/RunningTask.h"
#include "store/DataStore.h"
#include "system/DesktopInput.h"
#include "store/SettingKeys.h"

// What the idle monitor does to the running period: the main window's
// operations of the same names.
class IdleActions {
public:
    virtual ~IdleActions() = default;
    // Close the running period, if any, recording it as ending idleSeconds
    // before now.
    virtual void StopActiveTask(int idleSeconds) = 0;
    // Start the current task (does nothing when one runs, when there is no
    // current task or when it is complete or closed).
    virtual void StartCurrentTask() = 0;
    // Post the status notification (StatusNotificationText in store/ActiveTask.h).
    virtual void PostStatusNotification() = 0;
    // Whether a period runs now.
    virtual bool IsTaskRunning() const = 0;
};

// The idle options of the options record.
struct IdleOptions {
    bool stopIfIdle = SettingKeys::kStopIfIdle.defaultValue;
    bool resumeIfActive = SettingKeys::kResumeIfActive.defaultValue;
    int idleMinutes = SettingKeys::kIdleMinutes.defaultValue;
};

// The three idle options as the "Options" record of the store holds them now
// (a missing record gives the defaults).
IdleOptions LoadIdleOptions(const DataStore& store);

// The idle time that stops the running period: the minutes held within the
// limits of SettingKeys::kIdleMinutes (10 to 120), as the preferences page
// offers them.
int IdleThresholdSeconds(int idleMinutes);

// An idle spell that ended a running period: from the end of the recorded
// period to the return of activity.
struct IdleSpell {
    std::time_t from = 0;
    std::time_t to = 0;
};

// The answer "keep the idle time": records the spell as worked on the task
// the idle stop stopped. A period of that task resumed at the spell's end is
// moved back to the spell's start (one continuous period); otherwise the spell
// becomes an entry of its own. False when that entry could not be written.
bool KeepIdleTime(RunningTask& tracker, TrackingSource& data, const std::string& taskId, const IdleSpell& spell);

// Stops the running period when the user has not pressed a key or clicked for
// the idle time, so that the recorded entry ends at the last activity, and
// starts the current task again when activity returns. Times come from
// Clock::Now(). The owner feeds it activity, runs the idle check on a timer
// (first after kFirstCheckMilliseconds, then every kCheckIntervalMilliseconds),
// calls OnTick once a second, passes on the desktop's sleep and screen-lock
// events and tells it of every stop.
//
// Only a period that the idle stop (or a sleep) ended is started again when
// activity returns: a task the user had stopped by hand stays stopped.
class IdleMonitor {
public:
    static constexpr int kFirstCheckMilliseconds = 1000;
    static constexpr int kCheckIntervalMilliseconds = 10000;

    // The last activity is now and activity counts as seen; the threshold is an
    // hour until SetOptions is called.
    explicit IdleMonitor(IdleActions& actions);

    void SetOptions(const IdleOptions& options);

    // A key press or click anywhere on the desktop. The first activity after an
    // idle stop resumes the current task (when the option says so and the idle
    // stop ended a running period) and posts the status notification. Input
    // while the screen is locked is not activity.
    void OnUserActivity();

    // The machine is about to sleep: a running period is recorded up to now,
    // whatever the options say (nobody works through a suspended night); the
    // next activity after the wake-up is a return from idleness.
    void OnSleep();

    // The screen locked: the lock is the start of inactivity, so a lock that
    // lasts past the idle time ends the period at the lock time. Unlocking is
    // the user's activity.
    void OnScreenLocked();
    void OnScreenUnlocked();
    bool ScreenLocked() const { return locked_; }

    // The owner's once-a-second tick. A gap between two ticks longer than the
    // idle time is a suspend that went unseen: the running period is recorded
    // up to the tick before the gap, as at a sleep.
    void OnTick();

    // The timer's idle check: with "StopIfIdle" set and no activity for the
    // threshold, StopActiveTask(seconds since the last activity). No second
    // idle stop happens until activity is seen again.
    void OnIdleCheck();

    // To be called by every StopActiveTask: a stop that is not an idle stop
    // (idleSeconds 0) arms the idle stop again.
    void OnActiveTaskStopped(int idleSeconds);

    // The spell that the last return of activity ended, when its idle stop
    // (or sleep) had ended a running period; empty from the next idle stop.
    const std::optional<IdleSpell>& ReturnedFrom() const { return returnedFrom_; }

    bool ActivitySeen() const { return activitySeen_; }
    std::time_t LastActivity() const { return lastActivity_; }
    int ThresholdSeconds() const { return thresholdSeconds_; }

private:
    // Records the running period as ending at `inactiveSince` and waits for
    // activity to return.
    void StopForInactivity(std::time_t inactiveSince);

    IdleActions& actions_;
    std::time_t lastActivity_;
    std::time_t lastTick_ = 0;  // 0 until the first tick
    bool activitySeen_ = true;
    // The last idle stop (or sleep) ended a running period.
    bool stoppedRunningPeriod_ = false;
    std::time_t inactiveSince_ = 0;
    std::optional<IdleSpell> returnedFrom_;
    bool locked_ = false;
    int thresholdSeconds_ = 3600;
    IdleOptions options_;
};
