#include "reports/ui/ReportSending.h"

#include "delivery/EmailSender.h"
#include "delivery/ui/SendPrompts.h"
#include "reports/ui/ReportPages.h"
#include "toolkit/LProgressDialog.h"

bool ReportPdfRenderer::RenderPdf(const LReportBase& report, const std::string& path, PaperSize paper) {
    return RenderReportToPdf(report, path, paper);
}

OperationResult EmailReport(LWindow* parent, const LReportBase& report, PaperSize paper) {
    ApplyEmailDefaultsOnce();
    LEmailPromptDlg prompt(parent);
    if (prompt.DoModal() != IDOK) return OperationResult::Cancelled;
    const ReportEmailJob job = MakeReportEmailJob(report, paper, prompt.Addresses(), prompt.Comment());
    LEmailPrintProcess<ReportPdfRenderer> process(job);
    LProcessDialog<LEmailPrintProcess<ReportPdfRenderer>> progress(parent, "Sending", process);
    return progress.Run();
}

OperationResult FaxReport(LWindow* parent, const LReportBase& report, PaperSize paper) {
    ApplyEmailDefaultsOnce();
    LFaxNumberDlg prompt(parent);
    if (prompt.DoModal() != IDOK) return OperationResult::Cancelled;
    const ReportFaxJob job{prompt.Number(), &report, paper};
    LFaxPrintProcess<ReportPdfRenderer> process(job);
    LProcessDialog<LFaxPrintProcess<ReportPdfRenderer>> progress(parent, "Faxing", process);
    return progress.Run();
}
