/*
 * Checks TaskActivityReport rows built from ReportFixture: which tasks are listed, unspecified
 * rows for a task's own time, totals and their rules, summaries, and indentation by depth. Rows
 * are compared as cell texts joined by "|".
 */
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "reports/TaskActivityReport.h"
#include "tracking/EntryTime.h"

namespace {
class TaskActivityReportTest : public ::testing::Test, public ReportFixture {};
}  // namespace

TEST_F(TaskActivityReportTest, TaskWithOwnTimeAndTimeBelowGetsAnUnspecifiedRow) {
    Task("1", "Design", "", "Acme", 10000, "Brand work");
    Task("2", "Mockups", "1", "Acme", 10000);
    Task("3", "Idle", "1", "Acme", 10000);
    Entry("2026-03-05", "1", "09:00:00", 3600);
    Entry("2026-03-06", "2", "09:00:00", 1800);
    TaskActivityReport report(data, PeriodOf("2026-03-01", "2026-03-31"));
    report.Build();

    // Design's row totals its own 1:00:00 plus Mockups' 0:30:00, which at 10000 per hour gives
    // $150.00. Its own hour moves to an "(unspecified)" row one level deeper, and Idle, which has
    // no time, is left out.
    EXPECT_EQ(RowTexts(report, false), (std::vector<std::string>{
                                           " Design|Brand work|2|1:30:00|$150.00",
                                           "   Design (unspecified)|Brand work|1|1:00:00|$100.00",
                                           "   Mockups||1|0:30:00|$50.00",
                                           "Totals||2|1:30:00|$150.00",
                                       }));
    // On the totals row the rule above starts at the count column; the notes cell gets none.
    const ReportRow& totals = report.Rows().back();
    EXPECT_EQ(totals.style, kRowBold);
    EXPECT_EQ(totals.cells[1].rules, 0);
    EXPECT_EQ(totals.cells[2].rules, kRuleAbove);
    EXPECT_EQ(totals.cells[4].rules, kRuleAbove);
    EXPECT_EQ(report.SummaryLabel(2), "Active Base Tasks:");
    EXPECT_EQ(report.SummaryValue(2), "1");
    EXPECT_EQ(report.SummaryValue(0), "1:30:00");
    EXPECT_EQ(report.Title(), "Task Activity Report");
    EXPECT_EQ(report.Subtitle(), "Task activity for the period: 03/01/26 to 03/31/26");
    EXPECT_FALSE(report.IsEmpty());
}

TEST_F(TaskActivityReportTest, OnlyTasksWithTimeAreListedUnderTheChosenAccountAndTask) {
    Task("1", "Website", "", "Acme", 0);
    Task("2", "Pages", "1", "Acme", 0);
    Task("3", "Quiet", "", "Acme", 0);
    Task("4", "Quiet child", "3", "Acme", 0);
    Task("5", "Audit", "", "Other", 0);
    Task("6", "Support", "", "Acme", 0);
    Entry("2026-03-05", "2", "09:00:00", 2700);
    Entry("2026-03-05", "5", "09:00:00", 600);
    Entry("2026-03-05", "6", "09:00:00", 60);
    Entry("2026-04-01", "4", "09:00:00", 60);  // outside the period

    // For Acme, Quiet is left out because its only time falls outside the period, and Audit
    // because it belongs to another account. Website shows the time of Pages below it.
    TaskActivityReport acme(data, PeriodOf("2026-03-01", "2026-03-31", "Acme"));
    acme.Build();
    EXPECT_EQ(RowTexts(acme, false),
              (std::vector<std::string>{" Website||1|0:45:00|$0.00", "   Pages||1|0:45:00|$0.00",
                                        " Support||1|0:01:00|$0.00", "Totals||2|0:46:00|$0.00"}));
    EXPECT_EQ(acme.SummaryValue(2), "2");

    TaskActivityReport single(data, PeriodOf("2026-03-01", "2026-03-31", "Acme", "Support"));
    single.Build();
    EXPECT_EQ(single.Rows().size(), 2u);
    EXPECT_EQ(single.SummaryValue(2), "1");

    // An unknown task leaves only the totals row, and the report counts as empty.
    TaskActivityReport none(data, PeriodOf("2026-03-01", "2026-03-31", "Acme", "N/A"));
    none.Build();
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(RowTexts(none, false), (std::vector<std::string>{"Totals||0|0:00:00|$0.00"}));
}

TEST_F(TaskActivityReportTest, TotalCostIsTheSumOfTheDisplayedAmounts) {
    // 3,599 money-seconds each: 0.00 per line although together they pass one cent.
    Task("1", "First", "", "Acme", 3599);
    Task("2", "Second", "", "Acme", 3599);
    Entry("2026-03-05", "1", "09:00:00", 1);
    Entry("2026-03-05", "2", "09:00:00", 1);
    TaskActivityReport report(data, PeriodOf("2026-03-01", "2026-03-31"));
    report.Build();
    // The summary and the totals cell both add up the displayed line amounts.
    EXPECT_EQ(report.SummaryValue(1), "$0.00");
    EXPECT_EQ(report.Rows().back().cells[4].text, "$0.00");
}

TEST_F(TaskActivityReportTest, IndentationStopsAtFiftyFiveSpaces) {
    std::string parent;
    for (int depth = 0; depth <= 30; ++depth) {
        std::string id = std::to_string(depth + 1);
        Task(id, "L" + std::to_string(depth), parent, "Acme", 0);
        parent = id;
    }
    Entry("2026-03-05", "27", "09:00:00", 60);  // depth 26, own time only
    Entry("2026-03-05", "31", "09:00:00", 60);  // depth 30
    TaskActivityReport report(data, PeriodOf("2026-03-01", "2026-03-31"));
    report.Build();
    // Indentation is one space plus two per level, capped at 55: depth 26 gives 53, its
    // unspecified row one level deeper gives 55, and depths 27 to 30 stay at 55. Rows 0 to 26 are
    // the tasks down to L26, because each of them has time below it.
    auto indent = [](const std::string& text) { return text.find_first_not_of(' '); };
    const auto& rows = report.Rows();
    EXPECT_EQ(indent(rows[26 + 0].cells[0].text),
              53u);  // task row of depth 26 (rows: one per level up to it)
    EXPECT_EQ(rows[27].cells[0].text, std::string(55, ' ') + "L26 (unspecified)");
    EXPECT_EQ(indent(rows[28].cells[0].text), 55u);  // depth 27
    EXPECT_EQ(rows[31].cells[0].text, std::string(55, ' ') + "L30");
}
