/*
 * Checks row shaping and cell rules in ReportTable, and the text limits of the Report base class.
 * It uses a three-column layout and a Report whose Build adds nothing.
 */
#include <gtest/gtest.h>

#include "reports/ReportTable.h"

namespace {
std::vector<ReportColumn> ThreeColumns() {
    return {{"Date", 12, kAlignLeft, true}, {"Task", 15, kAlignLeft, true}, {"Duration", 9, kAlignCentre, false}};
}

class FixedReport : public Report {
public:
    FixedReport() : Report(ThreeColumns()) {}
    void Build() override {}
};
}  // namespace

TEST(ReportTable, RowsHaveOneCellPerColumnAndKeepTheKeyText) {
    ReportTable table(ThreeColumns());
    table.SetKeyColumn(1);
    // Rows are fitted to the column count: the short row is padded with empty cells and the long
    // row's fourth cell is dropped. keyText copies the cell of the column set by SetKeyColumn, so
    // it is empty when that cell is empty.
    std::size_t short_row = table.AddRow(kRowBold, {"2026-03-05"});
    std::size_t long_row = table.AddRow(kRowNormal, {"", "Design>Mockups", "1:30:00", "dropped"});

    ASSERT_EQ(table.Rows().size(), 2u);
    const ReportRow& first = table.Rows()[short_row];
    EXPECT_EQ(first.style, kRowBold);
    ASSERT_EQ(first.cells.size(), 3u);
    EXPECT_EQ(first.cells[0].text, "2026-03-05");
    EXPECT_EQ(first.cells[2].text, "");
    EXPECT_EQ(first.keyText, "");

    const ReportRow& second = table.Rows()[long_row];
    ASSERT_EQ(second.cells.size(), 3u);
    EXPECT_EQ(second.cells[2].text, "1:30:00");
    EXPECT_EQ(second.keyText, "Design>Mockups");
}

TEST(ReportTable, CellRulesIgnoreColumnsPastTheLastCell) {
    ReportTable table(ThreeColumns());
    std::size_t row = table.AddRow(kRowBold, {"Total Time", "", "2:00:00"});
    table.SetCellRules(row, 0, kRuleAbove | kRuleDoubleUnder);
    table.SetCellRules(row, 2, kRuleAbove);
    // Column 3 and row 7 do not exist in this table, so those calls change nothing. The checked
    // values show kRuleAbove as 8 and kRuleAbove with kRuleDoubleUnder as 10.
    table.SetCellRules(row, 3, kRuleAbove);
    table.SetCellRules(7, 0, kRuleAbove);

    const ReportRow& rules = table.Rows()[row];
    EXPECT_EQ(rules.cells[0].rules, 10);
    EXPECT_EQ(rules.cells[1].rules, 0);
    EXPECT_EQ(rules.cells[2].rules, 8);
}

TEST(ReportBase, TextsAreCutTo259BytesWithoutSplittingACharacter) {
    FixedReport report;
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";  // 400 bytes of two-byte characters
    // Cutting at 259 bytes would end inside a two-byte character, so the account line stops at
    // 258, while single-byte text keeps all 259. Summary slot 3 is out of range and ignored, and
    // an unset slot reads as empty.
    report.SetAccountLine(accents);
    report.SetTitle(std::string(300, 'x'));
    report.SetSummary(0, "Total Time:", "1:00:00");
    report.SetSummary(3, "ignored", "ignored");

    EXPECT_EQ(report.AccountLine().size(), 258u);
    EXPECT_EQ(report.AccountLine(), accents.substr(0, 258));
    EXPECT_EQ(report.Title().size(), 259u);
    EXPECT_EQ(report.SummaryLabel(0), "Total Time:");
    EXPECT_EQ(report.SummaryValue(0), "1:00:00");
    EXPECT_EQ(report.SummaryLabel(2), "");
    EXPECT_FALSE(report.IsEmpty());
}
