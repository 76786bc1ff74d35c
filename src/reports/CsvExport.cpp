/*
 * Save CSV. Run first calculates the period's totals, then WriteExportFile calls WriteContent,
 * which writes five header lines, the task lines and a total line. WriteTaskLines walks the tasks
 * depth first and carries the names of the enclosing tasks in ancestors.
 */
#include "reports/CsvExport.h"

#include "reports/CsvWriter.h"
#include "reports/ExportProcess.h"
#include "tracking/EntryTime.h"

namespace {
// Each task line has five ancestor columns plus the name, six text columns in all. Example: a task
// under A and B writes "A","B",name and then three empty fields. A task deeper than five levels
// shows only its first five ancestors.
constexpr std::size_t kAncestorColumns = 5;
}

CsvExport::CsvExport(const ReportData& data, const ReportPeriod& period, std::string outputPath)
    : ReportTotals(data, period), outputPath_(std::move(outputPath)) {}

std::string DefaultCsvFileName(const ReportPeriod& period) { return ReportFileName("Task Activity", period); }

OperationResult CsvExport::Run(ProgressReporter& process) {
    // Any result other than Done ends the run as Cancelled before the file is opened.
    if (CalculateTotals(process) != OperationResult::Done) return OperationResult::Cancelled;
    return WriteExportFile(process, file_, outputPath_, "csv", [&] { return WriteContent(process); });
}

bool CsvExport::WriteContent(ProgressReporter& process) {
    const ReportPeriod& period = Period();
    CsvLine line;
    file_.Write(line.Quoted("Stintwise Time Sheet").Quoted("Task Report").Take());
    file_.Write(line.Quoted("User").Quoted(Data().user).Take());
    file_.Write(line.Quoted("Account").Quoted(period.account).Take());
    file_.Write(line.Quoted("Period Start").Quoted(DateText(period.start)).Take());
    file_.Write(line.Quoted("Period End").Quoted(DateText(period.end)).Take());

    totalSeconds_ = 0;
    totalMoney_ = 0;
    std::vector<std::string> ancestors;
    if (!WriteTaskLines(process, "", ancestors)) return false;
    line.Quoted("Total");
    for (std::size_t i = 0; i < kAncestorColumns; ++i) line.Quoted("");
    file_.Write(line.Quoted(FormatDuration(totalSeconds_)).Quoted(FormatMoney(Data().regional, totalMoney_)).Take());
    return true;
}

bool CsvExport::WriteTaskLines(ProgressReporter& process, const std::string& parentId,
                               std::vector<std::string>& ancestors) {
    const std::string& account = Period().account;
    for (const TaskInfo* listed : ReportChildren(Data(), parentId)) {
        if (process.IsCancelled()) return false;
        const TaskInfo& task = *listed;
        if (account != "All" && task.account != account) continue;
        TaskTotals grand = Grand(task.id);
        // A task with no time is skipped together with all of its subtasks, because the recursion
        // is never entered.
        if (grand.seconds == 0) continue;
        std::string costText = FormatMoney(Data().regional, MoneyOf(grand.cost));

        CsvLine line;
        std::size_t written = std::min(ancestors.size(), kAncestorColumns);
        for (std::size_t i = 0; i < written; ++i) line.Quoted(ancestors[i]);
        line.Quoted(task.name);
        for (std::size_t i = written; i < kAncestorColumns; ++i) line.Empty();
        file_.Write(line.Quoted(FormatDuration(grand.seconds)).Quoted(costText).Take());
        // Only tasks without ancestors are added, so subtasks are not counted twice.
        if (ancestors.empty()) {
            totalSeconds_ += grand.seconds;
            // Summed from the text as written, so the total adds exactly the amounts the lines
            // show.
            totalMoney_ += ParseMoney(Data().regional, costText);
        }
        ancestors.push_back(task.name);
        // A cancellation deeper down returns false through every level, after the name pushed here
        // has been popped.
        bool finished = WriteTaskLines(process, task.id, ancestors);
        ancestors.pop_back();
        if (!finished) return false;
    }
    return true;
}
