#pragma once

// Sending a report as a PDF attachment, by email or as a fax through an
// email-to-fax gateway. The two delivery processes render the report into a
// temporary PDF in a folder of their own in the cache folder, send it, and
// delete it whatever the result. The drawing of the PDF is plugged in as a
// Renderer class with
//     static bool RenderPdf(const Report& report, const std::string& path, PaperSize paper);
// (the report pages of the user interface; tests may use their own).

#include "reports/ReportTable.h"
#include "reports/PaperSize.h"
#include "store/OperationResult.h"

#include <ctime>
#include <string>

class ProgressReporter;

// What the email delivery process carries. The report is owned by the
// command that starts the process and outlives it.
struct ReportEmailJob {
    std::string recipients;
    std::string subject;
    std::string body;
    std::string attachmentName;  // file name without ".pdf"; empty: "Stintwise<thread number>"
    const Report* report = nullptr;
    PaperSize paper = PaperSize::A4;
};

struct ReportFaxJob {
    std::string faxNumber;
    const Report* report = nullptr;
    PaperSize paper = PaperSize::A4;
};

// "Stintwise Time Sheet <title>".
std::string ReportEmailSubject(const std::string& title);
// The comment and an empty line when there is one, then the fixed text naming
// the report.
std::string ReportEmailBody(const std::string& title, const std::string& comment);
// "SW-<account>-MM-DD-YYYY" with the local date of `now`; a "/" or "\" in the
// account name becomes "-" so that the name stays one file name.
std::string ReportAttachmentName(const std::string& account, std::time_t now);
// The job of the email command: subject, body and attachment name of the
// report (account line, today from Clock).
ReportEmailJob MakeReportEmailJob(const Report& report, PaperSize paper, const std::string& recipients,
                                  const std::string& comment);

// One delivery's PDF path: <cache>/<unique folder>/<fileName>. The folder is
// made at construction; the file (if it was written) and the folder are
// removed on destruction.
class TemporaryReportPdf {
public:
    explicit TemporaryReportPdf(const std::string& fileName);
    ~TemporaryReportPdf();
    TemporaryReportPdf(const TemporaryReportPdf&) = delete;
    TemporaryReportPdf& operator=(const TemporaryReportPdf&) = delete;

    bool Ready() const { return !folder_.empty(); }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

using RenderPdfFunction = bool (*)(const Report& report, const std::string& path, PaperSize paper);

// The bodies of the two processes; Failed with the message shown through
// the process.
OperationResult RunReportEmail(ProgressReporter& ui, const ReportEmailJob& job, RenderPdfFunction render);
OperationResult RunReportFax(ProgressReporter& ui, const ReportFaxJob& job, RenderPdfFunction render);

// The processes that LProcessDialog runs ("Sending" and "Faxing").
template <class Renderer>
class EmailReportProcess {
public:
    explicit EmailReportProcess(const ReportEmailJob& job) : job_(job) {}
    OperationResult Run(ProgressReporter& ui) { return RunReportEmail(ui, job_, &Renderer::RenderPdf); }

private:
    const ReportEmailJob& job_;
};

template <class Renderer>
class FaxReportProcess {
public:
    explicit FaxReportProcess(const ReportFaxJob& job) : job_(job) {}
    OperationResult Run(ProgressReporter& ui) { return RunReportFax(ui, job_, &Renderer::RenderPdf); }

private:
    const ReportFaxJob& job_;
};
