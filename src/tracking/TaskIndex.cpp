/*
 * Builds an in-memory view of the task and account records so that tree walks and lookups cost one
 * read of each folder. TaskInfoFromRecord maps one record, filling absent fields with defaults.
 * Read gathers every record, and FromTasks indexes the vector by ID and by parent ID. Find,
 * ChildrenOf and the depth-first walks answer from those maps, returning pointers into the index's
 * own vector, so the index must outlive them. EffectiveHourlyRate combines a task with the account
 * list to pick its charge rate.
 */
#include "tracking/TaskIndex.h"

#include <functional>
#include <unordered_set>

TaskInfo TaskInfoFromRecord(const Record& task) {
    TaskInfo info;
    info.id = task.Name();
    info.name = task.GetText(kFieldName, kUntitledTask);
    info.fullName = task.GetText(kFieldFullName, kUntitledTask);
    info.parent = task.GetText(kFieldParentTask, "");
    info.account = task.GetText(kFieldAccount, "");
    info.complete = task.GetBool(kFieldComplete, false);
    info.closed = task.GetBool(kFieldClosed, false);
    info.useAccountRate = task.GetBool(kFieldUseAccountHourlyRate, true);
    info.rate = task.GetInt64(kFieldHourlyRate, 0);
    // Tells an absent HourlyRate apart from one set to 0; rate alone reads 0 in both cases.
    info.hasOwnRate = !task.GetTextAll(kFieldHourlyRate, "").empty();
    info.notes = task.GetTextAll(kFieldNotes, "");
    return info;
}

TaskIndex TaskIndex::Read(const DataStore& store) {
    std::vector<TaskInfo> tasks;
    ReadEveryRecord(store.tasks, [&](const Record& record) { tasks.push_back(TaskInfoFromRecord(record)); });
    return FromTasks(std::move(tasks));
}

TaskIndex TaskIndex::FromTasks(std::vector<TaskInfo> tasks) {
    TaskIndex index;
    index.tasks_ = std::move(tasks);
    for (std::size_t i = 0; i < index.tasks_.size(); ++i) {
        // Assignment through operator[] means a repeated ID keeps the later position, so Find
        // returns the last such task in folder order.
        index.byId_[index.tasks_[i].id] = i;
        // Keyed by parent ID even when that parent has no record, so ChildrenOf still finds such
        // orphans while Find of the parent gives nullptr.
        if (!index.tasks_[i].parent.empty()) index.children_[index.tasks_[i].parent].push_back(i);
    }
    return index;
}

const TaskInfo* TaskIndex::Find(const std::string& id) const {
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &tasks_[found->second];
}

TaskInfo* TaskIndex::FindMutable(const std::string& id) {
    auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : &tasks_[found->second];
}

std::vector<const TaskInfo*> TaskIndex::ChildrenOf(const std::string& id) const {
    std::vector<const TaskInfo*> children;
    if (auto found = children_.find(id); found != children_.end())
        for (std::size_t i : found->second) children.push_back(&tasks_[i]);
    return children;
}

namespace {
// Depth-first walk below `root`, visiting every task once even when parent
// links loop back.
void WalkBelow(const TaskIndex& index, const std::string& root, bool childrenFirst,
               std::vector<const TaskInfo*>& order) {
    // Seeding visited with root stops a loop at the root and keeps root out of order. With 1's
    // parent 2 and 2's parent 1, walking from 1 adds 2, then skips 1 as seen.
    std::unordered_set<std::string> visited{root};
    std::function<void(const std::string&)> visit = [&](const std::string& id) {
        for (const TaskInfo* child : index.ChildrenOf(id)) {
            if (!visited.insert(child->id).second) continue;
            // Pre-order here and post-order below: for A with child B, and B with child C,
            // Descendants gives B, C and SubtreeChildrenFirst gives C, B.
            if (!childrenFirst) order.push_back(child);
            visit(child->id);
            if (childrenFirst) order.push_back(child);
        }
    };
    visit(root);
}
}  // namespace

std::vector<const TaskInfo*> TaskIndex::Descendants(const std::string& id) const {
    std::vector<const TaskInfo*> order;
    WalkBelow(*this, id, false, order);
    return order;
}

std::vector<const TaskInfo*> TaskIndex::SubtreeChildrenFirst(const std::string& id) const {
    std::vector<const TaskInfo*> order;
    WalkBelow(*this, id, true, order);
    // The root comes last, and only when it has a record (C, B, A in the example above).
    if (const TaskInfo* self = Find(id)) order.push_back(self);
    return order;
}

std::vector<AccountInfo> ReadAccounts(const DataStore& store) {
    std::vector<AccountInfo> accounts;
    ReadEveryRecord(store.accounts, [&](const Record& record) {
        accounts.push_back({record.Name(), record.GetInt64(kFieldHourlyRate, 0)});
    });
    return accounts;
}

const AccountInfo* FindAccount(const std::vector<AccountInfo>& accounts, const std::string& name) {
    // Linear scan; the first account of that exact name wins.
    for (const AccountInfo& account : accounts)
        if (account.name == name) return &account;
    return nullptr;
}

Money EffectiveHourlyRate(const TaskInfo& task, const std::vector<AccountInfo>& accounts) {
    // A task not using the account rate gets its own rate, even 0. Otherwise the account's rate
    // applies, and 0 when no account of that name exists.
    if (!task.useAccountRate) return task.rate;
    const AccountInfo* account = FindAccount(accounts, task.account);
    return account ? account->rate : 0;
}
