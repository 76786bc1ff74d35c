/*
 * Fills the report table. Rows are cut or padded to the column count and copy the key column's
 * text. Report's title, line and summary setters cut each text to 259 bytes at a UTF-8 character
 * boundary. SkippedDayFilesText lists, for the user, the files a report did not count.
 */
#include "reports/ReportTable.h"

#include <utility>

namespace {
constexpr std::size_t kMaxTextBytes = 259;

// Cuts to at most kMaxTextBytes without splitting a UTF-8 character.
std::string CutText(const std::string& text) {
    if (text.size() <= kMaxTextBytes) return text;
    std::size_t end = kMaxTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
}  // namespace

ReportTable::ReportTable(std::vector<ReportColumn> columns) : columns_(std::move(columns)) {}

std::size_t ReportTable::AddRow(int style, std::vector<std::string> texts) {
    ReportRow row;
    row.style = style;
    row.cells.resize(columns_.size());
    for (std::size_t i = 0; i < row.cells.size() && i < texts.size(); ++i) row.cells[i].text = std::move(texts[i]);
    // The key text is copied when the row is added, so SetKeyColumn must come before AddRow. A
    // negative or out-of-range key column leaves keyText empty.
    if (keyColumn_ >= 0 && static_cast<std::size_t>(keyColumn_) < row.cells.size())
        row.keyText = row.cells[keyColumn_].text;
    rows_.push_back(std::move(row));
    return rows_.size() - 1;
}

void ReportTable::SetCellRules(std::size_t row, std::size_t column, int bits) {
    // A row or column out of range is ignored.
    if (row >= rows_.size() || column >= rows_[row].cells.size()) return;
    rows_[row].cells[column].rules = bits;
}

Report::Report(std::vector<ReportColumn> columns) : ReportTable(std::move(columns)) {}

void Report::SetTitle(const std::string& text) { title_ = CutText(text); }
void Report::SetSubtitle(const std::string& text) { subtitle_ = CutText(text); }
void Report::SetAccountLine(const std::string& text) { accountLine_ = CutText(text); }
void Report::SetTaskLine(const std::string& text) { taskLine_ = CutText(text); }

void Report::SetSummary(std::size_t index, const std::string& label, const std::string& value) {
    // Indexes past the three summary pairs are ignored.
    if (index >= kSummaryPairs) return;
    summaryLabels_[index] = CutText(label);
    summaryValues_[index] = CutText(value);
}

std::string SkippedDayFilesText(const std::vector<SkippedDayFile>& files) {
    std::string text = "These files in the time sheet folder are not day files and were not counted:";
    for (const SkippedDayFile& file : files) text += "\n  " + file.name + " (" + file.reason + ")";
    return text + "\nMove their entries into the day file of their date to count them.";
}
