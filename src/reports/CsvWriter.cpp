/*
 * CsvLine builds one line field by field: Separate puts a comma before every field but the first,
 * and Take hands over the finished line and resets for the next one. WriteTableCsv reuses one
 * CsvLine for the heading line and for each row.
 */
#include "reports/CsvWriter.h"

#include "reports/ExportFile.h"
#include "reports/ReportTable.h"

namespace {
constexpr int kTableCsvLockBudgetMs = 1000;
}

void CsvLine::Separate() {
    if (!first_) line_ += ',';
    first_ = false;
}

CsvLine& CsvLine::Quoted(std::string_view text) {
    Separate();
    line_ += '"';
    for (char ch : text) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '"')
            line_ += "\"\"";
        else if (byte >= 1 && byte <= 32)
            line_ += ' ';
        else
            line_ += ch;
    }
    line_ += '"';
    return *this;
}

CsvLine& CsvLine::Empty() {
    Separate();
    return *this;
}

std::string CsvLine::Take() {
    line_ += "\r\n";
    // Resetting first_ and swapping out line_ leaves the object empty and ready to build the next
    // line.
    first_ = true;
    std::string finished;
    finished.swap(line_);
    return finished;
}

bool WriteTableCsv(const ReportTable& table, const std::string& path) {
    ExportFile file;
    if (!file.Open(path, kTableCsvLockBudgetMs)) return false;
    CsvLine line;
    for (const ReportColumn& column : table.Columns()) line.Quoted(column.heading);
    file.Write(line.Take());
    for (const ReportRow& row : table.Rows()) {
        for (const ReportCell& cell : row.cells) line.Quoted(cell.text);
        file.Write(line.Take());
    }
    // A failed Open returns false with no file written; otherwise Close reports whether every byte
    // reached the disk.
    return file.Close();
}
