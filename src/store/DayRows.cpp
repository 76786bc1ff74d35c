/*
 * Builds the rows of one day's view. Each stored entry of the user on that date is joined with its
 * task's full name and account, end time, hourly rate and cost, with money formatted by the
 * regional settings. A running row gets its task, start and rate but no duration or cost.
 */
#include "store/DayRows.h"

#include "store/EntryTime.h"
#include "store/TaskIndex.h"
#include "store/TaskOperations.h"

std::vector<DayRow> BuildDayRows(const DataStore& store, const std::string& date, const std::string& accountFilter) {
    // An empty filter, or one whose first character is a blank, means every account; otherwise
    // only entries whose task account equals the filter exactly are kept.
    const bool allAccounts = accountFilter.empty() || accountFilter[0] == ' ';
    const TaskIndex tasks = TaskIndex::Read(store);
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    const TaskInfo missingTask;  // a task that is gone reads as its defaults
    std::vector<DayRow> rows;
    for (TimeSheetEntry& entry : ReadDayEntries(store.timeSheets, store.user, date)) {
        const TaskInfo* found = tasks.Find(entry.task);
        const TaskInfo& task = found ? *found : missingTask;
        if (!allAccounts && task.account != accountFilter) continue;
        DayRow row;
        row.taskFullName = task.fullName;
        row.account = task.account;
        row.end = EntryEndText(date, entry.start, entry.duration);
        row.durationText = FormatDuration(entry.duration);
        row.rate = EffectiveHourlyRate(task, accounts);
        row.cost = CostOf(entry.duration, row.rate);
        row.rateText = FormatMoney(store.regional, row.rate);
        row.costText = FormatMoney(store.regional, row.cost);
        // The entry is moved out last, after every field above has read from it.
        row.entry = std::move(entry);
        rows.push_back(std::move(row));
    }
    return rows;
}

DayRow RunningDayRow(const DataStore& store, const std::string& date, const LRunningRow& running) {
    DayRow row;
    row.entry.date = date;
    row.entry.user = store.user;
    row.entry.task = running.taskId;
    row.entry.start = running.start;
    row.taskFullName = running.fullName;
    row.account = running.account;
    row.end = kRunningRowEnd;
    LDataStoreRecord task;
    // A task record that cannot be opened gives a rate of 0.
    row.rate = task.Open(store.tasks, running.taskId) ? EffectiveHourlyRate(store, task) : 0;
    row.rateText = FormatMoney(store.regional, row.rate);
    return row;
}
