/*
 * Builds a report from records and day files written through the store rather than through the
 * fixture. ReadReportData turns them into ReportData for TaskActivityReport.
 */
#include <gtest/gtest.h>

#include "reports/TaskActivityReport.h"
#include "tracking/EntryTime.h"
#include "support/TestDataStore.h"

// The report over records and day files as the program stores them: task
// records, an account rate, notes, and entries appended to day files.
TEST(StoredDataReport, ReadsTasksAccountsAndNotesFromTheRecords) {
    TestDataStore data;
    data.AddAccount("Acme", 6000);
    std::string design = data.AddTask("Design", "Acme");
    std::string mockups = data.AddTask("Mockups", "Acme", design);
    Record record;
    ASSERT_TRUE(record.Open(data.store.tasks, design));
    record.SetText(kFieldNotes, "Brand & logo");
    ASSERT_TRUE(record.Commit());
    AppendEntry(data.store.timeSheets, {"2026-03-05", "tester", design, "09:00:00", 3600, ""});
    AppendEntry(data.store.timeSheets, {"2026-03-05", "tester", mockups, "10:00:00", 1800, ""});

    // Both tasks are charged at the Acme rate of 6000 per hour, so Design's 1.5 hours (its own
    // hour plus Mockups' half hour) cost $90.00. The four rows are Design, its unspecified row,
    // Mockups and Totals.
    ReportData reportData = ReadReportData(data.store);
    ReportPeriod period;
    period.start = EntryStartTime("2026-03-01", "00:00:00");
    period.end = EntryStartTime("2026-03-31", "23:59:59");
    period.account = "Acme";
    period.task = "All";
    TaskActivityReport report(reportData, period);
    report.Build();

    ASSERT_EQ(report.Rows().size(), 4u);
    EXPECT_EQ(report.Rows()[0].cells[0].text, " Design");
    EXPECT_EQ(report.Rows()[0].cells[1].text, "Brand & logo");
    EXPECT_EQ(report.Rows()[0].cells[4].text, "$90.00");
    EXPECT_EQ(report.Rows()[2].cells[0].text, "   Mockups");
    EXPECT_EQ(report.SummaryValue(1), "$90.00");
}
