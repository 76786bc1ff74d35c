#pragma once

#include <cstdint>
#include <string>

// One recorded period of work: one line of a user's day file. An entry has no
// identifier of its own; it is identified by all six values together.
struct TimeSheetEntry {
    std::string date;      // "%.4d-%.2d-%.2d", the local day the period started
    std::string user;      // login name
    std::string task;      // task ID
    std::string start;     // "%.2d:%.2d:%.2d", or empty for a bare duration
    int32_t duration = 0;  // seconds
    std::string notes;

    bool operator==(const TimeSheetEntry&) const = default;
};

// Text values of an entry (and names, settings values, paths) hold at most
// this many bytes; longer text is cut.
constexpr std::size_t kMaxEntryTextBytes = 259;
