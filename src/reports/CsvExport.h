#pragma once

#include <string>
#include <vector>

#include "reports/ExportFile.h"
#include "reports/ReportTotals.h"

// Save CSV: a task summary of the period for other programs, with the
// ancestors of each task as columns, its time and cost, and a total line.
// Every base task of the period's account is covered, whatever task the
// period names.
class CsvExport : public ReportTotals {
public:
    CsvExport(const ReportData& data, const ReportPeriod& period, std::string outputPath);

    // Cancelled leaves nothing behind; Failed has shown its message.
    OperationResult Run(ProgressReporter& process);

private:
    // The header, task and total lines; false when cancelled.
    bool WriteContent(ProgressReporter& process);
    // false when cancelled.
    bool WriteTaskLines(ProgressReporter& process, const std::string& parentId, std::vector<std::string>& ancestors);

    std::string outputPath_;
    ExportFile file_;
    int64_t totalSeconds_ = 0;
    Money totalMoney_ = 0;
};

// The proposed file name of Save CSV: "Task Activity 2026-03-01 to 2026-03-31"
// (ReportFileName).
std::string DefaultCsvFileName(const ReportPeriod& period);
