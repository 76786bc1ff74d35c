/*
 * Reads a YYYY-MM-DD option value by passing it straight to ReadStrictDate.
 */
#include "cli/CliDates.h"

std::optional<CalendarDate> ParseDateOption(const std::string& text) { return ReadStrictDate(text); }
