/*
 * Keeps the running period in four settings: TaskActive, TaskStart, CurrentTask and
 * TaskStartedOutside. The window mirrors them in runningStart_, activeFullName_ and statusText_.
 * Every start and stop reads the settings afresh and writes its changes as one SettingsChange, so
 * a stop and a new current task land in the same write. A stop appends a TimeSheetEntry from the
 * start to now less the idle time through TrackingSource, asking through Questioner about periods
 * longer than a day. A window holds a WindowPresence from OnCreate to OnShutDown; OnCreate notices
 * a period that a vanished window left running, and OnOpen offers to record it up to its last
 * heartbeat.
 */
#include "tracking/RunningTask.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"

const char* const kNoCurrentTaskBalloon =
    "Click on task to select it as a current task or double click to start immediately.";
const char* const kClosedOrCompleteBalloon = "You can't start closed or complete task. Select another one.";
const char* const kVeryLongTaskTitle = "Very Long Task";
const char* const kVeryLongTaskQuestion = "The current task has lasted more than a day. Do you want to record it?";
const char* const kNoTaskStatusText = "Inactive:\r\nDouble click on task to start it";
const char* const kRunningRowEnd = "Currently Active...";
const char* const kLeftRunningTitle = "Task Left Running";

namespace {
using SettingKeys::kCurrentTask;
using SettingKeys::kTaskActive;
using SettingKeys::kTaskStart;
using SettingKeys::kTaskStartedOutside;

std::string CurrentTaskId() { return ReadSetting(kCurrentTask); }
bool TaskActive() { return ReadSetting(kTaskActive); }

// One SettingsSnapshot serves all four values, so they come from a single reading, unlike
// CurrentTaskId and TaskActive, which read separately.
RunningState ReadRunningState() {
    const SettingsSnapshot settings;
    return {ReadSetting(settings, kTaskActive), ReadSetting(settings, kTaskStart), ReadSetting(settings, kCurrentTask),
            ReadSetting(settings, kTaskStartedOutside)};
}

// The mark is written only when it changes (an absent mark reads as clear).
void MarkStartedOutside(SettingsChange& change, const RunningState& state, bool outside) {
    // An unchanged mark adds nothing to the write.
    if (outside != state.startedOutside) change.Set(kTaskStartedOutside, outside);
}

TimeSheetEntry EntryStartingAt(std::time_t start, const std::string& user, const std::string& taskId,
                               long long duration) {
    TimeSheetEntry entry;
    entry.date = DateText(start);
    entry.user = user;
    entry.task = taskId;
    entry.start = TimeOfDayText(start);
    // The duration is clamped to fit the entry's 32-bit field: 3,000,000,000 seconds is stored as
    // 2,147,483,647.
    entry.duration = static_cast<int32_t>(duration > INT32_MAX ? INT32_MAX : duration);
    return entry;
}

// A stop when nothing ran; one by the user (no idle time) still re-arms the idle stop.
StopResult NotRunningStop(long long idleSeconds) {
    StopResult result;
    result.outcome = StopOutcome::NotRunning;
    // activitySeen is true only for a stop with no idle time.
    result.activitySeen = idleSeconds == 0;
    return result;
}

std::string MomentText(std::time_t time) { return DateText(time) + " " + TimeOfDayText(time); }

// The running period when its heartbeat shows that a window ran it and
// `stint start` did not begin it; whether that window is still open is the
// caller's question.
std::optional<LeftPeriod> PeriodWithHeartbeat() {
    const RunningState state = ReadRunningState();
    // Periods begun by `stint start` are never treated as left by a window.
    if (!state.active || state.startedOutside) return std::nullopt;
    const std::optional<Heartbeat> beat = ReadHeartbeat();
    // The heartbeat must match both the current task and the current start; otherwise it belongs
    // to an earlier period. A start of 0 means no start was recorded.
    if (!beat || beat->taskId != state.taskId || beat->start != state.start || beat->start == 0) return std::nullopt;
    return LeftPeriod{beat->taskId, beat->start, beat->alive};
}

bool SamePeriod(const std::optional<LeftPeriod>& a, const std::optional<LeftPeriod>& b) {
    // Both must be present. lastAlive is not compared, so a newer heartbeat of the same period
    // still counts as the same period.
    return a && b && a->taskId == b->taskId && a->start == b->start;
}
}  // namespace

