/*
 * Implements the entry rules as plain functions: classifying how two half-open periods meet,
 * reading and writing the "h:mm" duration field, and converting between local dates, times of day
 * and instants through mktime and localtime_r. Day steps and date checks go through LocalInstant
 * at noon, so a clock change never moves the day. ElapsedSeconds combines LocalInstant and
 * NeighbourDate, so a period's length counts the seconds that really pass across daylight saving.
 */
#include "tracking/EntryRules.h"

#include <cstdio>

// With a new period [10, 20): an existing [5, 15) gives kOverlapRunsFrom, [15, 25) gives
// kOverlapRunsInto, [12, 18) gives kOverlapCovers, [5, 25) gives kOverlapInside, and [20, 30) or
// [0, 10) gives kNoOverlap because touching ends do not count.
OverlapCode OverlapOfInstants(std::time_t t1, std::time_t e1, std::time_t t2, std::time_t e2) {
    if (t2 <= t1) {
        if (e1 <= e2) return kOverlapInside;
        return t1 < e2 ? kOverlapRunsFrom : kNoOverlap;
    }
    if (t2 < e1) return e1 < e2 ? kOverlapRunsInto : kOverlapCovers;
    return kNoOverlap;
}

int EndTimeOfDay(int startSeconds, long long durationSeconds) {
    // In C++ the remainder of a negative sum is negative, hence the correction: start 3600 with
    // duration -7200 gives -3600, returned as 82800.
    long long end = (startSeconds + durationSeconds) % 86400;
    return static_cast<int>(end < 0 ? end + 86400 : end);
}

namespace {

// The value of a number's leading digits after blanks and an optional sign
// (0 when there are none), saturated far above any accepted value.
long long LeadingNumber(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits past 10^12 are read but no longer added, so any run of digits stays far below the
        // long long limit while still failing every range check.
        if (value < 1000000000000LL) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

DurationReading ReadDurationField(const std::string& text) {
    DurationReading reading;
    if (text.empty()) {
        reading.ok = true;
        return reading;
    }
    const std::size_t colon = text.find(':');
    const std::string hoursPart = text.substr(0, colon).substr(0, 259);
    const std::string minutesPart = colon == std::string::npos ? std::string() : text.substr(colon + 1);

    long long hours = LeadingNumber(hoursPart);
    // Only an empty hours part such as ":30" or a negative one is refused; text without leading
    // digits such as "abc" reads as 0 hours and passes.
    if (hoursPart.empty() || hours < 0) {
        reading.message = "Please enter a reasonable number of hours.";
        return reading;
    }
    if (hours >= 500000) {
        reading.message = "The number of hours must be lower than 500000.";
        return reading;
    }
    long long minutes = LeadingNumber(minutesPart);
    // The minutes part must be at most two characters and 0 to 60, so "1:005" is refused while
    // "1:60" is accepted as (60 + 60) x 60 = 7200 seconds.
    if (minutes > 60 || minutes < 0 || minutesPart.size() >= 3) {
        reading.message = "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive.";
        return reading;
    }
    reading.ok = true;
    // The largest accepted value, 499999:60, is 1800000000 seconds, which still fits an int.
    reading.seconds = static_cast<int>((hours * 60 + minutes) * 60);
    return reading;
}

std::string DurationFieldText(int seconds) {
    const int minutes = seconds / 60;
    char text[32];
    // Leftover seconds are dropped: 3930 seconds is 65 minutes, written "1:05"; 119 seconds is
    // written "0:01".
    std::snprintf(text, sizeof text, minutes % 60 > 9 ? "%i:%i" : "%i:0%i", minutes / 60, minutes % 60);
    return text;
}

std::time_t LocalInstant(const CalendarDate& date, int secondsOfDay) {
    std::tm parts{};
    parts.tm_year = date.year - 1900;
    parts.tm_mon = date.month - 1;
    parts.tm_mday = date.day;
    // Split into hours, minutes and seconds: mktime adds an overflowing
    // tm_sec as elapsed seconds, which is an hour off across a clock change.
    parts.tm_hour = secondsOfDay / 3600;
    parts.tm_min = secondsOfDay / 60 % 60;
    parts.tm_sec = secondsOfDay % 60;
    // A value of -1 lets mktime decide from the system's rules whether daylight saving applies on
    // that date.
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

namespace {
std::tm LocalParts(std::time_t instant) {
    std::tm parts{};
    localtime_r(&instant, &parts);
    return parts;
}
}  // namespace

CalendarDate LocalDateOf(std::time_t instant) {
    const std::tm parts = LocalParts(instant);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

int LocalSecondsOfDay(std::time_t instant) {
    const std::tm parts = LocalParts(instant);
    return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

std::string DateText(const CalendarDate& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", date.year, date.month, date.day);
    return text;
}

CalendarDate NeighbourDate(const CalendarDate& date, int days) {
    // Noon plus whole days of 86400 seconds stays inside the target day even when the days between
    // are 23 or 25 hours long.
    return LocalDateOf(LocalInstant(date, 12 * 3600) + static_cast<std::time_t>(days) * 86400);
}

std::optional<CalendarDate> ReadStrictDate(std::string_view text) {
    // Digit groups of 4, 1-2 and 1-2 digits, separated by single dashes.
    int parts[3] = {0, 0, 0};
    std::size_t at = 0;
    for (int index = 0; index < 3; ++index) {
        if (index > 0 && (at >= text.size() || text[at++] != '-')) return std::nullopt;
        const std::size_t begin = at;
        // The digit loop stops after four digits, so "20245-1-1" leaves a digit where a dash is
        // expected and is refused.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - begin < 4)
            parts[index] = parts[index] * 10 + (text[at++] - '0');
        const std::size_t digits = at - begin;
        if (index == 0 ? digits != 4 : digits < 1 || digits > 2) return std::nullopt;
    }
    if (at != text.size() || parts[0] < 1900 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1) return std::nullopt;
    const CalendarDate date{parts[0], parts[1], parts[2]};
    // mktime moves a day past the month's end into the next month.
    if (LocalDateOf(LocalInstant(date, 12 * 3600)) != date) return std::nullopt;
    return date;
}

int ElapsedSeconds(const CalendarDate& date, int startSeconds, int endSeconds) {
    // An end equal to the start is on the same day and gives 0; 22:00 to 01:00 is counted into the
    // next day, normally 10800 seconds.
    const CalendarDate endDate = endSeconds < startSeconds ? NeighbourDate(date, 1) : date;
    return static_cast<int>(LocalInstant(endDate, endSeconds) - LocalInstant(date, startSeconds));
}
