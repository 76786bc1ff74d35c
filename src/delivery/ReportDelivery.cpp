/*
 * Builds the email text and attachment name for a report and runs the email and fax delivery
 * processes. Each process shows its status, stops early on a cancel, and renders the report
 * through the given function into a TemporaryReportPdf. It then hands the PDF's path to SendEmail
 * or SendFaxViaGateway. The PDF object stays alive until that call returns, so its destructor
 * removes the file and folder only after sending.
 */
#include "delivery/ReportDelivery.h"

#include "delivery/EmailSender.h"
#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/ProgressReporter.h"

#include <unistd.h>

#include <cstdio>

namespace {

const char* const kPdfFailedMessage = "The report could not be saved as a PDF file for sending.";

// The calling thread's id as decimal text, used to build the fallback PDF file names below.
std::string ThreadNumber() { return std::to_string(static_cast<long>(gettid())); }

// Renders the report into the temporary PDF; the failure is shown.
bool RenderInto(ProgressReporter& ui, const TemporaryReportPdf& pdf, const Report& report, PaperSize paper,
                RenderPdfFunction render) {
    // A folder that could not be made leaves Ready false, so render is never called with an empty
    // path; both failures show the same message.
    if (pdf.Ready() && render(report, pdf.Path(), paper)) return true;
    ui.ShowError(kPdfFailedMessage);
    return false;
}

}  // namespace

std::string ReportEmailSubject(const std::string& title) { return "Stintwise Time Sheet " + title; }

std::string ReportEmailBody(const std::string& title, const std::string& comment) {
    // Example: the comment "Thanks" puts "Thanks\r\n\r\n" before the title, while an empty comment
    // adds nothing.
    std::string body = comment.empty() ? "" : comment + "\r\n\r\n";
    return body + title +
           " is attached to this email.\r\n\r\nThis report has been generated automatically by Stintwise Time "
           "Sheet. Please contact the sender if you have any questions about it.";
}

std::string ReportAttachmentName(const std::string& account, std::time_t now) {
    std::string fileSafe = account;
    for (char& c : fileSafe)
        if (c == '/' || c == '\\') c = '-';
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    // tm_mon counts from 0 and tm_year from 1900: tm_mon 2 and tm_mday 5 give "-03-05-" followed
    // by the four-digit year.
    std::snprintf(date, sizeof date, "-%.2d-%.2d-%d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
    return "SW-" + fileSafe + date;
}

ReportEmailJob MakeReportEmailJob(const Report& report, PaperSize paper, const std::string& recipients,
                                  const std::string& comment) {
    ReportEmailJob job;
    job.recipients = recipients;
    job.subject = ReportEmailSubject(report.Title());
    job.body = ReportEmailBody(report.Title(), comment);
    job.attachmentName = ReportAttachmentName(report.AccountLine(), Clock::Now());
    // Only a pointer is kept, so the report must outlive the job and any process that runs it.
    job.report = &report;
    job.paper = paper;
    return job;
}

TemporaryReportPdf::TemporaryReportPdf(const std::string& fileName) {
    if (MakeTemporaryFolder(&folder_)) path_ = JoinPath(folder_, fileName);
}

TemporaryReportPdf::~TemporaryReportPdf() {
    // A constructor whose folder could not be made left nothing to remove; if rendering never
    // wrote the file, unlink fails and rmdir still runs.
    if (!Ready()) return;
    unlink(path_.c_str());
    rmdir(folder_.c_str());
}

OperationResult RunReportEmail(ProgressReporter& ui, const ReportEmailJob& job, RenderPdfFunction render) {
    ui.SetStatusText("Sending Email", 0);
    ui.SetStatusText(job.recipients, 1);
    if (ui.IsCancelled()) return OperationResult::Cancelled;
    const std::string name = job.attachmentName.empty() ? "Stintwise" + ThreadNumber() : job.attachmentName;
    // Declared before rendering so that every return below, including the one after SendEmail,
    // removes the file and its folder.
    TemporaryReportPdf pdf(name + ".pdf");
    if (!RenderInto(ui, pdf, *job.report, job.paper, render)) return OperationResult::Failed;
    EmailMessage message;
    message.recipients = job.recipients;
    message.subject = job.subject;
    message.body = job.body;
    message.attachments = {pdf.Path()};
    return SendEmail(ui, message);
}

OperationResult RunReportFax(ProgressReporter& ui, const ReportFaxJob& job, RenderPdfFunction render) {
    ui.SetStatusText("Printing Fax...", 0);
    ui.SetStatusText(job.faxNumber, 1);
    if (ui.IsCancelled()) return OperationResult::Cancelled;
    // Faxes always use the thread-numbered name; the job carries no attachment name.
    TemporaryReportPdf pdf("Stintwise" + ThreadNumber() + "fax.pdf");
    if (!RenderInto(ui, pdf, *job.report, job.paper, render)) return OperationResult::Failed;
    return SendFaxViaGateway(ui, job.faxNumber, pdf.Path());
}
