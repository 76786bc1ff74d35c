#pragma once

// `stint start --at TIME` and `stint stop --at TIME`: a period that began or
// ended a little while ago, checked as a hand entry is (never in the future,
// never overlapping a recorded entry).
#include <ctime>
#include <optional>
#include <string>

#include "cli/TrackerSession.h"

// "HH:MM" or "HH:MM:SS" today, local time; none when malformed.
std::optional<std::time_t> ParseAtOption(const std::string& text);

// Why the running period cannot begin (start) or end (stop) at `at`; empty
// when it can.
std::string CheckStartAt(TrackerSession& session, std::time_t at);
std::string CheckStopAt(TrackerSession& session, std::time_t at);
