#include "cli/CliDates.h"

#include <cstdio>

std::optional<LCalendarDate> ParseDateOption(const std::string& text) {
    int year, month, day;
    char end;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return LCalendarDate{year, month, day};
}
