#pragma once

#include <ctime>
#include <string>

#include "store/DataStore.h"

// What the idle monitor does to the running period: the main window's
// operations of the same names.
class LIdleActions {
public:
    virtual ~LIdleActions() = default;
    // Close the running period, if any, recording it as ending idleSeconds
    // before now.
    virtual void StopActiveTask(int idleSeconds) = 0;
    // Start the current task (does nothing when one runs, when there is no
    // current task or when it is complete or closed).
    virtual void StartCurrentTask() = 0;
    // Post the status notification (StatusNotificationText in store/ActiveTask.h).
    virtual void PostStatusNotification() = 0;
};

// The idle options of the options record.
struct IdleOptions {
    bool stopIfIdle = true;      // "StopIfIdle"
    bool resumeIfActive = true;  // "ResumeIfActive"
    int idleMinutes = 30;        // "IdleMins"
};

// "IdleMins" as read from the options record: absent gives 30, otherwise the
// leading decimal number (an empty or unreadable value gives 0).
int IdleMinutesFromOption(bool present, const std::string& text);

// The three idle options as the "Options" record of the store holds them now
// (a missing record gives the defaults).
IdleOptions LoadIdleOptions(const DataStore& store);

// The idle time that stops the running period: values below 10 minutes count
// as 10.
int IdleThresholdSeconds(int idleMinutes);

// Stops the running period when the user has not pressed a key or clicked for
// the idle time, so that the recorded entry ends at the last activity, and
// starts the current task again when activity returns. Times come from
// LClock::Now(). The owner feeds it activity, runs the idle check on a timer
// (first after kFirstCheckMilliseconds, then every kCheckIntervalMilliseconds)
// and tells it of every stop.
//
// The check does not look at whether a period runs: after any idle spell the
// next activity resumes the current task (when "ResumeIfActive" is set), also
// when the user had stopped it by hand before going idle.
class LIdleMonitor {
public:
    static constexpr int kFirstCheckMilliseconds = 1000;
    static constexpr int kCheckIntervalMilliseconds = 10000;

    // The last activity is now and activity counts as seen; the threshold is an
    // hour until SetOptions is called.
    explicit LIdleMonitor(LIdleActions& actions);

    void SetOptions(const IdleOptions& options);

    // A key press or click anywhere on the desktop. The first activity after an
    // idle stop resumes the current task (when the option says so) and posts
    // the status notification.
    void OnUserActivity();

    // The timer's idle check: with "StopIfIdle" set and no activity for the
    // threshold, StopActiveTask(seconds since the last activity). No second
    // idle stop happens until activity is seen again.
    void OnIdleCheck();

    // To be called by every StopActiveTask: a stop that is not an idle stop
    // (idleSeconds 0) arms the idle stop again.
    void OnActiveTaskStopped(int idleSeconds);

    bool ActivitySeen() const { return activitySeen_; }
    std::time_t LastActivity() const { return lastActivity_; }
    int ThresholdSeconds() const { return thresholdSeconds_; }

private:
    LIdleActions& actions_;
    std::time_t lastActivity_;
    bool activitySeen_ = true;
    int thresholdSeconds_ = 3600;
    IdleOptions options_;
};

