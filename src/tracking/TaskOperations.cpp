/*
 * Keeps derived task fields consistent across the task tree: full names, the account and rate
 * carried down to sub tasks, the account name after a rename, and the time sheet entries of
 * deleted tasks. Each public operation reads a TaskIndex once and then changes task records
 * through ChangeRecord, which reopens each record from disk so fields written by another process
 * in between survive. Deletion builds a children-first list of IDs, then DeleteTasks gathers every
 * user's matching entries in one pass over the day files before removing records and entries task
 * by task.
 */
#include "tracking/TaskOperations.h"

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "store/SettingKeys.h"
#include "tracking/TaskIndex.h"

namespace {
// Every full name is cut to this many bytes. For example, a 255-byte parent full name plus ">"
// plus "Design" makes 262 bytes, which is cut to 259, so only "Des" of the name is kept.
constexpr std::size_t kMaxFullNameBytes = 259;

// Applies `change` to each task's record in turn (opened fresh, so fields
// that another process changed meanwhile are kept) and saves it.
// Returns 0, or the error of a save that failed (a task gone meanwhile needs none).
template <typename Change>
int ChangeRecord(const DataStore& store, const std::string& id, Change change) {
    Record record;
    if (!record.Open(store.tasks, id)) return 0;
    change(record);
    record.Commit();
    return record.SaveError();
}

// Reads a fresh settings snapshot on each call, so it sees the settings as they are now. Both
// conditions are needed because CurrentTask keeps its ID after the task stops.
bool IsRunningTask(const std::string& id) {
    const SettingsSnapshot settings;
    return ReadSetting(settings, SettingKeys::kTaskActive) && ReadSetting(settings, SettingKeys::kCurrentTask) == id;
}

// Deletes the given tasks (each after its descendants) and every user's
// entries on them. The day files are read once; the changes reach the disk in
// the order of deleting task by task: record file, then that task's entries.
bool DeleteTasks(const DataStore& store, const std::vector<std::string>& order) {
    // One walk over all users' day files collects the entries of every doomed task, rather than
    // one walk per task.
    std::unordered_map<std::string, std::vector<TimeSheetEntry>> entriesByTask =
        EntriesOnTasks(store.timeSheets, std::unordered_set<std::string>(order.begin(), order.end()));

    bool wasActive = false;
    for (const std::string& id : order) {
        // IsRunningTask is placed first so it is evaluated for every ID, and the flag stays true
        // once any deleted task was running.
        wasActive = IsRunningTask(id) || wasActive;
        store.tasks.Delete(id);
        // operator[] yields an empty list for a task with no entries, so such a task only loses
        // its record file.
        for (const TimeSheetEntry& entry : entriesByTask[id]) DeleteEntry(store.timeSheets, entry);
    }
    return wasActive;
}
}  // namespace

std::unordered_map<std::string, std::vector<TimeSheetEntry>> EntriesOnTasks(
    const TimeSheetFolders& folders, const std::unordered_set<std::string>& taskIds) {
    std::unordered_map<std::string, std::vector<TimeSheetEntry>> entriesByTask;
    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable time sheet root yields an
    // empty map.
    for (const auto& folder : std::filesystem::directory_iterator(folders.root, error)) {
        const std::string user = folder.path().filename().string();
        // Names starting with '.' and plain files are skipped; only each user's folder is walked.
        if (user.empty() || user[0] == '.' || !folder.is_directory(error)) continue;
        TimeSheetWalk days(folders, user);
        for (std::string day; days.NextDay(day);)
            for (TimeSheetEntry& entry : ReadDayEntries(folders, user, day))
                if (taskIds.count(entry.task)) entriesByTask[entry.task].push_back(std::move(entry));
    }
    return entriesByTask;
}

std::string FullNameUnder(const std::string& parentFullName, const std::string& name) {
    // For example, "Web" and "Design" give "Web>Design".
    return (parentFullName + ">" + name).substr(0, kMaxFullNameBytes);
}

void UpdateTaskFullName(const DataStore& store, Record& task) {
    const std::string name = task.GetText(kFieldName, kUntitledTask);
    const std::string parent = task.GetText(kFieldParentTask, "");
    // A base task's full name is its own name, cut to the same byte limit.
    std::string fullName = name.substr(0, kMaxFullNameBytes);
    if (!parent.empty()) {
        Record parentRecord;
        parentRecord.Open(store.tasks, parent);
        // Uses the parent's stored full name, or kUntitledTask when that field is absent.
        fullName = FullNameUnder(parentRecord.GetText(kFieldFullName, kUntitledTask), name);
    }
    task.SetText(kFieldFullName, fullName);
    // The commit comes before TaskIndex::Read, so the index finds this task by its saved ID.
    task.Commit();

    TaskIndex index = TaskIndex::Read(store);
    if (TaskInfo* self = index.FindMutable(task.Name())) self->fullName = fullName;
    // Each descendant's new full name is built from its parent's full name in the in-memory index,
    // which has already been updated for this task or an earlier descendant. The index is
    // therefore changed as well as the record files.
    for (const TaskInfo* below : index.Descendants(task.Name())) {
        const std::string belowFullName = FullNameUnder(index.Find(below->parent)->fullName, below->name);
        index.FindMutable(below->id)->fullName = belowFullName;
        ChangeRecord(store, below->id, [&](Record& record) { record.SetText(kFieldFullName, belowFullName); });
    }
}