std::string LeftRunningQuestion(const std::string& fullName, const LeftPeriod& period) {
    // The shown length is lastAlive minus start: begun at 9:00 and last seen at 11:30, that is
    // 9000 seconds.
    return "Stintwise ended without stopping the task " + fullName + ".\r\nThe period began at " +
           MomentText(period.start) + " and was last seen running at " + MomentText(period.lastAlive) + " (" +
           FormatDuration(period.lastAlive - period.start) + ").\r\nDo you want to record it up to then?";
}

std::string ActiveStatusText(const std::string& fullName, std::time_t start) {
    return "Active:\r\n" + fullName + "\r\nStarted: " + TimeOfDayText(start);
}

std::string InactiveStatusText(const std::string& fullName) { return "Inactive:\r\n" + fullName; }

std::string StatusNotificationText(bool taskActive, const std::optional<std::string>& currentFullName) {
    // With no current task the text ignores taskActive.
    if (!currentFullName) return "Stintwise Inactive";
    return (taskActive ? "Stintwise Active:\r\n" : "Stintwise Inactive:\r\n") + *currentFullName;
}

std::string RecordFailedText(const TimeSheetEntry& entry) {
    return "The period could not be written to the time sheet:\r\n" + entry.date + " " + entry.start + ", " +
           FormatDuration(entry.duration) + "\r\nPlease add it with New Entry.";
}

RunningTask::RunningTask(TrackingSource& data, Questioner& questioner, std::string loginName)
    : data_(data), questioner_(questioner), loginName_(std::move(loginName)) {
    constexpr std::size_t kMaxLoginNameBytes = 259;
    // The login name, used as the entry's user, is cut to 259 bytes.
    if (loginName_.size() > kMaxLoginNameBytes) loginName_.resize(kMaxLoginNameBytes);
    // The settings are remembered and followed, so the window's fields match the settings file
    // from construction on.
    RememberSettings();
    FollowSettings();
}

bool RunningTask::RunsStartedOutside() {
    const RunningState state = ReadRunningState();
    // All four must hold; an active mark with start 0 or no task does not count.
    return state.startedOutside && state.active && state.start != 0 && !state.taskId.empty();
}

std::optional<LeftPeriod> RunningTask::LeftRunningPeriod() {
    std::optional<LeftPeriod> period = PeriodWithHeartbeat();
    // For `stint`: a period counts as left only while no window at all is open.
    if (period && AnyWindowOpen()) return std::nullopt;
    return period;
}

void RunningTask::OnCreate(bool startupResumeTask) {
    // The presence is taken first. A left period is looked for only when no other window was open,
    // because an open window may still be running it.
    presence_ = std::make_unique<WindowPresence>();
    if (!presence_->OthersOpen()) {
        leftPeriod_ = PeriodWithHeartbeat();
        // Seen alive in the second it began: there is nothing to record.
        if (leftPeriod_ && leftPeriod_->lastAlive <= leftPeriod_->start) leftPeriod_.reset();
    }
    // The current task is cleared only when no later step needs it: not resuming, not started by
    // `stint`, no left period pending, and no other window open.
    if (!startupResumeTask && !RunsStartedOutside() && !leftPeriod_ && !presence_->OthersOpen())
        WriteSetting(kCurrentTask, "");
    RememberSettings();
}

bool RunningTask::OnOpen(bool startupResumeTask, std::optional<StopResult>* leftPeriod) {
    if (leftPeriod_) {
        SettingsChange forget;
        // Clearing the current task rides along in the settle's own write.
        if (!startupResumeTask) forget.Set(kCurrentTask, "");
        // Unless `stint` stopped it meanwhile.
        if (SamePeriod(leftPeriod_, PeriodWithHeartbeat())) {
            const StopResult settled = SettleLeftPeriod(*leftPeriod_, std::move(forget));
            if (leftPeriod) *leftPeriod = settled;
        } else {
            forget.Write();
        }
        leftPeriod_.reset();
    }
    // A period that another open window runs stays that window's too.
    const bool adopt = RunsStartedOutside() || (presence_ && presence_->OthersOpen() && TaskActive());
    // Adopted, the period is the window's: should the window end without
    // stopping it, the next opening settles it by its heartbeat.
    SettingsChange opening;
    // In both cases the outside mark is cleared, so from now on the period's heartbeat belongs to
    // windows.
    MarkStartedOutside(opening, ReadRunningState(), false);
    if (adopt) {
        opening.Write();
        Reread();
        return false;
    }
    // When nothing is adopted, a leftover active flag is turned off without writing any entry.
    opening.Set(kTaskActive, false).Write();
    runningStart_ = 0;
    activeFullName_.clear();
    const std::string taskId = CurrentTaskId();
    RememberSettings();
    if (taskId.empty()) {
        statusText_ = kNoTaskStatusText;
        return false;
    }
    statusText_ = InactiveStatusText(data_.ReadTask(taskId).fullName);
    // When resuming, it returns true once StartCurrentTask was called, whatever the outcome.
    if (!startupResumeTask) return false;
    StartCurrentTask();
    return true;
}

