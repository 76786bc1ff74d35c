/*
 * Carries out the report commands. Each one asks for a period first and reads the store only after
 * it is confirmed, then either shows a report or runs an export inside a progress dialog. An
 * invoice is written to a temporary file under one dialog and handed to the invoicing program
 * under a second. The file is deleted when writing does not finish, so nothing is left behind.
 */
#include "reports/ui/ReportCommands.h"

#include <unistd.h>

#include "reports/InvoiceHandOver.h"
#include "reports/CsvExport.h"
#include "reports/InvoiceExport.h"
#include "reports/TaskActivityReport.h"
#include "reports/TimeSheetReport.h"
#include "reports/ui/ReportPeriodDialog.h"
#include "reports/ui/ReportWindow.h"
#include "reports/ui/ReportFileChooser.h"
#include "store/DataLocations.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LProgressDialog.h"

namespace {
// Starts the invoicing program on a finished invoice file; its failure is
// shown in the progress window like any other process error.
class InvoiceHandOverProcess {
public:
    explicit InvoiceHandOverProcess(std::string path) : path_(std::move(path)) {}
    // Two status lines, then Done when the program started; otherwise the message goes to the
    // progress window and the result is Failed.
    OperationResult Run(ProgressReporter& process) {
        process.SetStatusText("Starting " + std::string(kInvoicingProgram), 0);
        process.SetStatusText("Please wait...", 1);
        const InvoiceHandOverResult result = HandInvoiceToInvoicingProgram(path_);
        if (result.started) return OperationResult::Done;
        process.ShowError(result.message);
        return OperationResult::Failed;
    }

private:
    std::string path_;
};

// Report must be constructible from (ReportData, ReportPeriod).
template <class Report>
void ViewReport(LWindow* parent, const DataStore& store, const char* title) {
    ReportPeriod period;
    if (!RunReportPeriodDialog(parent, store, period, "View", title)) return;
    // data is declared before report, so it is destroyed after it; the report holds a reference to
    // it.
    const ReportData data = ReadReportData(store);
    Report report(data, period);
    ShowReport(report, store, parent);
}

void SaveCsv(LWindow* parent, const DataStore& store) {
    ReportPeriod period;
    if (!RunReportPeriodDialog(parent, store, period, "Save", kReportPeriodTitle)) return;
    std::string path;
    // Cancelling the chooser ends the command before any data is read.
    if (!ChooseReportFile(parent, kCsvExportFile, DefaultCsvFileName(period), &path)) return;
    const ReportData data = ReadReportData(store);
    CsvExport process(data, period, path);
    LProcessDialog<CsvExport> progress(parent, "Saving CSV", process);
    // Only Done shows a status message; Cancelled and Failed end silently here.
    if (progress.Run() == OperationResult::Done) ShowStatusIn(parent, "Saved " + path);
}

void CreateInvoice(LWindow* parent, const DataStore& store) {
    ReportPeriod period;
    if (!RunReportPeriodDialog(parent, store, period, "Create", kInvoicePeriodTitle)) return;
    std::string path;
    // Only the path is kept; the descriptor is closed at once because the export receives just the
    // path.
    const int fd = MakeTemporaryFile(&path);
    if (fd >= 0) close(fd);
    // A failed creation leaves the path empty, which the export refuses to open.
    const ReportData data = ReadReportData(store);
    InvoiceExport process(data, period, path);
    LProcessDialog<InvoiceExport> saving(parent, "Saving XML", process);
    if (saving.Run() != OperationResult::Done) {
        // Runs on Cancelled as well as Failed.
        if (!path.empty()) unlink(path.c_str());  // nothing is handed over: leave no file behind
        return;
    }
    InvoiceHandOverProcess handOver(path);
    LProcessDialog<InvoiceHandOverProcess> starting(parent, "Creating Invoice", handOver);
    static_cast<void>(starting.Run());  // a failure was shown in its window
}
}  // namespace

// There is no default case, so any other value does nothing.
void RunReportCommand(LWindow* parent, const DataStore& store, ReportCommand which) {
    switch (which) {
        case ReportCommand::TaskActivityReport:
            ViewReport<TaskActivityReport>(parent, store, kReportPeriodTitle);
            break;
        case ReportCommand::TimeSheetReport: ViewReport<TimeSheetReport>(parent, store, kTimeSheetPeriodTitle); break;
        case ReportCommand::SaveCsv: SaveCsv(parent, store); break;
        case ReportCommand::Invoice: CreateInvoice(parent, store); break;
    }
}
