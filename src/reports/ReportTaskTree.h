#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "store/Money.h"

// What reports and exports need of one task record, read once per report.
// Absent fields read as the record defaults.
struct ReportTask {
    std::string id;
    std::string name = "Untitled Task";      // "Name"
    std::string parent;                      // "ParentTask"; empty for a base task
    std::string account;                     // "Account"
    std::string notes;                       // "Notes"
    std::string fullName = "Untitled Task";  // "FullName"
    Money hourlyRate = 0;                    // EffectiveHourlyRate
};

// The task records in record-store order with an index by ID and by parent,
// so a report walks the task folder once instead of once per task and level.
class ReportTaskTree {
public:
    void Add(ReportTask task);

    const std::vector<ReportTask>& Tasks() const { return tasks_; }
    // Indexes into Tasks() of the tasks whose parent is the ID, in
    // record-store order; the empty ID gives the base tasks.
    const std::vector<std::size_t>& Children(const std::string& parentId) const;
    // The task with the ID; a task with the record defaults when there is none.
    const ReportTask& Find(const std::string& id) const;
    // The name of the task's base task: the name of its outermost existing
    // ancestor. Safe against parent links that go round in a circle.
    std::string BaseTaskName(const std::string& id) const;

private:
    std::vector<ReportTask> tasks_;
    std::unordered_map<std::string, std::size_t> byId_;  // the first task of each ID
    std::unordered_map<std::string, std::vector<std::size_t>> byParent_;
    ReportTask missing_;
};