StopResult RunningTask::OnShutDown() {
    // The period is stopped and recorded before the lock is released, so other processes never see
    // a window-less active period from this window.
    StopResult result = StopActiveTask(0);
    presence_.reset();
    return result;
}

StopResult RunningTask::SettleLeftPeriod(const LeftPeriod& period, SettingsChange alsoChange) {
    const std::string fullName = data_.ReadTask(period.taskId).fullName;
    StopResult result;
    // Button 0 is "Record".
    if (questioner_.Ask(kLeftRunningTitle, LeftRunningQuestion(fullName, period), {"Record", "Drop"}) == 0) {
        // The answer already covers a period of more than a day.
        result = StopAndRecord(Clock::Now() - period.lastAlive, /*askAboutLongPeriods=*/false, std::move(alsoChange));
    } else {
        // Drop turns the active flag off and removes the heartbeat without an entry, and reports
        // Declined.
        alsoChange.Set(kTaskActive, false).Write();
        RemoveHeartbeat();
        result.outcome = StopOutcome::Declined;
        result.stoppedDisplay = true;
    }
    RememberSettings();
    return result;
}

void RunningTask::NoteAlive() {
    if (!IsRunning()) return;
    const std::time_t now = Clock::Now();
    // A beat is new when the task or the start changed. Task identity comes from seen_, the last
    // snapshot.
    const bool samePeriod = lastBeat_.taskId == seen_.currentTask && lastBeat_.start == runningStart_;
    // Alive at 1000: at 1059 nothing is written, at 1060 a beat is written. A clock that went back
    // (now < alive) writes at once.
    if (samePeriod && now >= lastBeat_.alive && now - lastBeat_.alive < kHeartbeatSeconds) return;
    lastBeat_ = {seen_.currentTask, runningStart_, now};
    WriteHeartbeat(lastBeat_);
}

StartOutcome RunningTask::StartCurrentTask(bool fromCommandLine, std::optional<std::time_t> startedAt) {
    const RunningState state = ReadRunningState();
    // An active period, even of another task, is left as it is.
    if (state.active) return StartOutcome::AlreadyRunning;
    return Start(state, state.taskId, fromCommandLine, startedAt);
}

StartOutcome RunningTask::StartTask(const std::string& taskId, StopResult* stopped, bool fromCommandLine,
                                    std::optional<std::time_t> startedAt) {
    const RunningState state = ReadRunningState();
    // Choosing the current task again just starts it.
    if (state.taskId == taskId) return StartCurrentTask(fromCommandLine, startedAt);
    if (state.active) {
        // Another task runs: its stop (which makes this task current) is one write, the start another.
        if (!MakeCurrentTask(taskId, stopped)) return StartOutcome::ClosedOrComplete;
        return StartCurrentTask(fromCommandLine, startedAt);
    }
    // Nothing runs: the task becomes current as it starts.
    const StartOutcome outcome = Start(state, taskId, fromCommandLine, startedAt);
    // Nothing ran, so *stopped reports NotRunning with activity seen; it is left untouched when
    // the task was refused.
    if (stopped && outcome != StartOutcome::ClosedOrComplete) *stopped = NotRunningStop(0);
    return outcome;
}

