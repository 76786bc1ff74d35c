#include "tracking/DayRows.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "tracking/EntryTime.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"

namespace {
// The tasks a day names and the accounts their rates come from, each read
// once from its own file: a day costs its own rows, not the whole tasks folder.
class DayTasks {
public:
    explicit DayTasks(const DataStore& store) : store_(store) {}

    // The task as a walk of the tasks folder gives it; nullptr when it is gone.
    const TaskInfo* Find(const std::string& id) {
        auto [found, added] = tasks_.try_emplace(id);
        if (added) {
            Record record;
            if (ReadListedRecord(store_.tasks, id, record)) found->second = TaskInfoFromRecord(record);
        }
        return found->second ? &*found->second : nullptr;
    }

    Money RateOf(const TaskInfo& task) {
        if (task.useAccountRate && accountsRead_.insert(task.account).second) {
            Record record;
            if (ReadListedRecord(store_.accounts, task.account, record))
                accounts_.push_back({record.Name(), record.GetInt64(kFieldHourlyRate, 0)});
        }
        return EffectiveHourlyRate(task, accounts_);
    }

private:
    const DataStore& store_;
    std::unordered_map<std::string, std::optional<TaskInfo>> tasks_;
    std::unordered_set<std::string> accountsRead_;
    std::vector<AccountInfo> accounts_;  // those of accountsRead_ that exist
};
}  // namespace

std::vector<DayRow> BuildDayRows(const DataStore& store, const std::string& date, const std::string& accountFilter) {
    const bool allAccounts = accountFilter.empty() || accountFilter[0] == ' ';
    DayTasks tasks(store);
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
        row.rate = tasks.RateOf(task);
        row.cost = CostOf(entry.duration, row.rate);
        row.rateText = FormatMoney(store.regional, row.rate);
        row.costText = FormatMoney(store.regional, row.cost);
        row.entry = std::move(entry);
        rows.push_back(std::move(row));
    }
    return rows;
}

DayRow RunningDayRow(const DataStore& store, const std::string& date, const RunningRow& running) {
    DayRow row;
    row.entry.date = date;
    row.entry.user = store.user;
    row.entry.task = running.taskId;
    row.entry.start = running.start;
    row.taskFullName = running.fullName;
    row.account = running.account;
    row.end = kRunningRowEnd;
    Record task;
    row.rate = task.Open(store.tasks, running.taskId) ? EffectiveHourlyRate(store, task) : 0;
    row.rateText = FormatMoney(store.regional, row.rate);
    return row;
}
