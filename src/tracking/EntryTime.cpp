#include "tracking/EntryTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "format/RegionalSettings.h"

namespace {
// Reads up to `count` decimal numbers separated by `separator` the way
// sscanf("%d<sep>%d<sep>%d") does: leading white space and a sign allowed,
// reading stops at the first number that is not there. Out-of-range numbers
// are held at the ends of the int range. Returns how many were read.
int ReadNumbers(std::string_view text, char separator, int* numbers, int count) {
    std::size_t at = 0;
    for (int index = 0; index < count; ++index) {
        if (index > 0) {
            if (at >= text.size() || text[at] != separator) return index;
            ++at;
        }
        while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return index;
        long long value = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
            value = std::min<long long>(value * 10 + (text[at] - '0'), static_cast<long long>(INT_MAX) + 1);
        value = negative ? -value : value;
        numbers[index] = static_cast<int>(std::max<long long>(std::min<long long>(value, INT_MAX), INT_MIN));
    }
    return count;
}

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}
}  // namespace

std::string DateText(std::time_t time) {
    std::tm local = LocalTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string TimeOfDayText(std::time_t time) {
    std::tm local = LocalTime(time);
    return FormatClockTime(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

long long HmsSeconds(std::string_view text) {
    int parts[3] = {0, 0, 0};
    ReadNumbers(text, ':', parts, 3);
    return parts[0] * 3600LL + parts[1] * 60LL + parts[2];
}

std::string EntryEndText(std::string_view start, int duration) {
    if (start.empty()) return {};
    long long end = (HmsSeconds(start) + duration) % 86400;
    if (end < 0) end += 86400;
    return FormatClockTime(static_cast<int>(end));
}

std::string EntryEndText(std::string_view date, std::string_view start, int duration) {
    if (start.empty()) return {};
    return TimeOfDayText(EntryStartTime(date, start) + duration);
}

std::time_t EntryStartTime(std::string_view date, std::string_view start) {
    if (date.empty()) return 0;
    int day[3] = {0, 1, 1};
    ReadNumbers(date, '-', day, 3);
    int clock[3] = {0, 0, 0};
    ReadNumbers(start, ':', clock, 3);
    // Numbers are held at the ends of the int range; one step in from the
    // bottom so that the subtractions below cannot overflow.
    for (int& number : day) number = std::max(number, INT_MIN + 1);
    int year = day[0];
    if (year < 70)
        year += 2000;
    else if (year < 1900)
        year += 1900;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = day[1] - 1;
    local.tm_mday = day[2];
    local.tm_hour = clock[0];
    local.tm_min = clock[1];
    local.tm_sec = clock[2];
    local.tm_isdst = -1;
    return mktime(&local);
}
