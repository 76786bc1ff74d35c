#pragma once

#include <string>
#include <vector>

#include "tracking/RunningTask.h"
#include "store/DataStore.h"
#include "format/Money.h"
#include "store/TimeSheetEntry.h"

// One row of a day's time sheet as the day list shows it.
struct DayRow {
    TimeSheetEntry entry;
    std::string taskFullName;  // "Untitled Task" when the task is gone
    std::string account;       // the task's account (empty when the task is gone)
    std::string end;           // (start + duration) mod 86400; empty for a bare duration
    std::string durationText;  // FormatDuration
    Money rate = 0;            // the task's effective hourly rate
    Money cost = 0;            // rate x duration / 3600, truncated toward zero
    std::string rateText;      // FormatMoney
    std::string costText;      // FormatMoney
};

// The entries of the store's user on the date, in file order, that pass the
// account filter: a filter beginning with a space (the "--- All Accounts ---"
// item) or empty passes every entry, any other text only entries of tasks of
// exactly that account.
std::vector<DayRow> BuildDayRows(const DataStore& store, const std::string& date, const std::string& accountFilter);

// The row of the running period (RunningTask::RunningRow) as the day list
// shows it: Task, Start and Account of the running row, End kRunningRowEnd,
// Rate the task's effective rate; Duration, Notes and Cost empty (entry.duration 0).
DayRow RunningDayRow(const DataStore& store, const std::string& date, const RunningRow& running);