void SetTaskName(const DataStore& store, Record& task, const std::string& name) {
    // An unchanged name returns without saving and without rewriting the subtree's full names.
    if (task.GetText(kFieldName, kUntitledTask) == name) return;
    task.SetText(kFieldName, name);
    UpdateTaskFullName(store, task);
}

void SetTaskParent(const DataStore& store, Record& task, const std::string& parentId) {
    task.SetText(kFieldParentTask, parentId);
    UpdateTaskFullName(store, task);
}

void CarryAccountDown(const DataStore& store, Record& task) {
    const std::string account = task.GetText(kFieldAccount, "");
    // A task without a rate of its own is charged 0 at its own rate; its sub
    // tasks get that 0 (a negative "none" marker would charge negative costs).
    const std::string rate = std::to_string(task.GetInt64(kFieldHourlyRate, 0));
    // The flag is read with a default of true, so a task that lacks the field passes "1" down.
    const std::string useAccountRate = task.GetBool(kFieldUseAccountHourlyRate, true) ? "1" : "0";
    // Committing before the index is read means the index lists this task's descendants as they
    // are saved.
    task.Commit();
    TaskIndex index = TaskIndex::Read(store);
    for (const TaskInfo* below : index.Descendants(task.Name())) {
        ChangeRecord(store, below->id, [&](Record& record) {
            // The account is written only when it differs, while the rate and the flag are always
            // rewritten.
            if (record.GetText(kFieldAccount, "") != account) record.SetText(kFieldAccount, account);
            record.SetText(kFieldHourlyRate, rate);
            record.SetText(kFieldUseAccountHourlyRate, useAccountRate);
        });
    }
}

int RetargetTasks(const DataStore& store, const std::string& oldName, const std::string& newName) {
    TaskIndex index = TaskIndex::Read(store);
    int firstError = 0;
    for (const TaskInfo& task : index.Tasks()) {
        if (task.account != oldName) continue;
        // The index only chooses candidates; the reopened record is checked again, so a task whose
        // account another process changed meanwhile is left alone.
        const int error = ChangeRecord(store, task.id, [&](Record& record) {
            if (record.GetText(kFieldAccount, "") == oldName) record.SetText(kFieldAccount, newName);
        });
        // Only the first nonzero error is kept, and later tasks are still retargeted.
        if (firstError == 0) firstError = error;
    }
    return firstError;
}

int RenameAccount(const DataStore& store, Record& account, const std::string& newName) {
    if (newName == account.Name()) return 0;
    // Tasks are retargeted while account.Name() still returns the old name, which is why this
    // comes before SetName.
    const int error = RetargetTasks(store, account.Name(), newName);
    account.SetName(newName);
    return error;
}

bool DeleteTask(const DataStore& store, Record& task) {
    // Saving first gives a never-saved task its ID. An empty ID after the save means there is
    // nothing to delete.
    task.Commit();
    const std::string id = task.Name();
    task.Reset();
    if (id.empty()) return false;
    std::vector<std::string> order;
    const TaskIndex index = TaskIndex::Read(store);
    // SubtreeChildrenFirst lists the descendants before the task, so each task is deleted after
    // the tasks below it.
    for (const TaskInfo* doomed : index.SubtreeChildrenFirst(id)) order.push_back(doomed->id);
    // A task whose file is already gone still loses its entries.
    if (order.empty() || order.back() != id) order.push_back(id);
    return DeleteTasks(store, order);
}

bool DeleteAccountTasks(const DataStore& store, const Record& account) {
    TaskIndex index = TaskIndex::Read(store);
    std::vector<std::string> order;
    std::unordered_set<std::string> taken;
    for (const TaskInfo& task : index.Tasks()) {
        // The taken set stops a subtree from being queued twice. If account task A has a sub task
        // B of the same account, visiting A queues B and then A, and B is skipped when its turn
        // comes. If B comes first, A's walk adds only A. Sub tasks of other accounts under such a
        // task are deleted too.
        if (task.account != account.Name() || taken.count(task.id)) continue;
        for (const TaskInfo* doomed : index.SubtreeChildrenFirst(task.id))
            if (taken.insert(doomed->id).second) order.push_back(doomed->id);
    }
    return DeleteTasks(store, order);
}

Money EffectiveHourlyRate(const DataStore& store, const Record& task) {
    // With UseAccountHourlyRate off, the task's own rate applies (0 when the field is absent).
    if (!task.GetBool(kFieldUseAccountHourlyRate, true)) return task.GetInt64(kFieldHourlyRate, 0);
    Record account;
    account.Open(store.accounts, task.GetText(kFieldAccount, ""));
    // Otherwise the rate is the HourlyRate of the account named in the task's Account field,
    // defaulting to 0.
    return account.GetInt64(kFieldHourlyRate, 0);
}
