#include "store/TaskMarks.h"

#include "store/TaskIndex.h"
#include "store/TaskOperations.h"

bool SetMarkOnSubtree(const DataStore& store, LActiveTask& tracker, const std::string& mark,
                      const std::string& taskId, bool value) {
    if (!store.tasks.Exists(taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    std::vector<std::string> subtree = {taskId};
    for (const TaskInfo* below : index.Descendants(taskId)) subtree.push_back(below->id);
    for (const std::string& id : subtree) {
        tracker.ReleaseCurrentTask(id);
        LDataStoreRecord task;
        if (!task.Open(store.tasks, id)) continue;
        task.SetText(mark, value ? "1" : "0");
        task.Commit();
    }
    return true;
}

bool DeleteTaskFromWindow(const DataStore& store, LActiveTask& tracker, const std::string& taskId) {
    LDataStoreRecord task;
    if (!task.Open(store.tasks, taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    tracker.ReleaseCurrentTask(taskId);
    for (const TaskInfo* below : index.Descendants(taskId)) tracker.ReleaseCurrentTask(below->id);
    DeleteTask(store, task);
    return true;
}
