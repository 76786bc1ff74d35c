/*
 * Turns an --at time of day into an instant today and checks it against the clock and the user's
 * recorded entries. CheckStartAt refuses a future start, or one whose period up to now would
 * overlap a stored entry. CheckStopAt refuses a future stop, or one before the running period
 * began. Each check returns a refusal sentence, or an empty string when the time is allowed.
 */
#include "cli/PeriodAt.h"

#include <cstdio>
#include <set>

#include "format/RegionalSettings.h"
#include "tracking/EntryRules.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"

namespace {

// The recorded entry of the user that the period [from, to) would overlap,
// as a refusal; empty when none. Entries are filed by their start day, so the
// day before `from` is read too (a period that ran past midnight).
std::string OverlapRefusal(TrackerSession& session, std::time_t from, std::time_t to) {
    // The set drops duplicate days. When from and to fall on the same day, only that day and the
    // day before are read.
    constexpr std::time_t kDay = 86400;
    const std::set<std::string> days{DateText(from - kDay), DateText(from), DateText(to)};
    StoredEntryCheck entries(session.data, session.tracker);
    for (const std::string& day : days) {
        for (const TimeSheetEntry& stored : entries.ReadDay(session.store.user, day)) {
            // An entry without a start time is a duration only and has no instants that could
            // overlap.
            if (stored.start.empty()) continue;
            const std::time_t start = EntryStartTime(stored.date, stored.start);
            // The first overlapping entry found ends the search, and only that entry is named in
            // the refusal.
            if (OverlapOfInstants(from, to, start, start + stored.duration) == kNoOverlap) continue;
            return "The period would overlap the entry of " + entries.TaskLabel(stored.task) + " on " + stored.date +
                   ", " + stored.start + " - " + EntryEndText(stored.start, stored.duration) + ".";
        }
    }
    return "";
}

std::string FutureRefusal(std::time_t at) {
    return at > Clock::Now() ? "The time " + TimeOfDayText(at) + " is in the future." : "";
}

}  // namespace

std::optional<std::time_t> ParseAtOption(const std::string& text) {
    int hours = 0, minutes = 0, seconds = 0;
    char end = 0;
    const int read = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end);
    // These are the same rules as the entry commands' HH:MM[:SS]: any text after the seconds, or
    // after a five-character HH:MM, is refused.
    if ((read != 2 && read != 3) || (read == 2 && text.size() > 5)) return std::nullopt;
    if (hours > 23 || minutes > 59 || seconds > 59 || hours < 0 || minutes < 0 || seconds < 0) return std::nullopt;
    // The time is placed on today's date. So 23:30 given just after midnight is a future instant,
    // which FutureRefusal turns down.
    return EntryStartTime(DateText(Clock::Now()), FormatClockTime(hours * 3600 + minutes * 60 + seconds));
}

std::string CheckStartAt(TrackerSession& session, std::time_t at) {
    if (std::string refusal = FutureRefusal(at); !refusal.empty()) return refusal;
    return OverlapRefusal(session, at, Clock::Now());
}

std::string CheckStopAt(TrackerSession& session, std::time_t at) {
    if (std::string refusal = FutureRefusal(at); !refusal.empty()) return refusal;
    const std::optional<RunningPeriod> running = session.tracker.CurrentPeriod();
    // A stop before the running period's start is refused; with no running period, only the future
    // check applies.
    if (running && at < running->start)
        return "The running period began at " + TimeOfDayText(running->start) + ", after " + TimeOfDayText(at) + ".";
    return "";
}
