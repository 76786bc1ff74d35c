/*
 * Implements the email and fax commands. Each one applies the email defaults and shows its prompt;
 * Cancel there returns Cancelled without any progress window. Otherwise it builds the job and runs
 * the delivery process, given ReportPdfRenderer as its PDF step, inside a progress dialog whose
 * result it returns.
 */
#include "reports/ui/ReportSending.h"

#include "delivery/EmailSender.h"
#include "delivery/ui/SendPrompts.h"
#include "reports/ui/ReportPages.h"
#include "toolkit/LProgressDialog.h"

// Gives the delivery processes the same PDF that Save as PDF writes.
bool ReportPdfRenderer::RenderPdf(const Report& report, const std::string& path, PaperSize paper) {
    return RenderReportToPdf(report, path, paper);
}

OperationResult EmailReport(LWindow* parent, const Report& report, PaperSize paper) {
    ApplyEmailDefaultsOnce();
    EmailPromptDialog prompt(parent);
    if (prompt.DoModal() != IDOK) return OperationResult::Cancelled;
    const ReportEmailJob job = MakeReportEmailJob(report, paper, prompt.Addresses(), prompt.Comment());
    EmailReportProcess<ReportPdfRenderer> process(job);
    LProcessDialog<EmailReportProcess<ReportPdfRenderer>> progress(parent, "Sending", process);
    return progress.Run();
}

OperationResult FaxReport(LWindow* parent, const Report& report, PaperSize paper) {
    ApplyEmailDefaultsOnce();
    FaxNumberDialog prompt(parent);
    if (prompt.DoModal() != IDOK) return OperationResult::Cancelled;
    const ReportFaxJob job{prompt.Number(), &report, paper};
    FaxReportProcess<ReportPdfRenderer> process(job);
    LProcessDialog<FaxReportProcess<ReportPdfRenderer>> progress(parent, "Faxing", process);
    return progress.Run();
}
