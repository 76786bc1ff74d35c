#include "reports/ReportPeriod.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Reads up to three numbers separated by `separator`; fields that are not
// there keep their defaults. Numbers are held to a range where calendar
// arithmetic cannot overflow.
void ReadNumbers(std::string_view text, char separator, int (&values)[3]) {
    std::string copy(text);
    const char* at = copy.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        long value = std::strtol(at, &end, 10);
        if (end == at) return;
        values[i] = static_cast<int>(std::clamp(value, -1'000'000L, 1'000'000L));
        if (*end != separator) return;
        at = end + 1;
    }
}

RememberedPeriodDates& Remembered() {
    static RememberedPeriodDates dates;
    return dates;
}
}  // namespace

std::string DayText(const CalendarDay& day) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", day.year, day.month, day.day);
    return text;
}

CalendarDay LocalDay(std::time_t time) {
    std::tm local{};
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
    return std::mktime(&local);
}

std::time_t ReadDateAndTime(std::string_view dateText, std::string_view timeText) {
    if (dateText.empty()) return 0;
    int date[3] = {0, 1, 1};
    int time[3] = {0, 0, 0};
    ReadNumbers(dateText, '-', date);
    ReadNumbers(timeText, ':', time);
    int year = date[0];
    if (year < 70)
        year += 2000;
    else if (year < 1900)
        year += 1900;
    return LocalTimeOf({year, date[1], date[2]}, time[0], time[1], time[2]);
}

int64_t ClockTextSeconds(std::string_view timeText) {
    int time[3] = {0, 0, 0};
    ReadNumbers(timeText, ':', time);
    return int64_t{time[0]} * 3600 + time[1] * 60 + time[2];
}

const std::vector<std::string>& PeriodPresetNames() {
    static const std::vector<std::string> names = {"Select",     "Today",     "This month",
                                                   "Last month", "This year", "Last year"};
    return names;
}

int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0) return 29;
    return days[std::clamp(month, 1, 12) - 1];
}

bool PresetDays(int preset, std::time_t now, DayRange* range) {
    const CalendarDay today = LocalDay(now);
    switch (preset) {
        case kPresetToday: *range = {today, today}; return true;
        case kPresetThisMonth: *range = {{today.year, today.month, 1}, today}; return true;
        case kPresetLastMonth: {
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
        return {LocalDay(ReadDateAndTime(dates.startText, "00:00:00")),
                LocalDay(ReadDateAndTime(dates.endText, "23:59:59"))};
    DayRange range;
    PresetDays(kPresetThisMonth, now, &range);
    return range;
}

bool ConfirmPeriodDates(const DayRange& days, ReportPeriod* period, std::string* error) {
    RememberedPeriodDates& remembered = Remembered();
    remembered.startText = DayText(days.first);
    remembered.endText = DayText(days.last);
    std::time_t start = ReadDateAndTime(remembered.startText, "00:00:00");
    std::time_t end = ReadDateAndTime(remembered.endText, "23:59:59");
    if (start > end) {
        if (error) *error = kStartAfterEndMessage;
        return false;
    }
    remembered.confirmed = true;
    period->start = start;
    period->end = end;
    return true;
}
