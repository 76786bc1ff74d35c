/*
 * Tests how TimeSheetReport turns a period's entries into rows. Each day that has time gets a date
 * row, one row per entry and a daily total, and a single total row ends the report. Task and Entry
 * from ReportFixture fill the shared data that the report reads. PeriodOf builds the period,
 * optionally narrowed to an account and a base task. Every test calls Build before reading Rows,
 * Subtitle or IsEmpty, and RowTexts joins each row's cells with "|", with a leading "*" on the
 * date, daily-total and total rows.
 */
#include <clocale>
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "reports/TimeSheetReport.h"
#include "tracking/EntryTime.h"

namespace {
// Fixture that mixes gtest with ReportFixture, so each test fills the fixture's data through Task
// and Entry before building a report.
class TimeSheetReportTest : public ::testing::Test, public ReportFixture {
protected:
    // Task 2 names task 1 as its parent, so its rows read "Website>Mockups". Task 3 sits under a
    // second account, which an account filter can leave out.
    void SetUp() override {
        Task("1", "Website", "", "Acme", 0);
        Task("2", "Mockups", "1", "Acme", 0);
        Task("3", "Audit", "", "Other", 0);
    }
};
}  // namespace

TEST_F(TimeSheetReportTest, DaysHaveADateRowTheirEntriesAndADailyTotal) {
    // 5400 s from 09:00:00 ends at 10:30:00 and shows as 1:30:00; with the next 900 s the day
    // totals 1:45:00.
    Entry("2026-03-05", "2", "09:00:00", 5400, "Call");
    Entry("2026-03-05", "1", "14:00:00", 900);
    // Two hours from 23:00:00 end at 01:00:00 the next morning, yet the whole entry stays on the
    // day of its file.
    Entry("2026-03-06", "1", "23:00:00", 7200);
    // No task 404 exists, so the row falls back to "Untitled Task" with an empty account. With no
    // start time both time cells stay empty, while its 600 s still count.
    Entry("2026-03-07", "404", "", 600, "Lost task");
    TimeSheetReport report(data, PeriodOf("2026-03-05", "2026-03-07"));
    report.Build();

    // The total adds up the daily totals: 1:45:00 + 2:00:00 + 0:10:00 = 3:55:00.
    EXPECT_EQ(RowTexts(report, true), (std::vector<std::string>{
                                          "*Thursday 03/05/26||||||",
                                          "|Website>Mockups|09:00:00|10:30:00|Call|Acme|1:30:00",
                                          "|Website|14:00:00|14:15:00||Acme|0:15:00",
                                          "*Daily Total (03/05/26)||||||1:45:00",
                                          "*Friday 03/06/26||||||",
                                          "|Website|23:00:00|01:00:00||Acme|2:00:00",
                                          "*Daily Total (03/06/26)||||||2:00:00",
                                          "*Saturday 03/07/26||||||",
                                          "|Untitled Task|||Lost task||0:10:00",
                                          "*Daily Total (03/07/26)||||||0:10:00",
                                          "*Total Time||||||3:55:00",
                                      }));
    // Row 3 is the first day's daily total.
    const ReportRow& daily = report.Rows()[3];
    // Only the first cell gets the double rule under it; the duration cell has just the rule
    // above.
    EXPECT_EQ(daily.cells[0].rules, kRuleAbove | kRuleDoubleUnder);
    EXPECT_EQ(daily.cells[6].rules, kRuleAbove);
    EXPECT_EQ(report.Rows().back().cells[0].rules, 10);
    // keyText carries the full task path shown in the entry's second cell.
    EXPECT_EQ(report.Rows()[1].keyText, "Website>Mockups");
    EXPECT_EQ(report.Subtitle(), "Timesheet for the period: 03/05/26 to 03/07/26");
    EXPECT_FALSE(report.IsEmpty());
}

TEST_F(TimeSheetReportTest, ZeroLengthEntriesComeBeforeTheDateRow) {
    Entry("2026-03-05", "1", "08:00:00", 0);
    Entry("2026-03-05", "1", "09:00:00", 60);
    Entry("2026-03-06", "1", "08:00:00", 0);
    TimeSheetReport report(data, PeriodOf("2026-03-05", "2026-03-06"));
    report.Build();
    // Zero-length entries are placed before the date row. The second day has only such an entry,
    // so it gets neither a date row nor a daily total, and its row stands just before the total.
    EXPECT_EQ(RowTexts(report, true), (std::vector<std::string>{
                                          "|Website|08:00:00|08:00:00||Acme|0:00:00",
                                          "*Thursday 03/05/26||||||",
                                          "|Website|09:00:00|09:01:00||Acme|0:01:00",
                                          "*Daily Total (03/05/26)||||||0:01:00",
                                          "|Website|08:00:00|08:00:00||Acme|0:00:00",
                                          "*Total Time||||||0:01:00",
                                      }));
}

