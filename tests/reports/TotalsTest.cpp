/*
 * Tests ReportTotals, which reads the day files of the shared data and adds up, per task, the
 * seconds, the number of entries and the cost that fall in a period. Each test fills the data
 * through ReportFixture's Task and Entry and runs CalculateTotals through the Totals helper. It
 * then asks for a task's Own, Subtree or Grand totals. The cases cover which day an entry counts
 * for, how day-file names are read or skipped, costs kept as money-seconds, sums over sub tasks,
 * parent links in a circle and cancelling between files.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "ReportFixture.h"
#include "reports/ReportTotals.h"
#include "tracking/EntryTime.h"
#include "support/RecordingProcess.h"

namespace {
class TotalsTest : public ::testing::Test, public ReportFixture {
protected:
    // Runs the calculation with a RecordingProcess and expects it to finish as Done with the
    // progress depth back at zero. It returns the totals by value for the queries that follow.
    ReportTotals Totals(const ReportPeriod& period) {
        ReportTotals totals(data, period);
        RecordingProcess process;
        EXPECT_EQ(totals.CalculateTotals(process), OperationResult::Done);
        EXPECT_EQ(process.progressDepth, 0);
        return totals;
    }
};
}  // namespace

TEST_F(TotalsTest, EntriesCountWhollyForTheDayOfTheirFile) {
    Task("1", "Design", "", "Acme", 10000);
    // This entry runs past midnight into the next day, yet all 7200 s belong to the day of its
    // file.
    Entry("2026-03-05", "1", "23:30:00", 7200);
    Entry("2026-03-06", "1", "09:00:00", 600);
    Entry("2026-03-08", "1", "09:00:00", 60);

    TaskTotals oneDay = Totals(PeriodOf("2026-03-05", "2026-03-05")).Own("1");
    EXPECT_EQ(oneDay.seconds, 7200);
    // instances counts entries, not days or tasks.
    EXPECT_EQ(oneDay.instances, 1);

    TaskTotals twoDays = Totals(PeriodOf("2026-03-05", "2026-03-06")).Own("1");
    // 7200 + 600 = 7800 over two entries; the entry two days later is outside the period.
    EXPECT_EQ(twoDays.seconds, 7800);
    EXPECT_EQ(twoDays.instances, 2);

    // A default ReportPeriod has no bounds, so all three entries give 7860 s.
    ReportPeriod unbounded;
    EXPECT_EQ(Totals(unbounded).Own("1").seconds, 7860);
    ReportPeriod fromTheSixth;
    // With only a start set, the first day drops out: 600 + 60 = 660.
    fromTheSixth.start = EntryStartTime("2026-03-06", "00:00:00");
    EXPECT_EQ(Totals(fromTheSixth).Own("1").seconds, 660);
}

// Day files named by a plain date are compared with the period as text; any
// other name is read leniently as a date, as entry dates are.
TEST_F(TotalsTest, DayFileNamesThatAreNotPlainDatesAreReadLeniently) {
    Task("1", "Design", "", "Acme", 0);
    // The durations are distinct powers of two, so each sum shows exactly which files counted.
    const struct {
        std::string fileDate;
        int seconds;
    } files[] = {
        {"2026-03-04", 1},   // the day before the period
        {"2026-03-05", 2},   // its first day
        {"2026-3-6", 4},     // short numbers: 6 March
        {"2026-02-30", 8},   // no such day: 2 March, before the period
        {"2026-03-32", 16},  // 1 April, after it
        {"2026-03-07", 32},  // its last day
        {"2026-03-08", 64},  // the day after
    };
    for (const auto& file : files) Entry(file.fileDate, "1", "09:00:00", file.seconds);
    // Only the period's first day, the short-number day and its last day count: 2 + 4 + 32 = 38.
    EXPECT_EQ(Totals(PeriodOf("2026-03-05", "2026-03-07")).Own("1").seconds, 2 + 4 + 32);
    // The wider period takes in the overflowing dates as well, so every file counts, for 127 in
    // all.
    EXPECT_EQ(Totals(PeriodOf("2026-03-02", "2026-04-01")).Own("1").seconds, 1 + 2 + 4 + 8 + 16 + 32 + 64);
}

// A copy that a file-syncing program leaves beside a day file holds the
// same entries again: counting it would bill that day twice.
TEST_F(TotalsTest, FilesWhoseNameIsMoreThanADateAreSkippedAndNamed) {
    Task("1", "Design", "", "Acme", 0);
    Entry("2024-03-07", "1", "09:00:00", 1);
    // Short numbers still read as a plain day file and count, so the total is 1 + 2.
    Entry("2024-3-8", "1", "09:00:00", 2);
    Entry("2024-03-07.sync-conflict-20240308-101010-ABCDEFG", "1", "09:00:00", 4);
    Entry("2024-03-07 (conflicted copy)", "1", "09:00:00", 8);
    Entry("notes", "1", "09:00:00", 16);
    ReportTotals totals = Totals(PeriodOf("2024-03-01", "2024-03-31"));
    EXPECT_EQ(totals.Own("1").seconds, 1 + 2);

    // Each skipped file carries its name with the ".csv" ending and a reason: either a date
    // followed by more text, or no date at all.
    std::vector<SkippedDayFile> skipped = totals.Skipped();
    // Sorted by name, so the comparison does not depend on the order that Skipped returns.
    std::sort(skipped.begin(), skipped.end(), [](auto& a, auto& b) { return a.name < b.name; });
    const std::string copy = "more follows the date: a copy left by a file-syncing program?";
    EXPECT_EQ(skipped, (std::vector<SkippedDayFile>{{"2024-03-07 (conflicted copy).csv", copy},
                                                    {"2024-03-07.sync-conflict-20240308-101010-ABCDEFG.csv", copy},
                                                    {"notes.csv", "its name is not a date"}}));
    // SkippedDayFilesText puts a heading line first, then one indented "name (reason)" line per
    // file, then a closing hint.
    EXPECT_EQ(SkippedDayFilesText({skipped[2]}),
              "These files in the time sheet folder are not day files and were not counted:\n"
              "  notes.csv (its name is not a date)\n"
              "Move their entries into the day file of their date to count them.");
}

TEST_F(TotalsTest, CostsAreMoneySecondsTruncatedTowardZero) {
    // Costs are kept as seconds times rate, so 60 × 2500 = 150000. MoneyOf turns that into 41, the
    // 41.67 of 150000 / 3600 cut toward zero. The negative entry likewise gives −41, not −42.
    Task("1", "Design", "", "Acme", 2500);
    Task("2", "Refund", "", "Acme", 2500);
    Entry("2026-03-05", "1", "09:00:00", 60);
    Entry("2026-03-05", "2", "", -60);   // hand-edited negative duration
    Entry("2026-03-05", "9", "", 3600);  // no such task: counted, rate 0
    ReportTotals totals = Totals(PeriodOf("2026-03-01", "2026-03-31"));

    EXPECT_TRUE(totals.Own("1").cost == 150000);
    EXPECT_EQ(MoneyOf(totals.Own("1").cost), 41);
    EXPECT_EQ(MoneyOf(totals.Own("2").cost), -41);
    EXPECT_EQ(totals.Own("9").seconds, 3600);
    EXPECT_TRUE(totals.Own("9").cost == 0);
    // A task with no entries at all yields zero totals.
    EXPECT_EQ(totals.Own("404").instances, 0);
}

// Task 3 sits two levels below task 1, at twice its rate.
TEST_F(TotalsTest, SubtreeAddsEveryLevelBelowTheTask) {
    Task("1", "Website", "", "Acme", 6000);
    Task("2", "Mockups", "1", "Acme", 6000);
    Task("3", "Icons", "2", "Acme", 12000);
    Task("4", "Other", "", "Acme", 6000);
    Entry("2026-03-05", "2", "09:00:00", 3600);
    Entry("2026-03-05", "3", "10:00:00", 1800);
    Entry("2026-03-05", "4", "11:00:00", 900);
    ReportTotals totals = Totals(PeriodOf("2026-03-05", "2026-03-05"));

    EXPECT_EQ(totals.Own("1").seconds, 0);
    // Subtree adds tasks 2 and 3 but not task 1 itself: 3600 + 1800 = 5400 s over two entries. The
    // cost is 3600 × 6000 + 1800 × 12000 money-seconds, which MoneyOf turns into 6000 + 6000. Task
    // 4 is another base task and is left out.
    TaskTotals below = totals.Subtree("1");
    EXPECT_EQ(below.seconds, 5400);
    EXPECT_EQ(below.instances, 2);
    EXPECT_EQ(MoneyOf(below.cost), 6000 + 6000);
    // Grand of task 2 is its own 3600 s plus its sub task's 1800 s.
    EXPECT_EQ(totals.Grand("2").seconds, 5400);
    // A task with no sub tasks has an empty subtree.
    EXPECT_EQ(totals.Subtree("3").seconds, 0);
}

TEST_F(TotalsTest, ParentLinksInACircleEndTheWalk) {
    // Tasks 1 and 2 each name the other as parent.
    Task("1", "Loop A", "2", "Acme", 0);
    Task("2", "Loop B", "1", "Acme", 0);
    Entry("2026-03-05", "1", "09:00:00", 60);
    Entry("2026-03-05", "2", "09:00:00", 120);
    ReportTotals totals = Totals(PeriodOf("2026-03-05", "2026-03-05"));
    // The walk below task 1 reaches task 2 once and stops when the circle leads back, so only task
    // 2's 120 s are added.
    EXPECT_EQ(totals.Subtree("1").seconds, 120);
    // Climbing the parents from task 1 also stops at the circle, ending on task 2's name.
    EXPECT_EQ(BaseTaskName(data, "1"), "Loop B");
}

TEST_F(TotalsTest, CancelStopsTheWalkBetweenFiles) {
    Task("1", "Design", "", "Acme", 0);
    Entry("2026-03-05", "1", "09:00:00", 60);
    Entry("2026-03-06", "1", "09:00:00", 60);
    ReportTotals totals(data, ReportPeriod{});
    // With this process the walk ends as Cancelled after the first file. The progress depth still
    // returns to zero, and that file's 60 s stay counted.
    RecordingProcess process(1);
    EXPECT_EQ(totals.CalculateTotals(process), OperationResult::Cancelled);
    EXPECT_EQ(process.progressDepth, 0);
    EXPECT_EQ(totals.Own("1").seconds, 60);
    // These are the status lines recorded up to the cancel.
    EXPECT_EQ(process.statusLines, (std::vector<std::string>{"0:Calculating totals", "1:Please wait..."}));
}
