#pragma once

#include "reports/ReportTotals.h"
#include "reports/ReportTable.h"

// Task, Notes, Instance, Time, Cost.
std::vector<ReportColumn> TaskReportColumns();

// The task activity report: one row per task with time in the period,
// indented by depth under its base task, with notes, entries, time and cost;
// an "(unspecified)" row for a task's own time when it also has time below
// it; a totals row and the summary.
class TaskActivityReport : public Report, public ReportTotals {
public:
    TaskActivityReport(const ReportData& data, const ReportPeriod& period);

    void Build() override;

private:
    struct Sums {
        int64_t seconds = 0;
        Money money = 0;
        int64_t instances = 0;
        int activeTasks = 0;
    };
    void AddTaskRows(const std::string& parentId, int depth, Sums& sums);
    bool Listed(const TaskInfo& task, int depth) const;
    std::string MoneyText(Money amount) const;
};
