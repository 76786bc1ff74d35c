#pragma once

#include <string>

// Reads a PDF file back through poppler-utils (pdfinfo, pdftotext, pdftoppm).
std::string CommandOutput(const std::string& command);
// The whole pdfinfo output ("Pages:", "Page size:", "Title:", "Creator:" ...).
std::string PdfInfo(const std::string& path);
int PdfPageCount(const std::string& path);
// Text of one page (from 1) in reading layout, or of every page when page is 0.
std::string PdfText(const std::string& path, int page = 0);
// Words of one page with their boxes (pdftotext -bbox, XHTML).
std::string PdfWordBoxes(const std::string& path, int page);
// Renders one page to a PNG file (for looking at it); returns success.
bool PdfPageToPng(const std::string& pdf, int page, const std::string& pngWithoutExtension, int dpi = 60);
