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
const char* const kSection = "Settings";
const char* const kCurrentTask = SettingKeys::kCurrentTask.name;
const char* const kTaskActive = SettingKeys::kTaskActive.name;
const char* const kTaskStart = SettingKeys::kTaskStart.name;
const char* const kTaskStartedOutside = "TaskStartedOutside";

std::string CurrentTaskId() { return ReadSetting(SettingKeys::kCurrentTask); }
bool TaskActive() { return ReadSetting(SettingKeys::kTaskActive); }
void MarkStartedOutside(bool outside) {
    if (outside != GetFlagSetting(kSection, kTaskStartedOutside, false))
        SetFlagSetting(kSection, kTaskStartedOutside, outside);
}
std::time_t TaskStart() { return ReadSetting(SettingKeys::kTaskStart); }

TimeSheetEntry EntryStartingAt(std::time_t start, const std::string& user, const std::string& taskId,
                               long long duration) {
    TimeSheetEntry entry;
    entry.date = DateText(start);
    entry.user = user;
    entry.task = taskId;
    entry.start = TimeOfDayText(start);
    entry.duration = static_cast<int32_t>(duration > INT32_MAX ? INT32_MAX : duration);
    return entry;
}

std::string MomentText(std::time_t time) { return DateText(time) + " " + TimeOfDayText(time); }

// The running period when its heartbeat shows that a window ran it and
// `stint start` did not begin it; whether that window is still open is the
// caller's question.
std::optional<LeftPeriod> PeriodWithHeartbeat() {
    if (!TaskActive() || GetFlagSetting(kSection, kTaskStartedOutside, false)) return std::nullopt;
    const std::optional<Heartbeat> beat = ReadHeartbeat();
    if (!beat || beat->taskId != CurrentTaskId() || beat->start != TaskStart() || beat->start == 0)
        return std::nullopt;
    return LeftPeriod{beat->taskId, beat->start, beat->alive};
}

bool SamePeriod(const std::optional<LeftPeriod>& a, const std::optional<LeftPeriod>& b) {
    return a && b && a->taskId == b->taskId && a->start == b->start;
}
}  // namespace

std::string LeftRunningQuestion(const std::string& fullName, const LeftPeriod& period) {
    return "Stintwise ended without stopping the task " + fullName + ".\r\nThe period began at " +
           MomentText(period.start) + " and was last seen running at " + MomentText(period.lastAlive) + " (" +
           FormatDuration(period.lastAlive - period.start) + ").\r\nDo you want to record it up to then?";
}

std::string ActiveStatusText(const std::string& fullName, std::time_t start) {
    return "Active:\r\n" + fullName + "\r\nStarted: " + TimeOfDayText(start);
}

std::string InactiveStatusText(const std::string& fullName) { return "Inactive:\r\n" + fullName; }

std::string StatusNotificationText(bool taskActive, const std::optional<std::string>& currentFullName) {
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
    if (loginName_.size() > kMaxLoginNameBytes) loginName_.resize(kMaxLoginNameBytes);
    RememberSettings();
    FollowSettings();
}

bool RunningTask::RunsStartedOutside() {
    return GetFlagSetting(kSection, kTaskStartedOutside, false) && TaskActive() && TaskStart() != 0 &&
           !CurrentTaskId().empty();
}

std::optional<LeftPeriod> RunningTask::LeftRunningPeriod() {
    std::optional<LeftPeriod> period = PeriodWithHeartbeat();
    if (period && AnyWindowOpen()) return std::nullopt;
    return period;
}

void RunningTask::OnCreate(bool startupResumeTask) {
    presence_ = std::make_unique<WindowPresence>();
    if (!presence_->OthersOpen()) {
        leftPeriod_ = PeriodWithHeartbeat();
        // Seen alive in the second it began: there is nothing to record.
        if (leftPeriod_ && leftPeriod_->lastAlive <= leftPeriod_->start) leftPeriod_.reset();
    }
    if (!startupResumeTask && !RunsStartedOutside() && !leftPeriod_ && !presence_->OthersOpen())
        SetSetting(kSection, kCurrentTask, "");
    RememberSettings();
}

