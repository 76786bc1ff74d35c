/*
 * Builds the task activity report on top of ReportTotals. Build first fills the totals for the
 * period, then walks the task tree from the base tasks down. It adds a row for each listed task
 * whose grand time is nonzero, plus an "(unspecified)" row when a task has time of its own and
 * time below it. The totals row and summary use only the base-task sums, because each base task's
 * row already includes its subtree.
 */
#include "reports/TaskActivityReport.h"

#include <algorithm>

#include "reports/ReportText.h"

namespace {
// Caps the indent: at depth 27 the task row reaches 2 * 27 + 1 = 55 spaces, and deeper rows stay
// at 55.
constexpr int kMaxIndent = 55;

std::string Indent(int spaces) { return std::string(static_cast<std::size_t>(std::min(spaces, kMaxIndent)), ' '); }

std::string CountText(int64_t value) { return FormatText("%lld", static_cast<long long>(value)); }
}  // namespace

std::vector<ReportColumn> TaskReportColumns() {
    return {{"Task", 17, kAlignLeft, true},
            {"Notes", 17, kAlignLeft, true},
            {"Instance", 9, kAlignLeft, true},
            {"Time", 9, kAlignRight, false},
            {"Cost", 9, kAlignRight, false}};
}

TaskActivityReport::TaskActivityReport(const ReportData& data, const ReportPeriod& period)
    : Report(TaskReportColumns()), ReportTotals(data, period) {
    SetTitle("Task Activity Report");
    SetFileName(ReportFileName("Task Activity", period));
    SetSubtitle("Task activity for the period: " + FormatShortDate(period.start, data.regional.dateOrder) + " to " +
                FormatShortDate(period.end, data.regional.dateOrder));
    SetAccountLine(period.account);
    SetTaskLine(period.task);
    SetKeyColumn(0);
}

std::string TaskActivityReport::MoneyText(Money amount) const { return FormatMoney(Data().regional, amount); }

void TaskActivityReport::Build() {
    SilentProgress quiet;
    static_cast<void>(CalculateTotals(quiet));  // never cancelled
    SetSkippedFiles(Skipped());
    Sums sums;
    // The empty parent ID gives the base tasks at depth 0, and only their sums reach the totals.
    AddTaskRows("", 0, sums);

    std::string timeText = FormatDuration(sums.seconds);
    std::string moneyText = MoneyText(sums.money);
    std::size_t totals = AddRow(kRowBold, {"Totals", "", CountText(sums.instances), timeText, moneyText});
    // Rules go above the Instance, Time and Cost cells only.
    for (std::size_t column : {2, 3, 4}) SetCellRules(totals, column, kRuleAbove);

    SetSummary(0, "Total Time:", timeText);
    SetSummary(1, "Total Cost:", moneyText);
    SetSummary(2, "Active Base Tasks:", CountText(sums.activeTasks));
    // The report is empty when no base task has time in the period.
    SetEmpty(sums.activeTasks < 1);
}

bool TaskActivityReport::Listed(const TaskInfo& task, int depth) const {
    const ReportPeriod& period = Period();
    if (period.account != "All" && task.account != period.account) return false;
    // The account filter applies at every depth. The task filter tests only base tasks, so every
    // task below a chosen base task is listed.
    return depth > 0 || period.task == "All" || task.name == period.task;
}

// Rows of the tasks below parentId; the sums are those of this level only
// (the totals come from the base tasks, whose lines include their subtrees).
void TaskActivityReport::AddTaskRows(const std::string& parentId, int depth, Sums& sums) {
    for (const TaskInfo* listed : ReportChildren(Data(), parentId)) {
        const TaskInfo& task = *listed;
        if (!Listed(task, depth)) continue;
        TaskTotals own = Own(task.id);
        TaskTotals grand = Grand(task.id);
        // A task without time skips its row and also the recursion into its children.
        if (grand.seconds == 0) continue;

        std::string costText = MoneyText(MoneyOf(grand.cost));
        ++sums.activeTasks;
        sums.seconds += grand.seconds;
        // The money total adds the amounts as printed, parsed back from costText, rather than the
        // raw costs.
        sums.money += ParseMoney(Data().regional, costText);
        sums.instances += grand.instances;

        // Rows indent by depth: base tasks 1 space, their children 3, with each "(unspecified)"
        // row 2 spaces deeper than its task.
        AddRow(kRowNormal, {Indent(2 * depth + 1) + task.name, task.notes, CountText(grand.instances),
                            FormatDuration(grand.seconds), costText});
        // When own time equals grand time, nothing lies below the task and its row already shows
        // that time.
        if (own.seconds != 0 && own.seconds != grand.seconds)
            AddRow(kRowNormal, {Indent(2 * depth + 3) + task.name + " (unspecified)", task.notes,
                                CountText(own.instances), FormatDuration(own.seconds), MoneyText(MoneyOf(own.cost))});
        // Children add into a throwaway Sums, so nested tasks count neither toward the totals nor
        // toward the active base tasks.
        Sums below;
        AddTaskRows(task.id, depth + 1, below);
    }
}