TEST_F(TimeSheetReportTest, FilteredOutEntriesStillMakeTheReportNotEmpty) {
    Entry("2026-03-05", "3", "09:00:00", 600);
    // The period keeps one account only, so the other account's entry yields no rows, yet it still
    // counts as data for IsEmpty.
    TimeSheetReport other(data, PeriodOf("2026-03-05", "2026-03-05", "Acme"));
    other.Build();
    EXPECT_EQ(RowTexts(other, true), (std::vector<std::string>{"*Total Time||||||0:00:00"}));
    EXPECT_FALSE(other.IsEmpty());

    // Narrowed to task 3's own account and base task, the entry is kept.
    TimeSheetReport byBaseTask(data, PeriodOf("2026-03-05", "2026-03-05", "Other", "Audit"));
    byBaseTask.Build();
    EXPECT_EQ(byBaseTask.Rows().size(), 4u);  // date row, entry, daily total, total

    // No entries fall in these days at all, so only this report is empty.
    TimeSheetReport nothing(data, PeriodOf("2026-03-06", "2026-03-09"));
    nothing.Build();
    EXPECT_TRUE(nothing.IsEmpty());
}

TEST_F(TimeSheetReportTest, EveryDayIsVisitedOnceAcrossDaylightSavingChanges) {
    // In this zone the middle day of each group of three is a daylight-saving change day, 23 or 25
    // hours long, and each must still give exactly one date row.
    setenv("TZ", "Europe/London", 1);
    tzset();
    for (const char* date : {"2026-03-28", "2026-03-29", "2026-03-30", "2026-10-24", "2026-10-25", "2026-10-26"})
        Entry(date, "1", "12:00:00", 60);
    TimeSheetReport report(data, PeriodOf("2026-03-28", "2026-10-26"));
    report.Build();
    std::vector<std::string> dateRows;
    for (const ReportRow& row : report.Rows())
        if (row.cells[0].text.find("day ") != std::string::npos) dateRows.push_back(row.cells[0].text);
    EXPECT_EQ(dateRows, (std::vector<std::string>{"Saturday 03/28/26", "Sunday 03/29/26", "Monday 03/30/26",
                                                  "Saturday 10/24/26", "Sunday 10/25/26", "Monday 10/26/26"}));
    // Six entries of 60 s each total 0:06:00.
    EXPECT_EQ(report.Rows().back().cells[6].text, "0:06:00");
    // Back to UTC so later tests do not run under the London zone.
    setenv("TZ", "UTC", 1);
    tzset();
}

// Dates in rows follow the user's date order and the weekday the locale's language.
TEST_F(TimeSheetReportTest, RowsShowTheDayInTheUsersOrderAndLanguage) {
    Entry("2026-03-05", "1", "09:00:00", 600);
    struct Case {
        const char* locale;
        int dateOrder;
        const char* dateRow;
        const char* dailyTotal;
    };
    // dateOrder 0, 1 and 2 give month/day/year, day/month/year and year/month/day. The German
    // locale changes only the weekday name, while "Daily Total" stays in English.
    const Case cases[] = {
        {"C", 0, "Thursday 03/05/26", "Daily Total (03/05/26)"},
        {"de_DE.UTF-8", 1, "Donnerstag 05/03/26", "Daily Total (05/03/26)"},
        {"C", 2, "Thursday 26/03/05", "Daily Total (26/03/05)"},
    };
    for (const Case& c : cases) {
        // A missing locale stops the test here rather than failing later on the row texts.
        ASSERT_NE(setlocale(LC_TIME, c.locale), nullptr)
            << c.locale << ": run scripts/setup to generate the test locales";
        data.regional.dateOrder = c.dateOrder;
        TimeSheetReport report(data, PeriodOf("2026-03-05", "2026-03-05"));
        report.Build();
        // Guards the indexing of rows 0 and 2 below.
        ASSERT_GE(report.Rows().size(), 3u);
        EXPECT_EQ(report.Rows()[0].cells[0].text, c.dateRow);
        EXPECT_EQ(report.Rows()[2].cells[0].text, c.dailyTotal);
    }
    // Restores the C time locale for the tests that follow.
    setlocale(LC_TIME, "C");
}