bool RunningTask::OnOpen(bool startupResumeTask, std::optional<StopResult>* leftPeriod) {
    if (leftPeriod_) {
        // Unless `stint` stopped it meanwhile.
        if (SamePeriod(leftPeriod_, PeriodWithHeartbeat())) {
            const StopResult settled = SettleLeftPeriod(*leftPeriod_);
            if (leftPeriod) *leftPeriod = settled;
        }
        leftPeriod_.reset();
        if (!startupResumeTask) SetSetting(kSection, kCurrentTask, "");
    }
    // A period that another open window runs stays that window's too.
    const bool adopt = RunsStartedOutside() || (presence_ && presence_->OthersOpen() && TaskActive());
    // Adopted, the period is the window's: should the window end without
    // stopping it, the next opening settles it by its heartbeat.
    MarkStartedOutside(false);
    if (adopt) {
        Reread();
        return false;
    }
    SetFlagSetting(kSection, kTaskActive, false);
    runningStart_ = 0;
    activeFullName_.clear();
    const std::string taskId = CurrentTaskId();
    RememberSettings();
    if (taskId.empty()) {
        statusText_ = kNoTaskStatusText;
        return false;
    }
    statusText_ = InactiveStatusText(data_.ReadTask(taskId).fullName);
    if (!startupResumeTask) return false;
    StartCurrentTask();
    return true;
}

StopResult RunningTask::OnShutDown() {
    StopResult result = StopActiveTask(0);
    presence_.reset();
    return result;
}

