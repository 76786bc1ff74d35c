/*
 * Loads once the data a report reads, and answers lookups over its task index. The lookups cover
 * children by parent ID (the empty ID for base tasks), a task by ID (a shared default task named
 * kUntitledTask when the ID has no record), the outermost ancestor's name, and a task's rate.
 */
#include "reports/ReportData.h"

ReportData ReadReportData(const DataStore& store) {
    return {store.timeSheets, store.user, store.regional, TaskIndex::Read(store), ReadAccounts(store)};
}

std::vector<const TaskInfo*> ReportChildren(const ReportData& data, const std::string& parentId) {
    if (!parentId.empty()) return data.tasks.ChildrenOf(parentId);
    std::vector<const TaskInfo*> baseTasks;
    for (const TaskInfo& task : data.tasks.Tasks())
        if (task.parent.empty()) baseTasks.push_back(&task);
    return baseTasks;
}

const TaskInfo& FindReportTask(const ReportData& data, const std::string& id) {
    // Built once on first use and shared, so references to it stay valid for the life of the
    // process.
    static const TaskInfo missing = [] {
        TaskInfo task;
        task.name = kUntitledTask;
        task.fullName = kUntitledTask;
        return task;
    }();
    const TaskInfo* task = data.tasks.Find(id);
    return task ? *task : missing;
}

std::string BaseTaskName(const ReportData& data, const std::string& id) {
    const TaskInfo* current = &FindReportTask(data, id);
    // Each step moves to an existing parent; more steps than tasks means a circle.
    for (std::size_t steps = 0; !current->parent.empty() && steps <= data.tasks.Tasks().size(); ++steps) {
        const TaskInfo* parent = data.tasks.Find(current->parent);
        // A parent ID with no record ends the walk at the last existing task.
        if (!parent) break;
        current = parent;
    }
    return current->name;
}

Money TaskRate(const ReportData& data, const TaskInfo& task) { return EffectiveHourlyRate(task, data.accounts); }
