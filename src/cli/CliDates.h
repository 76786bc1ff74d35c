#pragma once

#include <optional>
#include <string>

#include "store/EntryRules.h"

// A YYYY-MM-DD option value; nullopt when it is not one (month 1 to 12, day 1 to 31).
std::optional<LCalendarDate> ParseDateOption(const std::string& text);
