#pragma once

// The report window's "Email" and "Fax" commands (command numbers 1003 and
// 1005): the prompt, then a progress dialog with Cancel ("Sending" /
// "Faxing") that renders the report to a temporary PDF, sends it and deletes
// it. Failures are shown inside the progress dialog; the caller shows nothing
// further.
//
//     case 1003: EmailReport(this, report, PaperSizeFromOption(paperOption)); break;
//     case 1005: FaxReport(this, report, PaperSizeFromOption(paperOption)); break;
#include "delivery/ReportDelivery.h"

class LWindow;

// Draws the PDF with the report pages of the report printing.
struct ReportPdfRenderer {
    static bool RenderPdf(const Report& report, const std::string& path, PaperSize paper);
};

// Both return the delivery result: Cancelled at the prompt or during
// sending, Failed with the message shown.
OperationResult EmailReport(LWindow* parent, const Report& report, PaperSize paper);
OperationResult FaxReport(LWindow* parent, const Report& report, PaperSize paper);
