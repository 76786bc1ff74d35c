/*
 * Adapts a DataStore to the tracker's TrackingSource and the entry checks' EntryCheckSource. Task
 * records become TrackedTask values, entries are appended to the time sheet folder, and day reads
 * and task labels come from the same store.
 */
#include "tracking/StoredTracking.h"

#include "tracking/TaskIndex.h"

TrackedTask StoredTracking::ReadTask(const std::string& taskId) {
    TrackedTask tracked;
    Record record;
    // An empty ID, or a record that does not open, returns the defaults: exists false and fullName
    // "Untitled Task".
    if (taskId.empty() || !record.Open(store_.tasks, taskId)) return tracked;
    const TaskInfo task = TaskInfoFromRecord(record);
    tracked.exists = true;
    tracked.account = task.account;
    tracked.fullName = task.fullName;
    tracked.closed = task.closed;
    tracked.complete = task.complete;
    return tracked;
}

bool StoredTracking::AppendEntry(const TimeSheetEntry& entry) { return ::AppendEntry(store_.timeSheets, entry); }

std::vector<TimeSheetEntry> StoredEntryCheck::ReadDay(const std::string& user, const std::string& date) {
    return ReadDayEntries(data_.Store().timeSheets, user, date);
}

std::string StoredEntryCheck::TaskLabel(const std::string& taskId) {
    const TrackedTask task = data_.ReadTask(taskId);
    // For example "Sales>Report"; a missing task gives ">Untitled Task".
    return task.account + ">" + task.fullName;
}
