#pragma once

#include "reports/ReportTable.h"
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"

// Date, Task, Start, End, Notes, Account, Duration.
std::vector<ReportColumn> TimeSheetReportColumns();

// The time sheet report: every entry of the period day by day, a date row
// before a day's entries, a daily total after them and the total time at the
// end. Reads one day file per calendar day of the period.
class TimeSheetReport : public Report {
public:
    // The data must outlive the report.
    TimeSheetReport(const ReportData& data, const ReportPeriod& period);

    void Build() override;

private:
    // Adds the rows of one day; returns the day's total seconds.
    int64_t AddDay(const std::string& date, DayFileReader& reader, int64_t& entriesSeen);
    bool Listed(const TaskInfo& task, const std::string& taskId) const;
    void AddTotalRow(const std::string& label, int64_t seconds);

    const ReportData& data_;
    ReportPeriod period_;
};
