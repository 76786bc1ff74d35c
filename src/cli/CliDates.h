#pragma once

#include <optional>
#include <string>

#include "tracking/EntryRules.h"

// A YYYY-MM-DD option value read by the one strict date reader
// (ReadStrictDate); nullopt when it is not a real day.
std::optional<CalendarDate> ParseDateOption(const std::string& text);
