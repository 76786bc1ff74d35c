#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "store/DataStore.h"
#include "format/Money.h"

// One task record as read from its file, with the defaults of absent fields.
struct TaskInfo {
    std::string id;
    std::string name = kUntitledTask;      // "Name"
    std::string fullName = kUntitledTask;  // "FullName"
    std::string parent;                    // "ParentTask" (empty for a base task)
    std::string account;                   // "Account"
    bool complete = false;
    bool closed = false;
    bool useAccountRate = true;  // "UseAccountHourlyRate" (absent: 1)
    Money rate = 0;              // "HourlyRate" (absent: 0)
    bool hasOwnRate = false;     // "HourlyRate" is present
    std::string notes;           // "Notes"
};

TaskInfo TaskInfoFromRecord(const Record& task);

// Every task record, read once, in the order the folder lists its files.
// Lookups by ID and the children of a task come from memory, so that tree
// operations, reports and lists cost one read of the folder. Parent links that
// loop (1 -> 2 -> 1) are tolerated: the subtree walks visit each task once.
class TaskIndex {
public:
    static TaskIndex Read(const DataStore& store);
    // An index over tasks already read, given in folder order.
    static TaskIndex FromTasks(std::vector<TaskInfo> tasks);

    const std::vector<TaskInfo>& Tasks() const { return tasks_; }
    const TaskInfo* Find(const std::string& id) const;
    // The tasks whose parent is `id`, in folder order.
    std::vector<const TaskInfo*> ChildrenOf(const std::string& id) const;
    // The tasks below `id` (not `id` itself), children before their parent's
    // next sibling (depth first, folder order), each at most once.
    std::vector<const TaskInfo*> Descendants(const std::string& id) const;
    // Same, with every task after all of its descendants (the order tasks are deleted in).
    std::vector<const TaskInfo*> SubtreeChildrenFirst(const std::string& id) const;

    TaskInfo* FindMutable(const std::string& id);

private:
    std::vector<TaskInfo> tasks_;
    std::unordered_map<std::string, std::size_t> byId_;
    std::unordered_map<std::string, std::vector<std::size_t>> children_;
};

struct AccountInfo {
    std::string name;
    Money rate = 0;  // "HourlyRate" (absent: 0)
};

// Every account, read once, in folder order.
std::vector<AccountInfo> ReadAccounts(const DataStore& store);
// The account of that exact name; nullptr when there is none.
const AccountInfo* FindAccount(const std::vector<AccountInfo>& accounts, const std::string& name);

// The rate time on a task is charged at: its account's rate when it uses the
// account rate (0 when the account does not exist), else its own rate.
Money EffectiveHourlyRate(const TaskInfo& task, const std::vector<AccountInfo>& accounts);
