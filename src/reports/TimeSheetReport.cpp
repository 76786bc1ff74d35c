/*
 * Builds the time sheet by stepping through every local calendar day from the period's start to
 * its end, both days included. For each day it reads the day file and adds a bold date row, one
 * row per entry that passes the account and base-task filters, and a daily total. Build then adds
 * the grand total. entriesSeen counts every entry read, filtered or not, and decides whether the
 * report is empty.
 */
#include "reports/TimeSheetReport.h"

#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"

namespace {
// Compares year, then month, then day: true when a falls on or before b.
bool NotAfter(const CalendarDay& a, const CalendarDay& b) {
    if (a.year != b.year) return a.year < b.year;
    if (a.month != b.month) return a.month < b.month;
    return a.day <= b.day;
}
}  // namespace

std::vector<ReportColumn> TimeSheetReportColumns() {
    return {{"Date", 12, kAlignLeft, true},      {"Task", 15, kAlignLeft, true},  {"Start", 9, kAlignCentre, false},
            {"End", 9, kAlignCentre, false},     {"Notes", 12, kAlignLeft, true}, {"Account", 10, kAlignLeft, true},
            {"Duration", 9, kAlignCentre, false}};
}

TimeSheetReport::TimeSheetReport(const ReportData& data, const ReportPeriod& period)
    : Report(TimeSheetReportColumns()), data_(data), period_(period) {
    SetTitle("TimeSheet");
    SetFileName(ReportFileName("TimeSheet", period));
    SetSubtitle("Timesheet for the period: " + FormatShortDate(period.start, data.regional.dateOrder) + " to " +
                FormatShortDate(period.end, data.regional.dateOrder));
    SetAccountLine(period.account);
    SetKeyColumn(1);
}

void TimeSheetReport::Build() {
    int64_t total = 0;
    int64_t entriesSeen = 0;
    const CalendarDay last = LocalDay(period_.end);
    DayFileReader reader;
    // NotAfter makes the last day inclusive, so a one-day period reads exactly one day file.
    for (CalendarDay day = LocalDay(period_.start); NotAfter(day, last); day = NextCalendarDay(day))
        total += AddDay(DayText(day), reader, entriesSeen);
    AddTotalRow("Total Time", total);
    // A period whose entries are all filtered out is still not marked empty, since the count is
    // taken before filtering.
    SetEmpty(entriesSeen < 1);
}

bool TimeSheetReport::Listed(const TaskInfo& task, const std::string& taskId) const {
    if (period_.account != "All" && task.account != period_.account) return false;
    // Matches on the base task's name, so entries of subtasks count under the base task chosen in
    // the period.
    return period_.task == "All" || BaseTaskName(data_, taskId) == period_.task;
}

int64_t TimeSheetReport::AddDay(const std::string& date, DayFileReader& reader, int64_t& entriesSeen) {
    reader.ReadDay(data_.folders, data_.user, date);
    // Rows show the day in the user's date order, with the weekday of the locale.
    const std::time_t noon = EntryStartTime(date, "12:00:00");
    int64_t dayTotal = 0;
    TimeSheetEntry entry;
    while (reader.NextEntry(entry)) {
        ++entriesSeen;
        const TaskInfo& task = FindReportTask(data_, entry.task);
        if (!Listed(task, entry.task)) continue;
        int64_t newDayTotal = dayTotal + entry.duration;
        // The date row comes with the day's first entry of positive length.
        if (dayTotal == 0 && newDayTotal > 0) AddRow(kRowBold, {FormatWeekdayDate(noon, data_.regional.dateOrder)});
        // Zero-length entries still get rows. One that comes before the day's first positive entry
        // therefore appears without a date row above it.
        AddRow(kRowNormal, {"", task.fullName, entry.start, EntryEndText(entry.start, entry.duration), entry.notes,
                            task.account, FormatDuration(entry.duration)});
        dayTotal = newDayTotal;
    }
    // A day with no positive time gets no total row.
    if (dayTotal > 0) AddTotalRow("Daily Total (" + FormatShortDate(noon, data_.regional.dateOrder) + ")", dayTotal);
    return dayTotal;
}

void TimeSheetReport::AddTotalRow(const std::string& label, int64_t seconds) {
    std::size_t row = AddRow(kRowBold, {label, "", "", "", "", "", FormatDuration(seconds)});
    // The label cell gets a rule above and a double rule below, while the Duration cell gets only
    // the rule above.
    SetCellRules(row, 0, kRuleAbove | kRuleDoubleUnder);
    SetCellRules(row, 6, kRuleAbove);
}