// The task becomes current and starts, in one write of the settings file.
StartOutcome RunningTask::Start(const RunningState& state, const std::string& taskId, bool fromCommandLine,
                                std::optional<std::time_t> startedAt) {
    // No current task means nothing to start.
    if (taskId.empty()) return StartOutcome::NoCurrentTask;
    const TrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return StartOutcome::ClosedOrComplete;

    const std::time_t start = startedAt.value_or(Clock::Now());
    SettingsChange change;
    // TaskStart is stored as an int number of seconds.
    change.Set(kTaskActive, true).Set(kTaskStart, static_cast<int>(start)).Set(kCurrentTask, taskId);
    // Command-line starts set the outside mark and other starts clear it; it is written only when
    // it changes.
    MarkStartedOutside(change, state, fromCommandLine);
    change.Write();
    runningStart_ = start;
    activeFullName_ = task.fullName;
    statusText_ = ActiveStatusText(activeFullName_, start);
    RememberSettings();
    return StartOutcome::Started;
}

StopResult RunningTask::StopActiveTask(long long idleSeconds) { return StopAndWrite(idleSeconds, {}); }

StopResult RunningTask::StopAndWrite(long long idleSeconds, SettingsChange alsoChange) {
    // Stopped from outside a window (`stint`), a period that a window left
    // running ends at its last heartbeat.
    if (!presence_) {
        if (const std::optional<LeftPeriod> left = LeftRunningPeriod())
            idleSeconds = std::max<long long>(idleSeconds, Clock::Now() - left->lastAlive);
    }
    StopResult result = StopAndRecord(idleSeconds, /*askAboutLongPeriods=*/true, std::move(alsoChange));
    RememberSettings();
    return result;
}

StopResult RunningTask::StopAndRecord(long long idleSeconds, bool askAboutLongPeriods, SettingsChange alsoChange) {
    StopResult result;
    // Cleared first, whatever the outcome.
    runningStart_ = 0;
    const RunningState state = ReadRunningState();
    // Clearing the outside mark joins the same write as the stop.
    MarkStartedOutside(alsoChange, state, false);
    if (!state.active) {
        // Nothing ran: only the carried changes, such as a new current task, are written.
        alsoChange.Write();
        return NotRunningStop(idleSeconds);
    }
    // The stop is written before the entry is appended. If the append fails, the task is already
    // stopped and the entry is handed back for RecordFailedText.
    alsoChange.Set(kTaskActive, false).Write();
    RemoveHeartbeat();
    // Resetting lastBeat_ makes the next period's first NoteAlive write at once.
    lastBeat_ = {};

    // Whatever follows, nothing runs any more: the display says so.
    result.stoppedDisplay = true;
    activeFullName_.clear();
    const std::string& taskId = state.taskId;
    if (taskId.empty()) {
        statusText_ = kNoTaskStatusText;
        result.outcome = StopOutcome::NoCurrentTask;
        return result;
    }
    statusText_ = InactiveStatusText(data_.ReadTask(taskId).fullName);

    const std::time_t taskStart = state.start;
    if (taskStart == 0) {
        result.outcome = StopOutcome::NoStart;
        return result;
    }
    // Start 1000, now 5000, idle 600: end 4400, duration 3400.
    const std::time_t end = Clock::Now() - idleSeconds;
    const long long duration = static_cast<long long>(end) - taskStart;
    // Over 86400 s the user is asked unless suppressed. Any answer but "Record" (button 0)
    // declines with no entry, though the period is already stopped.
    if (duration > 86400 && askAboutLongPeriods &&
        questioner_.Ask(kVeryLongTaskTitle, kVeryLongTaskQuestion, {"Record", "No"}) != 0) {
        result.outcome = StopOutcome::Declined;
        return result;
    }
    // When the idle time covers the whole period (end at or before start), nothing is recorded.
    if (taskStart < end) {
        result.entry = EntryStartingAt(taskStart, loginName_, taskId, duration);
        result.outcome = data_.AppendEntry(result.entry) ? StopOutcome::Recorded : StopOutcome::WriteFailed;
    } else {
        result.outcome = StopOutcome::TooShort;
    }
    result.activitySeen = idleSeconds == 0;
    return result;
}

bool RunningTask::MakeCurrentTask(const std::string& taskId, StopResult* stopped) {
    // Already current: true, and *stopped is left untouched.
    if (taskId == CurrentTaskId()) return true;
    const TrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return false;
    // The running period's stop and the new current task are written together.
    StopResult result = StopAndWrite(0, SettingsChange().Set(kCurrentTask, taskId));
    if (stopped) *stopped = result;
    return true;
}

