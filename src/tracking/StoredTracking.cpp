#include "tracking/TrackingData.h"

#include "tracking/TaskIndex.h"

LTrackedTask LDataStoreTracking::ReadTask(const std::string& taskId) {
    LTrackedTask tracked;
    LDataStoreRecord record;
    if (taskId.empty() || !record.Open(store_.tasks, taskId)) return tracked;
    const TaskInfo task = TaskInfoFromRecord(record);
    tracked.exists = true;
    tracked.account = task.account;
    tracked.fullName = task.fullName;
    tracked.closed = task.closed;
    tracked.complete = task.complete;
    return tracked;
}

bool LDataStoreTracking::AppendEntry(const TimeSheetEntry& entry) { return ::AppendEntry(store_.timeSheets, entry); }

std::vector<TimeSheetEntry> LDataStoreEntryCheck::ReadDay(const std::string& user, const std::string& date) {
    return ReadDayEntries(data_.Store().timeSheets, user, date);
}

std::string LDataStoreEntryCheck::TaskLabel(const std::string& taskId) {
    const LTrackedTask task = data_.ReadTask(taskId);
    return task.account + ">" + task.fullName;
}
