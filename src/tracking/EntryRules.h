#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Local calendar days and times of day as entries hold them.
struct CalendarDate {
    int year = 0;
    int month = 1;
    int day = 1;
    bool operator==(const CalendarDate&) const = default;
};

// The instant of a local date at a time of day (seconds since midnight; values
// beyond a day roll over), daylight saving decided by the system.
std::time_t LocalInstant(const CalendarDate& date, int secondsOfDay);
CalendarDate LocalDateOf(std::time_t instant);
int LocalSecondsOfDay(std::time_t instant);

std::string DateText(const CalendarDate& date);  // "%.4d-%.2d-%.2d"

// The calendar day before or after (steps taken from noon, as elsewhere).
CalendarDate NeighbourDate(const CalendarDate& date, int days);

// The one reader of dates that commands and dialogs take from the user:
// "YYYY-M-D" with a four-digit year from 1900 on, a month and day of one or
// two digits that name a real day, nothing before or after. Years before 1900
// are refused: day files read such years as later ones.
std::optional<CalendarDate> ReadStrictDate(std::string_view text);

// The seconds that really pass between a start and an end time of day on a
// date (daylight saving decided by the system); an end before the start is on
// the next day. 01:30 to 03:30 on the night the clocks go forward is one hour.
int ElapsedSeconds(const CalendarDate& date, int startSeconds, int endSeconds);

// The rules of time sheet entries that both the entry dialog and the command
// line apply: how the duration field is read and written, and how two periods
// overlap. Plain values in, plain values out.

// Identifiers of the entry dialog's controls. A balloon names the control it
// belongs to (which also gets the focus); an overlap adjustment names the time
// control it moves.
enum EntryControl : int {
    kEntryTaskList = 104,
    kEntryDate = 105,
    kEntryPeriodMode = 108,
    kEntryStartTime = 109,
    kEntryEndTime = 111,
    kEntryDurationMode = 113,
    kEntryDurationField = 114,
    kEntryNotes = 120,
};

// How a new period meets an existing one.
enum OverlapCode : int {
    kNoOverlap = 0,
    kOverlapRunsInto = 1,  // the new period runs into the existing one (its end is inside)
    kOverlapRunsFrom = 2,  // the existing period runs into the new one (its start is inside)
    kOverlapInside = -1,   // the new period lies inside the existing one
    kOverlapCovers = -2,   // the new period covers the existing one
};

// New period [t1, e1) against an existing one [t2, e2), the running period or
// a stored one (whichever day file holds it); touching ends do not overlap.
OverlapCode OverlapOfInstants(std::time_t t1, std::time_t e1, std::time_t t2, std::time_t e2);

// (start + duration) modulo 86400, never negative.
int EndTimeOfDay(int startSeconds, long long durationSeconds);

// Reading the duration field ("h:mm"). On success *seconds holds the duration
// and the message is empty; otherwise the message is the balloon text for the
// duration field.
struct DurationReading {
    bool ok = false;
    int seconds = 0;
    std::string message;
};
DurationReading ReadDurationField(const std::string& text);

// The duration field's text for a duration: whole minutes as "h:mm" (1:05, 12:30, 0:00).
std::string DurationFieldText(int seconds);

// Bytes of notes an entry may hold.
constexpr std::size_t kMaxEntryNotesBytes = 259;
