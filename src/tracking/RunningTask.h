#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "tracking/Heartbeat.h"
#include "store/Questioner.h"
#include "store/SettingKeys.h"
#include "store/TimeSheetEntry.h"

// The current task and its running period. The running period lives only in
// the settings ("Settings"/"CurrentTask", "TaskActive", "TaskStart"), which
// every operation reads afresh, so the main window and any number of `stint`
// runs share it. The object keeps only what drives the window's display: the
// running start, the active full name and the status text.
//
// "Settings"/"TaskStartedOutside" = "1" marks a period started by `stint
// start` while no window took it over: the window's opening adopts such a
// period instead of dropping it as one left by a crashed window. Every other
// start, and every stop, clears the mark.
//
// A period that a window left running when it ended without stopping it (a
// crash, a power cut, kill -9) is known by its heartbeat (store/Heartbeat.h):
// the next opening of a window asks whether to record it up to its last
// heartbeat, and `stint stop` records it up to then.

// What the tracker needs of a task record (a missing record reads as these defaults).
struct TrackedTask {
    bool exists = false;
    std::string account;
    std::string fullName = "Untitled Task";
    bool closed = false;
    bool complete = false;
};

class TrackingSource {
public:
    virtual ~TrackingSource() = default;
    virtual TrackedTask ReadTask(const std::string& taskId) = 0;
    // Adds the entry to its day file; true when it reached the disk.
    virtual bool AppendEntry(const TimeSheetEntry& entry) = 0;
};

enum class StartOutcome {
    Started,
    AlreadyRunning,    // a period runs: nothing changes
    NoCurrentTask,     // show kNoCurrentTaskBalloon at the task tree
    ClosedOrComplete,  // refused without a message
};

enum class StopOutcome {
    NotRunning,     // "TaskActive" was not set
    NoCurrentTask,  // the running state is cleared, nothing to record
    NoStart,        // "TaskStart" was 0: the running state is cleared, nothing recorded
    Declined,       // a period of more than a day that the user chose not to record
    TooShort,       // less than one second: nothing recorded
    Recorded,       // `entry` was added to its day file
    WriteFailed,    // `entry` could not be written (show RecordFailedText)
};

struct StopResult {
    StopOutcome outcome = StopOutcome::NotRunning;
    TimeSheetEntry entry;         // Recorded, WriteFailed: the period as an entry
    bool stoppedDisplay = false;  // the display elements went to the stopped state
    // The idle monitor's activity-seen flag is to be set (a stop by the user re-arms the idle stop).
    bool activitySeen = false;

    bool Recorded() const { return outcome == StopOutcome::Recorded; }
};

// Texts shown by the main window and printed by `stint`.
extern const char* const kNoCurrentTaskBalloon;
// A start of a task marked closed or complete (the window shows it at the task tree).
extern const char* const kClosedOrCompleteBalloon;
extern const char* const kVeryLongTaskTitle;
extern const char* const kVeryLongTaskQuestion;
extern const char* const kNoTaskStatusText;
std::string ActiveStatusText(const std::string& fullName, std::time_t start);
std::string InactiveStatusText(const std::string& fullName);
// The desktop notification after a start-up resume and after activity returns.
std::string StatusNotificationText(bool taskActive, const std::optional<std::string>& currentFullName);
std::string RecordFailedText(const TimeSheetEntry& entry);

// The running state as one reading of the settings holds it.
struct RunningState {
    bool active = false;          // "TaskActive"
    std::time_t start = 0;        // "TaskStart"
    std::string taskId;           // "CurrentTask"
    bool startedOutside = false;  // "TaskStartedOutside"
};

// The running period: its start and the active full name.
struct RunningPeriod {
    std::time_t start = 0;
    std::string fullName;
};

// A period that a window left running: the window ended without stopping
// it, no open window holds it and `stint start` did not begin it. It ran
// until the last heartbeat (its start when there was none).
struct LeftPeriod {
    std::string taskId;
    std::time_t start = 0;
    std::time_t lastAlive = 0;
};
extern const char* const kLeftRunningTitle;
std::string LeftRunningQuestion(const std::string& fullName, const LeftPeriod& period);

// The day list's row for the running period (its Rate and Account come from the task).
extern const char* const kRunningRowEnd;  // the End cell: "Currently Active..."
struct RunningRow {
    std::string taskId;
    std::string fullName;  // the Task cell: the active full name
    std::string start;     // the Start cell: the running start's time of day
    std::string account;
};

class RunningTask {
public:
    RunningTask(TrackingSource& data, Questioner& questioner, std::string loginName);

