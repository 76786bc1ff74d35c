#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The period, account and base task a report or export covers. A zero start
// or end is no bound. Times are 64-bit so that periods after 2038 work.
struct ReportPeriod {
    std::time_t start = 0;  // local 00:00:00 of the first day
    std::time_t end = 0;    // local 23:59:59 of the last day
    std::string account;    // account name, or "All"
    std::string task;       // base task name, "All", or "N/A" (the account has no base task)
};

// The name proposed for a saved report: "Task Activity 2026-12-01 to
// 2026-12-31", with " - Acme" after the report's name when the period is of
// one account; a "/" (which would read as a folder) becomes "-".
std::string ReportFileName(const std::string& reportName, const ReportPeriod& period);

struct CalendarDay {
    int year = 0;
    int month = 1;  // 1 to 12
    int day = 1;
    bool operator==(const CalendarDay&) const = default;
};

// "%.4d-%.2d-%.2d": the form of dates in files and exports.
std::string DayText(const CalendarDay& day);
// The local calendar day of a time.
CalendarDay LocalDay(std::time_t time);
// The day at the time of day, in local time with daylight saving decided by
// the system.
std::time_t LocalTimeOf(const CalendarDay& day, int hour, int minute, int second);

// The presets of the period dialog's list, in list order.
enum PeriodPreset {
    kPresetSelect = 0,
    kPresetToday,
    kPresetThisMonth,
    kPresetLastMonth,
    kPresetThisYear,
    kPresetLastYear,
};
const std::vector<std::string>& PeriodPresetNames();

// Days of a month, February having 29 when its year is divisible by 4.
int DaysInMonth(int year, int month);
// Days of a month of the Gregorian calendar (no 29 February in 1900 or 2100).
int DaysInCalendarMonth(int year, int month);
// The day after the day.
CalendarDay NextCalendarDay(CalendarDay day);

struct DayRange {
    CalendarDay first;
    CalendarDay last;
};
// The days a preset selects on the local day of `now`; false for "Select".
bool PresetDays(int preset, std::time_t now, DayRange* range);

// The dates of the last confirmed period dialog, kept for the life of the
// process and shared by every period dialog.
struct RememberedPeriodDates {
    bool confirmed = false;
    std::string startText;  // "%.4d-%.2d-%.2d"
    std::string endText;
};
const RememberedPeriodDates& RememberedDates();
// Forgets the remembered dates (tests).
void ForgetRememberedDates();
// The day range the dialog opens with: the remembered days once a dialog has
// been confirmed, else "This month".
DayRange InitialPeriodDays(std::time_t now);

inline constexpr const char* kStartAfterEndMessage = "Start date should not be later than end date.";

// Confirming the dialog's dates: keeps both day texts as the remembered ones,
// then sets period start (00:00:00 of the first day) and end (23:59:59 of the
// last). A start after the end is refused: false, *error set to
// kStartAfterEndMessage, the period untouched. On success the dates count as
// confirmed.
bool ConfirmPeriodDates(const DayRange& days, ReportPeriod* period, std::string* error);
