#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Dates and times of day as entries store them, and back. Dates are
// "%.4d-%.2d-%.2d" and times of day "%.2d:%.2d:%.2d", both local time.

// The local date of a time ("2024-03-07").
std::string DateText(std::time_t time);
// The local time of day of a time ("09:15:00").
std::string TimeOfDayText(std::time_t time);

// "%d:%d:%d" text (a stored time of day, or a duration shown with unbounded
// hours) as hours x 3600 + minutes x 60 + seconds; missing parts count 0.
long long HmsSeconds(std::string_view text);

// The end time of day of an entry: (start + duration) modulo 86400 as
// "%.2d:%.2d:%.2d"; empty for a bare duration (empty start).
std::string EntryEndText(std::string_view start, int duration);
// The same on the clock of the entry's date: the local time of day at start +
// duration, which differs from the above only across a clock change (01:30
// plus one hour on the night clocks go forward ends at 03:30).
std::string EntryEndText(std::string_view date, std::string_view start, int duration);

// An entry's Date and Start as an absolute time (local time, daylight saving
// by the system). Read leniently: a missing hour, minute or second is 0, a
// missing month or day 1, a missing year 0; years below 70 are 2000 + year,
// 70 to 1899 are 1900 + year. An empty date gives 0.
std::time_t EntryStartTime(std::string_view date, std::string_view start);
