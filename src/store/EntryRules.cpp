/*
 * Holds the time rules for entries. It finds how two periods overlap, both as instants and as
 * times of day that wrap past midnight. It reads and writes the "hours:minutes" duration field
 * within its limits. It converts between calendar dates, seconds of the day and local instants
 * through mktime and localtime_r.
 */
#include "store/EntryRules.h"

#include <cstdio>

LOverlapCode OverlapOfInstants(std::time_t t1, std::time_t e1, std::time_t t2, std::time_t e2) {
    if (t2 <= t1) {
        if (e1 <= e2) return kOverlapInside;
        return t1 < e2 ? kOverlapRunsFrom : kNoOverlap;
    }
    if (t2 < e1) return e1 < e2 ? kOverlapRunsInto : kOverlapCovers;
    return kNoOverlap;
}

// In C++ the remainder of a negative sum is negative, hence the added day; 82800 + 7200 = 90000
// wraps to 3600.
int EndTimeOfDay(int startSeconds, long long durationSeconds) {
    long long end = (startSeconds + durationSeconds) % 86400;
    return static_cast<int>(end < 0 ? end + 86400 : end);
}

// The same cases on times of day, with each end wrapped by EndTimeOfDay, so a period crossing
// midnight compares by an end below its start.
LOverlapCode OverlapOfTimesOfDay(int newStart, int newDuration, int storedStart, int storedDuration) {
    const int S = newStart, E = EndTimeOfDay(newStart, newDuration);
    const int s = storedStart, e = EndTimeOfDay(storedStart, storedDuration);
    if (s <= S) {
        if (E <= e) return kOverlapInside;
        return S < e ? kOverlapRunsFrom : kNoOverlap;
    }
    if (E > s) return E < e ? kOverlapRunsInto : kOverlapCovers;
    return kNoOverlap;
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
        // Digits past the limit are still consumed but no longer added, so a long run stays near
        // 10^13 instead of overflowing.
        if (value < 1000000000000LL) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

LDurationReading ReadDurationField(const std::string& text) {
    LDurationReading reading;
    // An empty field is accepted with the reading's default seconds.
    if (text.empty()) {
        reading.ok = true;
        return reading;
    }
    const std::size_t colon = text.find(':');
    const std::string hoursPart = text.substr(0, colon).substr(0, 259);
    const std::string minutesPart = colon == std::string::npos ? std::string() : text.substr(colon + 1);

    long long hours = LeadingNumber(hoursPart);
    if (hoursPart.empty() || hours < 0) {
        reading.message = "Please enter a reasonable number of hours.";
        return reading;
    }
    if (hours > 500000) {
        reading.message = "The number of hours must be lower than 500000.";
        return reading;
    }
    long long minutes = LeadingNumber(minutesPart);
    // Minutes must be 0 to 60 and at most two characters: "1:5" is 5 minutes, "1:005" is refused
    // by its length, and "1:60" equals 2:00.
    if (minutes > 60 || minutes < 0 || minutesPart.size() >= 3) {
        reading.message = "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive.";
        return reading;
    }
    reading.ok = true;
    // "2:30" gives (2 * 60 + 30) * 60 = 9000; the largest accepted value, 500000:60, is
    // 1,800,003,600 and still fits an int.
    reading.seconds = static_cast<int>((hours * 60 + minutes) * 60);
    return reading;
}

std::string DurationFieldText(int seconds) {
    const int minutes = seconds / 60;
    char text[32];
    // Minutes under 10 get a leading zero: 3900 seconds gives "1:05".
    std::snprintf(text, sizeof text, minutes % 60 > 9 ? "%i:%i" : "%i:0%i", minutes / 60, minutes % 60);
    return text;
}

std::time_t LocalInstant(const LCalendarDate& date, int secondsOfDay) {
    std::tm parts{};
    parts.tm_year = date.year - 1900;
    parts.tm_mon = date.month - 1;
    parts.tm_mday = date.day;
    // Split into hours, minutes and seconds: mktime adds an overflowing
    // tm_sec as elapsed seconds, which is an hour off across a clock change.
    parts.tm_hour = secondsOfDay / 3600;
    parts.tm_min = secondsOfDay / 60 % 60;
    parts.tm_sec = secondsOfDay % 60;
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

LCalendarDate LocalDateOf(std::time_t instant) {
    const std::tm parts = LocalParts(instant);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

int LocalSecondsOfDay(std::time_t instant) {
    const std::tm parts = LocalParts(instant);
    return parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec;
}

std::string DateText(const LCalendarDate& date) {
    char text[48];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", date.year, date.month, date.day);
    return text;
}
