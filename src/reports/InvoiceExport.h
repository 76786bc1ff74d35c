#pragma once

#include <string>
#include <vector>

#include "reports/ExportFile.h"
#include "reports/ReportTotals.h"

// Invoice export: an XML invoice request for the invoicing program, one item
// per task with own time in the period (code, hourly rate, hours, notes).
class InvoiceExport : public ReportTotals {
public:
    InvoiceExport(const ReportData& data, const ReportPeriod& period, std::string outputPath);

    // Cancelled deletes the file; Failed has shown its message.
    OperationResult Run(ProgressReporter& process);

private:
    // Head, items and tail; false when cancelled.
    bool WriteContent(ProgressReporter& process);
    // Every base task when the period's account or task is "All"; otherwise
    // the first task (at any depth) of the account with the period's task name,
    // or none when there is no such task any more.
    std::vector<const TaskInfo*> FirstLevelTasks() const;
    // false when cancelled.
    bool WriteItems(ProgressReporter& process, const std::vector<const TaskInfo*>& candidates,
                    std::vector<std::string>& ancestors);
    void WriteItem(const TaskInfo& task, int64_t ownSeconds, const std::vector<std::string>& ancestors);

    std::string outputPath_;
    ExportFile file_;
};

// "&", "<", ">" and the double quote as entities; everything else as it is.
std::string EscapeXmlText(const std::string& text);