    // Construction of the main window: the window's lock is taken (see
    // store/Heartbeat.h); without "StartupResumeTask" the program starts with
    // no current task (unless `stint start` runs one).
    void OnCreate(bool startupResumeTask);
    // Opening of the main window: a period that `stint start` began, or that
    // another open window runs, keeps running, now as this window's too; a
    // period that an earlier window left running is recorded up to its last
    // heartbeat or dropped, as the user answers (the stop's result in
    // *leftPeriod); with "StartupResumeTask" the current task starts again.
    // True when it was resumed (post the status notification).
    bool OnOpen(bool startupResumeTask, std::optional<StopResult>* leftPeriod = nullptr);
    // The window's one-second tick while a period runs: notes the heartbeat
    // when the period is new or the last note is a minute old.
    void NoteAlive();
    // The running period when a window left it running (see LeftPeriod).
    static std::optional<LeftPeriod> LeftRunningPeriod();
    // Shut-down: a running period is recorded (asking about more than a day),
    // and the window's lock goes: it runs no period any more.
    StopResult OnShutDown();

    // Starts the current task (now, or at startedAt). fromCommandLine: `stint
    // start`, whose period the window adopts when it opens. The flag, the
    // start and the task reach the settings together, in one write.
    StartOutcome StartCurrentTask(bool fromCommandLine = false, std::optional<std::time_t> startedAt = std::nullopt);
    // Makes the task current and starts it, as MakeCurrentTask and then
    // StartCurrentTask (a period on another task is stopped and recorded
    // first, its result in *stopped); when nothing runs, in one write.
    StartOutcome StartTask(const std::string& taskId, StopResult* stopped = nullptr, bool fromCommandLine = false,
                           std::optional<std::time_t> startedAt = std::nullopt);
    // Closes the running period, ending `idleSeconds` before now, and records it.
    StopResult StopActiveTask(long long idleSeconds);
    // Makes the task current, first stopping and recording a period on
    // another task (its result in *stopped; the stop and the new current
    // task are one write). False when the task is closed or
    // complete (nothing changes); true also when it already was current.
    bool MakeCurrentTask(const std::string& taskId, StopResult* stopped = nullptr);
    // When the task is the current one: stop it and clear the current task
    // (the stop's result); nothing otherwise. Called before a task is marked
    // complete or closed, and before it is deleted.
    std::optional<StopResult> ReleaseCurrentTask(const std::string& taskId);
    // The running period as the settings hold it now.
    std::optional<RunningPeriod> CurrentPeriod() const;
    // The running period as an unsaved entry (Duration up to now); `notes` stay as given.
    bool GetRunningEntry(TimeSheetEntry& entry) const;

    // The running row of the day list when the running period started on the
    // displayed day and its task exists and passes the account filter (the
    // drop-down's text: one beginning with a space lets every account pass).
    std::optional<RunningRow> CurrentDayRow(const std::string& displayedDay, const std::string& accountFilter);

    // Whether the task selected in the tree (by its full name) is the active one.
    bool IsActiveTask(const std::optional<std::string>& selectedFullName) const;

    // Checks whether another process changed the running state since this
    // object last read or wrote it; when so, the display state follows it and
    // the result is true (refresh the window). Cheap enough for a one-second tick.
    bool PollOutsideChange();
    // Reads the running state and the current task's full name afresh (after
    // the task was renamed or edited), as PollOutsideChange does on a change.
    void Reread() {
        RememberSettings();
        FollowSettings();
    }

    // The current task's ID as the settings hold it now; empty when none.
    std::string CurrentTask() const;

    // Display state.
    std::time_t RunningStart() const { return runningStart_; }
    bool IsRunning() const { return runningStart_ > 0; }
    const std::string& ActiveFullName() const { return activeFullName_; }
    const std::string& StatusText() const { return statusText_; }
    const std::string& LoginName() const { return loginName_; }
    // The elapsed-time display now; empty when nothing runs.
    std::string ElapsedDisplay() const;

private:
    struct Snapshot {
        std::string currentTask, taskActive, taskStart;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot ReadSnapshot();

    // A period that `stint start` began and no window has taken over.
    static bool RunsStartedOutside();
    void RememberSettings() { seen_ = ReadSnapshot(); }
    void FollowSettings();
    StartOutcome Start(const RunningState& state, const std::string& taskId, bool fromCommandLine,
                       std::optional<std::time_t> startedAt);
    // The stop writes alsoChange with its own change of the settings, in one write.
    StopResult StopAndWrite(long long idleSeconds, SettingsChange alsoChange);
    StopResult StopAndRecord(long long idleSeconds, bool askAboutLongPeriods, SettingsChange alsoChange);
    StopResult SettleLeftPeriod(const LeftPeriod& period, SettingsChange alsoChange);

    TrackingSource& data_;
    Questioner& questioner_;
    std::string loginName_;
    std::time_t runningStart_ = 0;
    std::string activeFullName_;
    std::string statusText_ = kNoTaskStatusText;
    Snapshot seen_;
    std::unique_ptr<WindowPresence> presence_;  // a window's (OnCreate)
    std::optional<LeftPeriod> leftPeriod_;      // found by OnCreate, settled by OnOpen
    Heartbeat lastBeat_;
};