StopResult RunningTask::SettleLeftPeriod(const LeftPeriod& period) {
    const std::string fullName = data_.ReadTask(period.taskId).fullName;
    StopResult result;
    if (questioner_.Ask(kLeftRunningTitle, LeftRunningQuestion(fullName, period), {"Record", "Drop"}) == 0) {
        // The answer already covers a period of more than a day.
        result = StopAndRecord(Clock::Now() - period.lastAlive, /*askAboutLongPeriods=*/false);
    } else {
        SetFlagSetting(kSection, kTaskActive, false);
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
    const bool samePeriod = lastBeat_.taskId == seen_.currentTask && lastBeat_.start == runningStart_;
    if (samePeriod && now >= lastBeat_.alive && now - lastBeat_.alive < kHeartbeatSeconds) return;
    lastBeat_ = {seen_.currentTask, runningStart_, now};
    WriteHeartbeat(lastBeat_);
}

StartOutcome RunningTask::StartCurrentTask(bool fromCommandLine) {
    if (TaskActive()) return StartOutcome::AlreadyRunning;
    const std::string taskId = CurrentTaskId();
    if (taskId.empty()) return StartOutcome::NoCurrentTask;
    const TrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return StartOutcome::ClosedOrComplete;

    const std::time_t start = Clock::Now();
    runningStart_ = start;
    SetFlagSetting(kSection, kTaskActive, true);
    SetIntSetting(kSection, kTaskStart, static_cast<int>(start));
    activeFullName_ = task.fullName;
    SetSetting(kSection, kCurrentTask, taskId);
    MarkStartedOutside(fromCommandLine);
    statusText_ = ActiveStatusText(activeFullName_, start);
    RememberSettings();
    return StartOutcome::Started;
}

StopResult RunningTask::StopActiveTask(long long idleSeconds) {
    // Stopped from outside a window (`stint`), a period that a window left
    // running ends at its last heartbeat.
    if (!presence_) {
        if (const std::optional<LeftPeriod> left = LeftRunningPeriod())
            idleSeconds = std::max<long long>(idleSeconds, Clock::Now() - left->lastAlive);
    }
    StopResult result = StopAndRecord(idleSeconds, /*askAboutLongPeriods=*/true);
    RememberSettings();
    return result;
}

StopResult RunningTask::StopAndRecord(long long idleSeconds, bool askAboutLongPeriods) {
    StopResult result;
    runningStart_ = 0;
    MarkStartedOutside(false);
    if (!TaskActive()) {
        result.outcome = StopOutcome::NotRunning;
        result.activitySeen = idleSeconds == 0;
        return result;
    }
    SetFlagSetting(kSection, kTaskActive, false);
    RemoveHeartbeat();
    lastBeat_ = {};

    // Whatever follows, nothing runs any more: the display says so.
    result.stoppedDisplay = true;
    activeFullName_.clear();
    const std::string taskId = CurrentTaskId();
    if (taskId.empty()) {
        statusText_ = kNoTaskStatusText;
        result.outcome = StopOutcome::NoCurrentTask;
        return result;
    }
    statusText_ = InactiveStatusText(data_.ReadTask(taskId).fullName);

    const std::time_t taskStart = TaskStart();
    if (taskStart == 0) {
        result.outcome = StopOutcome::NoStart;
        return result;
    }
    const std::time_t end = Clock::Now() - idleSeconds;
    const long long duration = static_cast<long long>(end) - taskStart;
    if (duration > 86400 && askAboutLongPeriods &&
        questioner_.Ask(kVeryLongTaskTitle, kVeryLongTaskQuestion, {"Record", "No"}) != 0) {
        result.outcome = StopOutcome::Declined;
        return result;
    }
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
    if (taskId == CurrentTaskId()) return true;
    const TrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return false;
    StopResult result = StopActiveTask(0);
    if (stopped) *stopped = result;
    SetSetting(kSection, kCurrentTask, taskId);
    RememberSettings();
    return true;
}

std::optional<StopResult> RunningTask::ReleaseCurrentTask(const std::string& taskId) {
    if (taskId != CurrentTaskId()) return std::nullopt;
    StopResult result = StopActiveTask(0);
    SetSetting(kSection, kCurrentTask, "");
    statusText_ = kNoTaskStatusText;
    RememberSettings();
    return result;
}

std::string RunningTask::CurrentTask() const { return CurrentTaskId(); }

std::optional<RunningPeriod> RunningTask::CurrentPeriod() const {
    if (!TaskActive()) return std::nullopt;
    const std::time_t taskStart = TaskStart();
    const std::string taskId = CurrentTaskId();
    if (taskStart == 0 || taskId.empty()) return std::nullopt;
    return RunningPeriod{taskStart, activeFullName_.empty() ? data_.ReadTask(taskId).fullName : activeFullName_};
}

bool RunningTask::GetRunningEntry(TimeSheetEntry& entry) const {
    const std::optional<RunningPeriod> running = CurrentPeriod();
    if (!running) return false;
    const std::string notes = entry.notes;
    entry = EntryStartingAt(running->start, loginName_, CurrentTaskId(),
                            static_cast<long long>(Clock::Now()) - running->start);
    entry.notes = notes;
    return true;
}

std::optional<RunningRow> RunningTask::CurrentDayRow(const std::string& displayedDay,
                                                   const std::string& accountFilter) {
    if (!TaskActive() || runningStart_ <= 0) return std::nullopt;
    const std::string taskId = CurrentTaskId();
    if (taskId.empty()) return std::nullopt;
    const TrackedTask task = data_.ReadTask(taskId);
    if (!task.exists) return std::nullopt;
    const bool everyAccount = !accountFilter.empty() && accountFilter[0] == ' ';
    if (!everyAccount && task.account != accountFilter) return std::nullopt;
    if (DateText(runningStart_) != displayedDay) return std::nullopt;
    return RunningRow{taskId, activeFullName_, TimeOfDayText(runningStart_), task.account};
}

bool RunningTask::IsActiveTask(const std::optional<std::string>& selectedFullName) const {
    return selectedFullName && !activeFullName_.empty() && *selectedFullName == activeFullName_;
}

std::string RunningTask::ElapsedDisplay() const {
    return runningStart_ > 0 ? FormatDuration(static_cast<long long>(Clock::Now()) - runningStart_) : std::string();
}

RunningTask::Snapshot RunningTask::ReadSnapshot() {
    return {CurrentTaskId(), GetSetting(kSection, kTaskActive, ""), GetSetting(kSection, kTaskStart, "")};
}

bool RunningTask::PollOutsideChange() {
    Snapshot now = ReadSnapshot();
    if (now == seen_) return false;
    seen_ = std::move(now);
    FollowSettings();
    return true;
}

void RunningTask::FollowSettings() {
    const std::string taskId = CurrentTaskId();
    const std::time_t taskStart = TaskStart();
    if (TaskActive() && taskStart != 0 && !taskId.empty()) {
        runningStart_ = taskStart;
        activeFullName_ = data_.ReadTask(taskId).fullName;
        statusText_ = ActiveStatusText(activeFullName_, taskStart);
        return;
    }
    runningStart_ = 0;
    activeFullName_.clear();
    statusText_ = taskId.empty() ? std::string(kNoTaskStatusText) : InactiveStatusText(data_.ReadTask(taskId).fullName);
}
