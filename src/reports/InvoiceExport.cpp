/*
 * Builds the invoice XML export. Run first computes the period totals through ReportTotals, then
 * hands WriteContent to WriteExportFile as the body. WriteContent writes the head and the
 * customer, then WriteItems walks the task tree depth first from FirstLevelTasks. A shared
 * ancestors stack holds the names above the current task, and WriteItem turns it into the item
 * code. A cancel seen between tasks makes every level of the walk return false.
 */
#include "reports/InvoiceExport.h"

#include "reports/ExportProcess.h"
#include "reports/ReportText.h"

namespace {
constexpr std::size_t kAncestorsInCode = 5;

// Exponents of zero or below give 1. For example, currencyDigits 2 gives 100, so a TaskRate of
// 4550 is written as 45.50.
double PowerOfTen(int exponent) {
    double power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}
}  // namespace

std::string EscapeXmlText(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char ch : text) {
        switch (ch) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += ch;
        }
    }
    return escaped;
}

InvoiceExport::InvoiceExport(const ReportData& data, const ReportPeriod& period, std::string outputPath)
    : ReportTotals(data, period), outputPath_(std::move(outputPath)) {}

std::vector<const TaskInfo*> InvoiceExport::FirstLevelTasks() const {
    const ReportPeriod& period = Period();
    // Either choice being "All" lists every base task, and WriteItems filters them by account
    // afterwards.
    if (period.account == "All" || period.task == "All") return ReportChildren(Data(), "");
    // Searches all tasks at any depth, so the first task matching both account and name wins, even
    // a subtask.
    for (const TaskInfo& task : Data().tasks.Tasks())
        if (task.account == period.account && task.name == period.task) return {&task};
    return {};
}

OperationResult InvoiceExport::Run(ProgressReporter& process) {
    // Any totals result other than Done is reported as Cancelled, and no file is opened.
    if (CalculateTotals(process) != OperationResult::Done) return OperationResult::Cancelled;
    return WriteExportFile(process, file_, outputPath_, "xml", [&] { return WriteContent(process); });
}

bool InvoiceExport::WriteContent(ProgressReporter& process) {
    file_.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<invoice>\r\n");
    file_.Write("\t<customer>" + EscapeXmlText(Period().account) + "</customer>\r\n\t<items>\r\n");
    std::vector<std::string> ancestors;
    if (!WriteItems(process, FirstLevelTasks(), ancestors)) return false;
    file_.Write("\t</items>\r\n</invoice>");
    return true;
}

bool InvoiceExport::WriteItems(ProgressReporter& process, const std::vector<const TaskInfo*>& candidates,
                               std::vector<std::string>& ancestors) {
    const std::string& account = Period().account;
    for (const TaskInfo* listed : candidates) {
        if (process.IsCancelled()) return false;
        const TaskInfo& task = *listed;
        // When an account is chosen, tasks of other accounts are skipped together with their
        // children.
        if (account != "All" && task.account != account) continue;
        int64_t own = Own(task.id).seconds;
        // A task with no time in itself or below it is dropped with its whole subtree.
        if (own + Subtree(task.id).seconds == 0) continue;
        // A task whose time lies only below it writes no item but still becomes an ancestor of its
        // children.
        if (own != 0) WriteItem(task, own, ancestors);
        ancestors.push_back(task.name);
        bool finished = WriteItems(process, ReportChildren(Data(), task.id), ancestors);
        // Popping before the early return keeps ancestors equal to the current path at every
        // level, also when the walk is cancelled.
        ancestors.pop_back();
        if (!finished) return false;
    }
    return true;
}

void InvoiceExport::WriteItem(const TaskInfo& task, int64_t ownSeconds, const std::vector<std::string>& ancestors) {
    std::string code;
    // Only the first five ancestors from the top go into the code. For example, task D under A, B
    // and C gets the code "A-B-C-D"; with deeper nesting, ancestors beyond the fifth are left out
    // but the task's own name always ends the code.
    for (std::size_t i = 0; i < ancestors.size() && i < kAncestorsInCode; ++i) code += ancestors[i] + "-";
    code += task.name;
    double unitValue = static_cast<double>(TaskRate(Data(), task)) / PowerOfTen(Data().regional.currencyDigits);
    // For example, 5400 seconds gives 1.5 hours, which %f writes as 1.500000.
    double hours = static_cast<double>(ownSeconds) / 3600;
    file_.Write("\t\t<item>\r\n\t\t\t<itemcode>" + EscapeXmlText(code) + "</itemcode>\r\n");
    file_.Write(FormatText("\t\t\t<itemunitvalue>%.2f</itemunitvalue>\r\n", unitValue));
    file_.Write(FormatText("\t\t\t<itemqty>%f</itemqty>\r\n", hours));
    file_.Write("\t\t\t<itemdescription>" + EscapeXmlText(task.notes) + "</itemdescription>\r\n");
    file_.Write("\t\t</item>\r\n");
}
