/*
 * Runs poppler-utils command lines through the shell and returns their captured standard output;
 * each Pdf helper builds one command with the path in single quotes and, for one page, a range of
 * -f and -l.
 */
#include "PdfInspect.h"

#include <cstdio>
#include <cstdlib>

#include "TempHome.h"

namespace {
std::string Quoted(const std::string& path) { return "'" + path + "'"; }
}  // namespace

std::string CommandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

// 2>&1 folds error messages into the returned text, so a failing tool still gives output to
// inspect.
std::string PdfInfo(const std::string& path) { return CommandOutput("pdfinfo " + Quoted(path) + " 2>&1"); }

int PdfPageCount(const std::string& path) {
    std::string info = PdfInfo(path);
    std::size_t at = info.find("Pages:");
    // atoi skips the spaces pdfinfo puts after "Pages:"; -1 when that line is absent, as when
    // pdfinfo only prints an error.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PdfText(const std::string& path, int page) {
    std::string range = page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return CommandOutput("pdftotext -layout" + range + " " + Quoted(path) + " - 2>&1");
}

std::string PdfWordBoxes(const std::string& path, int page) {
    std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    return CommandOutput("pdftotext -bbox" + range + " " + Quoted(path) + " - 2>&1");
}

bool PdfPageToPng(const std::string& pdf, int page, const std::string& pngWithoutExtension, int dpi) {
    std::string range = " -f " + std::to_string(page) + " -l " + std::to_string(page);
    return RunCommand("pdftoppm -png -singlefile -r " + std::to_string(dpi) + range + " " + Quoted(pdf) + " " +
                      Quoted(pngWithoutExtension)) == 0;
}
