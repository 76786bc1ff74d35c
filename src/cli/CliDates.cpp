#include "cli/CliDates.h"

std::optional<LCalendarDate> ParseDateOption(const std::string& text) { return ReadStrictDate(text); }
