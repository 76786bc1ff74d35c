/*
 * Converts between calendar days, local times and day texts for report periods, and holds the
 * period dialog's remembered dates. Presets become a DayRange from the local day of a given time.
 * ConfirmPeriodDates turns a range into the period's start and end through EntryStartTime on the
 * day texts, and records the texts in the process-wide Remembered() store. InitialPeriodDays reads
 * them back when the next dialog opens.
 */
#include "reports/ReportPeriod.h"

#include <algorithm>
#include <cstdio>

#include "tracking/EntryTime.h"

namespace {
RememberedPeriodDates& Remembered() {
    // A function-local static: one instance for the process, created on first use.
    static RememberedPeriodDates dates;
    return dates;
}
}  // namespace

std::string DayText(const CalendarDay& day) {
    // Sized for three full-width ints and two dashes, so snprintf never truncates.
    char text[48];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", day.year, day.month, day.day);
    return text;
}

CalendarDay LocalDay(std::time_t time) {
    std::tm local{};
    // localtime_r writes into the caller's tm, so no shared buffer is involved.
    localtime_r(&time, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::time_t LocalTimeOf(const CalendarDay& day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = day.year - 1900;
    local.tm_mon = day.month - 1;
    local.tm_mday = day.day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    // mktime normalises out-of-range fields; for example, 32 January becomes 1 February.
    return std::mktime(&local);
}

const std::vector<std::string>& PeriodPresetNames() {
    static const std::vector<std::string> names = {"Select",     "Today",     "This month",
                                                   "Last month", "This year", "Last year"};
    return names;
}

namespace {
const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
}  // namespace

int DaysInMonth(int year, int month) {
    if (month == 2 && year % 4 == 0) return 29;
    // Months outside 1 to 12 are clamped, so 0 reads as January and 13 as December.
    return kDaysInMonth[std::clamp(month, 1, 12) - 1];
}

int DaysInCalendarMonth(int year, int month) {
    // For example, 2000 is leap because it is divisible by 400, while 2100 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) return 29;
    return kDaysInMonth[std::clamp(month, 1, 12) - 1];
}

CalendarDay NextCalendarDay(CalendarDay day) {
    // For example, 2024-12-31 carries through both the day and the month and becomes 2025-01-01.
    if (++day.day <= DaysInCalendarMonth(day.year, day.month)) return day;
    day.day = 1;
    if (++day.month <= 12) return day;
    day.month = 1;
    ++day.year;
    return day;
}

bool PresetDays(int preset, std::time_t now, DayRange* range) {
    const CalendarDay today = LocalDay(now);
    switch (preset) {
        case kPresetToday: *range = {today, today}; return true;
        case kPresetThisMonth: *range = {{today.year, today.month, 1}, today}; return true;
        case kPresetLastMonth: {
            // The month before January is December of the previous year.
            int year = today.month == 1 ? today.year - 1 : today.year;
            int month = today.month == 1 ? 12 : today.month - 1;
            *range = {{year, month, 1}, {year, month, DaysInMonth(year, month)}};
            return true;
        }
        case kPresetThisYear: *range = {{today.year, 1, 1}, {today.year, 12, 31}}; return true;
        case kPresetLastYear: *range = {{today.year - 1, 1, 1}, {today.year - 1, 12, 31}}; return true;
        default: return false;
    }
}

const RememberedPeriodDates& RememberedDates() { return Remembered(); }

void ForgetRememberedDates() { Remembered() = {}; }

DayRange InitialPeriodDays(std::time_t now) {
    const RememberedPeriodDates& dates = Remembered();
    if (dates.confirmed)
        return {LocalDay(EntryStartTime(dates.startText, "00:00:00")),
                LocalDay(EntryStartTime(dates.endText, "23:59:59"))};
    DayRange range;
    // The result is not checked, since "This month" is always a valid preset.
    PresetDays(kPresetThisMonth, now, &range);
    return range;
}

bool ConfirmPeriodDates(const DayRange& days, ReportPeriod* period, std::string* error) {
    RememberedPeriodDates& remembered = Remembered();
    remembered.startText = DayText(days.first);
    remembered.endText = DayText(days.last);
    std::time_t start = EntryStartTime(remembered.startText, "00:00:00");
    std::time_t end = EntryStartTime(remembered.endText, "23:59:59");
    // The texts stay remembered even when refused, but confirmed keeps its earlier value.
    if (start > end) {
        if (error) *error = kStartAfterEndMessage;
        return false;
    }
    remembered.confirmed = true;
    period->start = start;
    period->end = end;
    return true;
}

std::string ReportFileName(const std::string& reportName, const ReportPeriod& period) {
    std::string name = reportName;
    // An empty account or "All" adds no account part.
    if (!period.account.empty() && period.account != "All") name += " - " + period.account;
    name += " " + DateText(period.start) + " to " + DateText(period.end);
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}
