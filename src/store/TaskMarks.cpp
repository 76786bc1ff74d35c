/*
 * Carries out the subtree commands that affect the running task. Each one reads a TaskIndex of the
 * store to find the tasks below a root and releases the tracker's current task before it changes
 * or deletes their records. Marking walks the whole subtree itself, while deleting hands off to
 * DeleteTask or DeleteAccount once the release is done.
 */
#include "store/TaskMarks.h"

#include "store/TaskIndex.h"
#include "store/TaskOperations.h"

bool SetMarkOnSubtree(const DataStore& store, LActiveTask& tracker, const std::string& mark,
                      const std::string& taskId, bool value) {
    // Checked before the index is read, so a missing task gives false with nothing released or
    // written.
    if (!store.tasks.Exists(taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    std::vector<std::string> subtree = {taskId};
    for (const TaskInfo* below : index.Descendants(taskId)) subtree.push_back(below->id);
    for (const std::string& id : subtree) {
        // Called with each id of the subtree just before that task's record is changed.
        tracker.ReleaseCurrentTask(id);
        LDataStoreRecord task;
        // A task that cannot be opened is skipped; the call still returns true.
        if (!task.Open(store.tasks, id)) continue;
        task.SetText(mark, value ? "1" : "0");
        task.Commit();
    }
    return true;
}

namespace {

// Releases the current task when it is one of `roots` or lies below one.
void ReleaseCurrentTaskIn(const TaskIndex& index, LActiveTask& tracker, const std::vector<std::string>& roots) {
    // An empty id means no task is running.
    const std::string current = tracker.CurrentTask();
    if (current.empty()) return;
    for (const std::string& root : roots) {
        bool inSubtree = root == current;
        for (const TaskInfo* below : index.Descendants(root)) inSubtree |= below->id == current;
        if (inSubtree) {
            tracker.ReleaseCurrentTask(current);
            return;
        }
    }
}

}  // namespace

bool DeleteTaskFromWindow(const DataStore& store, LActiveTask& tracker, const std::string& taskId) {
    LDataStoreRecord task;
    // When the open fails, nothing is released or deleted.
    if (!task.Open(store.tasks, taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    // The index is read before the deletion, while the task's descendants are still listed.
    ReleaseCurrentTaskIn(index, tracker, {taskId});
    DeleteTask(store, task);
    return true;
}

void DeleteAccountFromWindow(const DataStore& store, LActiveTask& tracker, const std::string& name,
                             AccountTasks tasks) {
    // With any other choice the account's tasks are kept, so the running task is left alone.
    if (tasks == AccountTasks::Delete) {
        const TaskIndex index = TaskIndex::Read(store);
        std::vector<std::string> accountTasks;
        for (const TaskInfo& task : index.Tasks())
            if (task.account == name) accountTasks.push_back(task.id);
        ReleaseCurrentTaskIn(index, tracker, accountTasks);
    }
    DeleteAccount(store, name, tasks);
}
