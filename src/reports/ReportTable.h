#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

// A report as the program shows, prints, exports and sends it: a table of text
// cells with row styles, plus the texts around it. The two reports fill it in
// Build(); everything downstream (window, pages, PDF, CSV) only reads it.

enum ReportAlignment { kAlignLeft = 1, kAlignCentre = 2, kAlignRight = 4 };
enum ReportRowStyle { kRowNormal = 1, kRowBold = 9 };
// Rule bits of a cell.
enum ReportCellRule { kRuleUnder = 1, kRuleDoubleUnder = 2, kRuleAbove = 8 };

struct ReportColumn {
    std::string heading;
    int width = 0;  // in widths of the digit "0" of the table font
    int alignment = kAlignLeft;
    bool stretches = false;  // takes a share of the spare page width
};

struct ReportCell {
    std::string text;
    int rules = 0;
};

struct ReportRow {
    int style = kRowNormal;
    std::vector<ReportCell> cells;  // one per column, in column order
    std::string keyText;            // the text of the key column's cell
};

class ReportTable {
public:
    // Pages lay out at most this many columns.
    static constexpr std::size_t kMaxLaidOutColumns = 32;

    explicit ReportTable(std::vector<ReportColumn> columns);

    // Appends a row with one cell per column: missing texts are empty, texts
    // beyond the last column are dropped. Returns the row's index.
    std::size_t AddRow(int style, std::vector<std::string> texts);
    // Sets a cell's rule bits; a column past the last cell does nothing.
    void SetCellRules(std::size_t row, std::size_t column, int bits);

    void SetKeyColumn(int column) { keyColumn_ = column; }
    int KeyColumn() const { return keyColumn_; }

    const std::vector<ReportColumn>& Columns() const { return columns_; }
    const std::vector<ReportRow>& Rows() const { return rows_; }

private:
    std::vector<ReportColumn> columns_;
    std::vector<ReportRow> rows_;
    int keyColumn_ = -1;
};

// A report: the table and its texts. Every text is at most 259 bytes (longer
// text is cut at a character boundary).
// A file of the time sheet folder that a report did not count, and why.
struct SkippedDayFile {
    std::string name;
    std::string reason;
    bool operator==(const SkippedDayFile&) const = default;
};

// What the report window and `stint report` say about skipped files: which
// and why, so that the user can merge them into their day files.
std::string SkippedDayFilesText(const std::vector<SkippedDayFile>& files);

class Report : public ReportTable {
public:
    static constexpr std::size_t kSummaryPairs = 3;

    explicit Report(std::vector<ReportColumn> columns);
    virtual ~Report() = default;

    // Fills the table, the summary and the empty flag.
    virtual void Build() = 0;

    void SetTitle(const std::string& text);
    void SetSubtitle(const std::string& text);
    void SetAccountLine(const std::string& text);
    void SetTaskLine(const std::string& text);
    void SetSummary(std::size_t index, const std::string& label, const std::string& value);
    // The name proposed when the report is saved to a file (no extension).
    void SetFileName(const std::string& name) { fileName_ = name; }
    const std::string& FileName() const { return fileName_; }
    void SetEmpty(bool empty) { empty_ = empty; }

    const std::string& Title() const { return title_; }
    const std::string& Subtitle() const { return subtitle_; }
    const std::string& AccountLine() const { return accountLine_; }
    const std::string& TaskLine() const { return taskLine_; }
    const std::string& SummaryLabel(std::size_t index) const { return summaryLabels_.at(index); }
    const std::string& SummaryValue(std::size_t index) const { return summaryValues_.at(index); }
    bool IsEmpty() const { return empty_; }
    // Files of the time sheet folder that Build did not count.
    const std::vector<SkippedDayFile>& SkippedFiles() const { return skippedFiles_; }

protected:
    void SetSkippedFiles(std::vector<SkippedDayFile> files) { skippedFiles_ = std::move(files); }

private:
    std::vector<SkippedDayFile> skippedFiles_;
    std::string title_;
    std::string subtitle_;
    std::string accountLine_;
    std::string taskLine_;
    std::string fileName_;
    std::array<std::string, kSummaryPairs> summaryLabels_;
    std::array<std::string, kSummaryPairs> summaryValues_;
    bool empty_ = false;
};