std::optional<StopResult> RunningTask::ReleaseCurrentTask(const std::string& taskId) {
    // Only the current task can be released; any other ID gives nothing.
    if (taskId != CurrentTaskId()) return std::nullopt;
    StopResult result = StopAndWrite(0, SettingsChange().Set(kCurrentTask, ""));
    // Replaces the inactive text the stop set, since no task is current any more.
    statusText_ = kNoTaskStatusText;
    return result;
}

std::string RunningTask::CurrentTask() const { return CurrentTaskId(); }

std::optional<RunningPeriod> RunningTask::CurrentPeriod() const {
    const RunningState state = ReadRunningState();
    if (!state.active || state.start == 0 || state.taskId.empty()) return std::nullopt;
    return RunningPeriod{state.start,
                         activeFullName_.empty() ? data_.ReadTask(state.taskId).fullName : activeFullName_};
}

bool RunningTask::GetRunningEntry(TimeSheetEntry& entry) const {
    const std::optional<RunningPeriod> running = CurrentPeriod();
    if (!running) return false;
    // Notes are kept, because the entry is rebuilt whole from the running period.
    const std::string notes = entry.notes;
    entry = EntryStartingAt(running->start, loginName_, CurrentTaskId(),
                            static_cast<long long>(Clock::Now()) - running->start);
    entry.notes = notes;
    return true;
}

std::optional<RunningRow> RunningTask::CurrentDayRow(const std::string& displayedDay,
                                                     const std::string& accountFilter) {
    const RunningState state = ReadRunningState();
    // The active flag comes from the settings, but the start comes from the window's
    // runningStart_.
    if (!state.active || runningStart_ <= 0) return std::nullopt;
    const std::string& taskId = state.taskId;
    if (taskId.empty()) return std::nullopt;
    const TrackedTask task = data_.ReadTask(taskId);
    if (!task.exists) return std::nullopt;
    // A filter beginning with a space stands for every account.
    const bool everyAccount = !accountFilter.empty() && accountFilter[0] == ' ';
    if (!everyAccount && task.account != accountFilter) return std::nullopt;
    // The row shows only on the day the period began; after midnight it no longer matches.
    if (DateText(runningStart_) != displayedDay) return std::nullopt;
    return RunningRow{taskId, activeFullName_, TimeOfDayText(runningStart_), task.account};
}

bool RunningTask::IsActiveTask(const std::optional<std::string>& selectedFullName) const {
    // Tasks are matched by full name, not by ID.
    return selectedFullName && !activeFullName_.empty() && *selectedFullName == activeFullName_;
}

std::string RunningTask::ElapsedDisplay() const {
    return runningStart_ > 0 ? FormatDuration(static_cast<long long>(Clock::Now()) - runningStart_) : std::string();
}

RunningTask::Snapshot RunningTask::ReadSnapshot() {
    const SettingsSnapshot settings;
    // TaskActive and TaskStart are kept as stored text, so any change to that text counts as a
    // change.
    return {ReadSetting(settings, kCurrentTask), settings.Get(kTaskActive.section, kTaskActive.name, ""),
            settings.Get(kTaskStart.section, kTaskStart.name, "")};
}

bool RunningTask::PollOutsideChange() {
    Snapshot now = ReadSnapshot();
    // When nothing changed, the window's fields are left as they are.
    if (now == seen_) return false;
    seen_ = std::move(now);
    FollowSettings();
    return true;
}

void RunningTask::FollowSettings() {
    const RunningState state = ReadRunningState();
    const std::string& taskId = state.taskId;
    const std::time_t taskStart = state.start;
    // Running needs all three; otherwise the fields are cleared, and the status names the current
    // task or asks for one.
    if (state.active && taskStart != 0 && !taskId.empty()) {
        runningStart_ = taskStart;
        activeFullName_ = data_.ReadTask(taskId).fullName;
        statusText_ = ActiveStatusText(activeFullName_, taskStart);
        return;
    }
    runningStart_ = 0;
    activeFullName_.clear();
    statusText_ = taskId.empty() ? std::string(kNoTaskStatusText) : InactiveStatusText(data_.ReadTask(taskId).fullName);
}
