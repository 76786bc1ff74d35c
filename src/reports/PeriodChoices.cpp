/*
 * Builds the account and task lists for choosing a report period from the record store, and reads
 * the stored paper size. The task list holds only base tasks of the chosen account, after "All".
 */
#include "reports/PeriodChoices.h"

#include "store/RecordStore.h"
#include "store/SettingKeys.h"
#include "tracking/TaskIndex.h"

std::vector<std::string> PeriodAccountChoices(const DataStore& store) {
    std::vector<std::string> names = {kAllChoice};
    for (const AccountInfo& account : ReadAccounts(store)) names.push_back(account.name);
    return names;
}

PeriodTaskChoices TaskChoicesForAccount(const DataStore& store, const std::string& account) {
    if (account == kAllChoice) return {{kAllChoice}, false};
    PeriodTaskChoices choices{{kAllChoice}, true};
    const TaskIndex tasks = TaskIndex::Read(store);
    for (const TaskInfo& task : tasks.Tasks())
        if (task.parent.empty() && task.account == account) choices.names.push_back(task.name);
    // A list holding only "All" means no base task matched, so it becomes "N/A" alone and
    // disabled.
    if (choices.names.size() == 1) return {{kNoTaskChoice}, false};
    return choices;
}

PaperSize StoredPaperSize(const DataStore& store) {
    Record options;
    options.Open(store.options, kOptionsRecord);
    return PaperSizeFromOption(ReadOption(options, SettingKeys::kPaperSize));
}
