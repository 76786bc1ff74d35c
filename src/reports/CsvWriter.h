#pragma once

#include <string>
#include <string_view>

class ReportTable;

// One line of a CSV file for other programs: fields joined by "," and the
// line ended by CR LF. A quoted field doubles every double quote and writes
// every byte from 1 to 32 (control characters and the space) as a space;
// other bytes, UTF-8 included, are copied.
class CsvLine {
public:
    CsvLine& Quoted(std::string_view text);
    CsvLine& Empty();  // an unquoted empty field
    // The finished line with its CR LF.
    std::string Take();

private:
    void Separate();

    std::string line_;
    bool first_ = true;
};

// The report table as shown: a line of the quoted column headings, then one
// line per row with every cell quoted. The file is opened as an export file
// with a lock wait of up to 1000 ms. Returns whether the file was written.
bool WriteTableCsv(const ReportTable& table, const std::string& path);
