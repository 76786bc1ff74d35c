#include "tracking/ActiveTask.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <utility>

#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"
#include "store/LClock.h"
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
std::optional<LLeftPeriod> PeriodWithHeartbeat() {
    if (!TaskActive() || GetFlagSetting(kSection, kTaskStartedOutside, false)) return std::nullopt;
    const std::optional<LHeartbeat> beat = ReadHeartbeat();
    if (!beat || beat->taskId != CurrentTaskId() || beat->start != TaskStart() || beat->start == 0)
        return std::nullopt;
    return LLeftPeriod{beat->taskId, beat->start, beat->alive};
}

bool SamePeriod(const std::optional<LLeftPeriod>& a, const std::optional<LLeftPeriod>& b) {
    return a && b && a->taskId == b->taskId && a->start == b->start;
}
}  // namespace

std::string LeftRunningQuestion(const std::string& fullName, const LLeftPeriod& period) {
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

LActiveTask::LActiveTask(LTrackingData& data, LQuestioner& questioner, std::string loginName)
    : data_(data), questioner_(questioner), loginName_(std::move(loginName)) {
    constexpr std::size_t kMaxLoginNameBytes = 259;
    if (loginName_.size() > kMaxLoginNameBytes) loginName_.resize(kMaxLoginNameBytes);
    RememberSettings();
    FollowSettings();
}

bool LActiveTask::RunsStartedOutside() {
    return GetFlagSetting(kSection, kTaskStartedOutside, false) && TaskActive() && TaskStart() != 0 &&
           !CurrentTaskId().empty();
}

std::optional<LLeftPeriod> LActiveTask::LeftRunningPeriod() {
    std::optional<LLeftPeriod> period = PeriodWithHeartbeat();
    if (period && AnyWindowOpen()) return std::nullopt;
    return period;
}

void LActiveTask::OnCreate(bool startupResumeTask) {
    presence_ = std::make_unique<LWindowPresence>();
    if (!presence_->OthersOpen()) {
        leftPeriod_ = PeriodWithHeartbeat();
        // Seen alive in the second it began: there is nothing to record.
        if (leftPeriod_ && leftPeriod_->lastAlive <= leftPeriod_->start) leftPeriod_.reset();
    }
    if (!startupResumeTask && !RunsStartedOutside() && !leftPeriod_ && !presence_->OthersOpen())
        SetSetting(kSection, kCurrentTask, "");
    RememberSettings();
}

bool LActiveTask::OnOpen(bool startupResumeTask, std::optional<LStopResult>* leftPeriod) {
    if (leftPeriod_) {
        // Unless `stint` stopped it meanwhile.
        if (SamePeriod(leftPeriod_, PeriodWithHeartbeat())) {
            const LStopResult settled = SettleLeftPeriod(*leftPeriod_);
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

LStopResult LActiveTask::OnShutDown() {
    LStopResult result = StopActiveTask(0);
    presence_.reset();
    return result;
}

LStopResult LActiveTask::SettleLeftPeriod(const LLeftPeriod& period) {
    const std::string fullName = data_.ReadTask(period.taskId).fullName;
    LStopResult result;
    if (questioner_.Ask(kLeftRunningTitle, LeftRunningQuestion(fullName, period), {"Record", "Drop"}) == 0) {
        // The answer already covers a period of more than a day.
        result = StopAndRecord(LClock::Now() - period.lastAlive, /*askAboutLongPeriods=*/false);
    } else {
        SetFlagSetting(kSection, kTaskActive, false);
        RemoveHeartbeat();
        result.outcome = LStopOutcome::Declined;
        result.stoppedDisplay = true;
    }
    RememberSettings();
    return result;
}

void LActiveTask::NoteAlive() {
    if (!IsRunning()) return;
    const std::time_t now = LClock::Now();
    const bool samePeriod = lastBeat_.taskId == seen_.currentTask && lastBeat_.start == runningStart_;
    if (samePeriod && now >= lastBeat_.alive && now - lastBeat_.alive < kHeartbeatSeconds) return;
    lastBeat_ = {seen_.currentTask, runningStart_, now};
    WriteHeartbeat(lastBeat_);
}

LStartOutcome LActiveTask::StartCurrentTask(bool fromCommandLine) {
    if (TaskActive()) return LStartOutcome::AlreadyRunning;
    const std::string taskId = CurrentTaskId();
    if (taskId.empty()) return LStartOutcome::NoCurrentTask;
    const LTrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return LStartOutcome::ClosedOrComplete;

    const std::time_t start = LClock::Now();
    runningStart_ = start;
    SetFlagSetting(kSection, kTaskActive, true);
    SetIntSetting(kSection, kTaskStart, static_cast<int>(start));
    activeFullName_ = task.fullName;
    SetSetting(kSection, kCurrentTask, taskId);
    MarkStartedOutside(fromCommandLine);
    statusText_ = ActiveStatusText(activeFullName_, start);
    RememberSettings();
    return LStartOutcome::Started;
}

LStopResult LActiveTask::StopActiveTask(long long idleSeconds) {
    // Stopped from outside a window (`stint`), a period that a window left
    // running ends at its last heartbeat.
    if (!presence_) {
        if (const std::optional<LLeftPeriod> left = LeftRunningPeriod())
            idleSeconds = std::max<long long>(idleSeconds, LClock::Now() - left->lastAlive);
    }
    LStopResult result = StopAndRecord(idleSeconds, /*askAboutLongPeriods=*/true);
    RememberSettings();
    return result;
}

LStopResult LActiveTask::StopAndRecord(long long idleSeconds, bool askAboutLongPeriods) {
    LStopResult result;
    runningStart_ = 0;
    MarkStartedOutside(false);
    if (!TaskActive()) {
        result.outcome = LStopOutcome::NotRunning;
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
        result.outcome = LStopOutcome::NoCurrentTask;
        return result;
    }
    statusText_ = InactiveStatusText(data_.ReadTask(taskId).fullName);

    const std::time_t taskStart = TaskStart();
    if (taskStart == 0) {
        result.outcome = LStopOutcome::NoStart;
        return result;
    }
    const std::time_t end = LClock::Now() - idleSeconds;
    const long long duration = static_cast<long long>(end) - taskStart;
    if (duration > 86400 && askAboutLongPeriods &&
        questioner_.Ask(kVeryLongTaskTitle, kVeryLongTaskQuestion, {"Record", "No"}) != 0) {
        result.outcome = LStopOutcome::Declined;
        return result;
    }
    if (taskStart < end) {
        result.entry = EntryStartingAt(taskStart, loginName_, taskId, duration);
        result.outcome = data_.AppendEntry(result.entry) ? LStopOutcome::Recorded : LStopOutcome::WriteFailed;
    } else {
        result.outcome = LStopOutcome::TooShort;
    }
    result.activitySeen = idleSeconds == 0;
    return result;
}

bool LActiveTask::MakeCurrentTask(const std::string& taskId, LStopResult* stopped) {
    if (taskId == CurrentTaskId()) return true;
    const LTrackedTask task = data_.ReadTask(taskId);
    if (task.closed || task.complete) return false;
    LStopResult result = StopActiveTask(0);
    if (stopped) *stopped = result;
    SetSetting(kSection, kCurrentTask, taskId);
    RememberSettings();
    return true;
}

std::optional<LStopResult> LActiveTask::ReleaseCurrentTask(const std::string& taskId) {
    if (taskId != CurrentTaskId()) return std::nullopt;
    LStopResult result = StopActiveTask(0);
    SetSetting(kSection, kCurrentTask, "");
    statusText_ = kNoTaskStatusText;
    RememberSettings();
    return result;
}

std::string LActiveTask::CurrentTask() const { return CurrentTaskId(); }

std::optional<LRunningPeriod> LActiveTask::RunningPeriod() const {
    if (!TaskActive()) return std::nullopt;
    const std::time_t taskStart = TaskStart();
    const std::string taskId = CurrentTaskId();
    if (taskStart == 0 || taskId.empty()) return std::nullopt;
    return LRunningPeriod{taskStart, activeFullName_.empty() ? data_.ReadTask(taskId).fullName : activeFullName_};
}

bool LActiveTask::GetRunningEntry(TimeSheetEntry& entry) const {
    const std::optional<LRunningPeriod> running = RunningPeriod();
    if (!running) return false;
    const std::string notes = entry.notes;
    entry = EntryStartingAt(running->start, loginName_, CurrentTaskId(),
                            static_cast<long long>(LClock::Now()) - running->start);
    entry.notes = notes;
    return true;
}

std::optional<LRunningRow> LActiveTask::RunningRow(const std::string& displayedDay,
                                                   const std::string& accountFilter) {
    if (!TaskActive() || runningStart_ <= 0) return std::nullopt;
    const std::string taskId = CurrentTaskId();
    if (taskId.empty()) return std::nullopt;
    const LTrackedTask task = data_.ReadTask(taskId);
    if (!task.exists) return std::nullopt;
    const bool everyAccount = !accountFilter.empty() && accountFilter[0] == ' ';
    if (!everyAccount && task.account != accountFilter) return std::nullopt;
    if (DateText(runningStart_) != displayedDay) return std::nullopt;
    return LRunningRow{taskId, activeFullName_, TimeOfDayText(runningStart_), task.account};
}

bool LActiveTask::IsActiveTask(const std::optional<std::string>& selectedFullName) const {
    return selectedFullName && !activeFullName_.empty() && *selectedFullName == activeFullName_;
}

std::string LActiveTask::ElapsedDisplay() const {
    return runningStart_ > 0 ? FormatDuration(static_cast<long long>(LClock::Now()) - runningStart_) : std::string();
}

LActiveTask::Snapshot LActiveTask::ReadSnapshot() {
    return {CurrentTaskId(), GetSetting(kSection, kTaskActive, ""), GetSetting(kSection, kTaskStart, "")};
}

bool LActiveTask::PollOutsideChange() {
    Snapshot now = ReadSnapshot();
    if (now == seen_) return false;
    seen_ = std::move(now);
    FollowSettings();
    return true;
}

void LActiveTask::FollowSettings() {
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
