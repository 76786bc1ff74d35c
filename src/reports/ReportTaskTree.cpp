/*
 * Stores tasks in the order they are added, and indexes each one by ID and under its parent ID as
 * it arrives, so Find, BaseTaskName and Children look tasks up instead of scanning.
 */
#include "reports/ReportTaskTree.h"

void ReportTaskTree::Add(ReportTask task) {
    std::size_t index = tasks_.size();
    // emplace keeps an ID's first position. A later task with the same ID is still stored and
    // listed under its parent, but Find never returns it.
    byId_.emplace(task.id, index);
    byParent_[task.parent].push_back(index);
    tasks_.push_back(std::move(task));
}

const std::vector<std::size_t>& ReportTaskTree::Children(const std::string& parentId) const {
    // A static empty vector gives an unknown parent a reference that stays valid after the call
    // returns.
    static const std::vector<std::size_t> none;
    auto found = byParent_.find(parentId);
    return found == byParent_.end() ? none : found->second;
}

const ReportTask& ReportTaskTree::Find(const std::string& id) const {
    auto found = byId_.find(id);
    return found == byId_.end() ? missing_ : tasks_[found->second];
}

std::string ReportTaskTree::BaseTaskName(const std::string& id) const {
    const ReportTask* current = &Find(id);
    std::string name = current->name;
    // Each step moves to an existing parent; more steps than tasks means a circle.
    for (std::size_t steps = 0; !current->parent.empty() && steps <= tasks_.size(); ++steps) {
        auto parent = byId_.find(current->parent);
        if (parent == byId_.end()) break;
        current = &tasks_[parent->second];
        name = current->name;
    }
    return name;
}
