#pragma once

#include <string>

#include "reports/PaperSize.h"

class Report;
class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The one page drawing of a report, shared by PDF files, printing and print
// preview. Pages are laid out in units of 1/96 inch mapped onto the device's
// full page; fonts are Helvetica (Liberation Sans, metric-compatible).

// Draws every page on a device whose page size is set and whose margins are
// zero. Returns the number of pages drawn; 0 when painting could not begin.
int DrawReportPages(const Report& report, QPagedPaintDevice& device);

// Writes the report as a PDF file with the standard page of the paper
// (document title "Orvane PDF File", creator "Orvane Software").
bool RenderReportToPdf(const Report& report, const std::string& path, PaperSize paper);

enum class PdfSaveResult { Written, InUse, Failed };

// Save as PDF: refuses (InUse, nothing written) when a file exists at the path
// and another process holds a lock on it; otherwise RenderReportToPdf.
PdfSaveResult SaveReportPdf(const Report& report, const std::string& path, PaperSize paper);

// Standard page size of the paper, zero margins, full page.
void SetUpPrinter(QPrinter& printer, PaperSize paper);

// The platform's print dialog preset to the paper, then the pages. Returns
// whether the report was printed.
bool PrintReport(const Report& report, PaperSize paper, QWidget* parent);

// The print preview window, modal, showing the same pages.
void PreviewReport(const Report& report, PaperSize paper, QWidget* parent);
