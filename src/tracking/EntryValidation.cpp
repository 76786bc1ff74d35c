/*
 * Turns a time sheet entry into the entry dialog's form and a submitted form back into an entry.
 * OpenEntryForm fills the form and the opened copy of the entry, EntryTaskChoices lists the tasks
 * the dialog offers, and CheckEntryForm checks a form against the clock, the running period and
 * the stored periods read through EntryCheckSource. The checks run in a fixed order and the first
 * failure becomes the verdict, a message, a balloon on one control or the overnight question;
 * otherwise the verdict holds the accepted entry. CheckEntryFormAsking first checks without the
 * overnight confirmation and, when that question is the only obstacle and the user confirms,
 * checks again confirmed.
 */
#include "tracking/EntryValidation.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <strings.h>

#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"

EntryOpening OpenEntryForm(const TimeSheetEntry& entry, bool newMode, std::time_t now) {
    EntryOpening opening;
    EntryForm& form = opening.form;
    form.periodMode = !entry.start.empty();

    // A bare duration has no start, so it is placed to end now: a duration of 3600 at 14:30 starts
    // at 13:30 on the entry's date.
    const std::time_t startInstant =
        EntryStartTime(entry.date, entry.start.empty() ? TimeOfDayText(now - entry.duration) : entry.start);
    form.date = LocalDateOf(startInstant);
    form.startSeconds = LocalSecondsOfDay(startInstant);
    // The end is clipped to now, so the form never proposes an end time in the future.
    form.endSeconds = LocalSecondsOfDay(std::min<std::time_t>(now, startInstant + entry.duration));

    // Only an id made entirely of digits sets the task; an empty or other id leaves it unset,
    // which CheckEntryForm refuses with NoTask.
    if (!entry.task.empty() && entry.task.find_first_not_of("0123456789") == std::string::npos)
        form.taskId = static_cast<unsigned>(std::strtoul(entry.task.c_str(), nullptr, 10));

    opening.opened = entry;
    // A new entry starts from a zero duration, so its duration field shows "0:00".
    if (newMode) opening.opened.duration = 0;
    form.durationText = DurationFieldText(opening.opened.duration);
    form.notes = entry.notes;
    return opening;
}

std::vector<EntryTaskChoice> EntryTaskChoices(const std::vector<TaskInfo>& tasks, const std::string& entryTask,
                                              bool newMode) {
    std::map<std::string, unsigned> byText;  // std::string orders by unsigned bytes
    for (const TaskInfo& task : tasks) {
        // The id is compared case-insensitively, so the entry's own task stays listed even when it
        // is closed.
        const bool own = strcasecmp(task.id.c_str(), entryTask.c_str()) == 0;
        if (task.closed && !own) continue;
        if (task.complete && newMode) continue;
        // The text is "account>full name"; two tasks with the same text keep only the later one,
        // and the map orders the list by that text.
        byText[task.account + ">" + task.fullName] = static_cast<unsigned>(std::strtoul(task.id.c_str(), nullptr, 10));
    }
    std::vector<EntryTaskChoice> choices;
    choices.reserve(byText.size());
    for (const auto& [text, taskId] : byText) choices.push_back({text, taskId});
    return choices;
}

namespace {

EntryVerdict Message(EntryRefusal refusal, const std::string& title, const std::string& text) {
    EntryVerdict verdict;
    verdict.kind = EntryVerdictKind::Message;
    verdict.refusal = refusal;
    verdict.title = title;
    verdict.text = text;
    verdict.buttons = {"OK"};
    return verdict;
}

EntryVerdict Balloon(EntryRefusal refusal, int control, const std::string& title, const std::string& text) {
    EntryVerdict verdict;
    verdict.kind = EntryVerdictKind::Balloon;
    verdict.refusal = refusal;
    verdict.control = control;
    verdict.title = title;
    verdict.text = text;
    return verdict;
}

EntryVerdict OvernightQuestion() {
    EntryVerdict verdict;
    verdict.kind = EntryVerdictKind::Question;
    verdict.refusal = EntryRefusal::OvernightNotConfirmed;
    verdict.title = "Create Overnight Task?";
    verdict.text = "Please confirm you are creating a task that spans multiple days.";
    verdict.buttons = {"Create", "NO!"};
    return verdict;
}

std::optional<EntryVerdict> CheckRunningOverlap(const TimeSheetEntry& entry, const CalendarDate& date, int startSeconds,
                                                EntryCheckSource& data) {
    const std::optional<RunningPeriod> running = data.CurrentPeriod();
    if (!running) return std::nullopt;
    const std::time_t t1 = LocalInstant(date, startSeconds);
    const std::time_t e1 = t1 + entry.duration;
    // The running period counts from its start up to now.
    if (OverlapOfInstants(t1, e1, running->start, Clock::Now()) == kNoOverlap) return std::nullopt;
    return Message(EntryRefusal::OverlapsRunning, "Period overlaps",
                   "An entered period overlaps with the currently active task:\r\n\"" + running->fullName +
                       "\"\r\nStarted: " + TimeOfDayText(running->start) + "\r\nPlease check period's start/end.");
}

// The message for an overlap with a stored period that starts at `start`;
// code 1 moves the end time to its start, code 2 the start time to its end.
EntryVerdict StoredOverlapVerdict(const TimeSheetEntry& stored, std::time_t start, OverlapCode code,
                                  EntryCheckSource& data) {
    const int storedEnd = LocalSecondsOfDay(start + stored.duration);
    EntryVerdict verdict = Message(EntryRefusal::OverlapsStored, "Period overlaps",
                                   "An entered period overlaps with period of task:\r\n\"" +
                                       data.TaskLabel(stored.task) + "\"\r\nPeriod: " + stored.start + " - " +
                                       FormatClockTime(storedEnd) + "\r\nPlease check period's start/end.");
    // When the new period's end lies inside the stored one the end time is moved to the stored
    // start, when its start lies inside the start time is moved to the stored end; inside and
    // covering overlaps carry no adjustment.
    if (code == kOverlapRunsInto) {
        verdict.adjustControl = kEntryEndTime;
        verdict.adjustSeconds = static_cast<int>(HmsSeconds(stored.start));
    } else if (code == kOverlapRunsFrom) {
        verdict.adjustControl = kEntryStartTime;
        verdict.adjustSeconds = storedEnd;
    }
    return verdict;
}

// The first stored period that the new one overlaps, comparing real periods
// [start, start + duration): the new period's day and the days before and
// after it, whose periods can reach across midnight. Touching ends do not
// overlap. The entry being edited is passed over once (it is about to be
// replaced), so an overlap with any other period behind it is still found.
std::optional<EntryVerdict> CheckStoredOverlap(const TimeSheetEntry& entry, const CalendarDate& date, int startSeconds,
                                               const TimeSheetEntry& opened, EntryCheckSource& data) {
    const std::time_t t1 = LocalInstant(date, startSeconds);
    const std::time_t e1 = t1 + entry.duration;
    bool editedPassed = false;
    for (const CalendarDate& day : {NeighbourDate(date, -1), date, NeighbourDate(date, 1)}) {
        const std::string dayText = DateText(day);
        for (const TimeSheetEntry& stored : data.ReadDay(entry.user, dayText)) {
            // Entries with an empty start are bare durations and have no period to overlap.
            if (stored.start.empty()) continue;
            if (!editedPassed && stored == opened) {
                editedPassed = true;
                continue;
            }
            const std::time_t t2 = EntryStartTime(dayText, stored.start);
            const OverlapCode code = OverlapOfInstants(t1, e1, t2, t2 + stored.duration);
            if (code != kNoOverlap) return StoredOverlapVerdict(stored, t2, code, data);
        }
    }
    return std::nullopt;
}

}  // namespace

EntryVerdict CheckEntryForm(const EntryForm& form, const TimeSheetEntry& opened, EntryCheckSource& data,
                            bool overnightConfirmed) {
    const std::time_t now = Clock::Now();
    // A date whose midnight is still ahead of now is in the future.
    if (LocalInstant(form.date, 0) > now)
        return Message(EntryRefusal::FutureDate, "Invalid Date Entry", "The date must not be in the future");
    if (!form.taskId) return Message(EntryRefusal::NoTask, "Please Select a Task", "You should select a task");

    TimeSheetEntry entry = opened;
    entry.date = DateText(form.date);
    entry.task = std::to_string(*form.taskId);
    if (form.periodMode) {
        // The real seconds between start and end (an end before the start is
        // on the next day); a period that ends after now lies in the future.
        const int duration = ElapsedSeconds(form.date, form.startSeconds, form.endSeconds);
        const std::time_t start = LocalInstant(form.date, form.startSeconds);
        entry.start = FormatClockTime(form.startSeconds);
        // The start is checked first: a period that starts in the future is refused even if its
        // computed end were earlier.
        if (start > now || start + duration > now)
            return Message(EntryRefusal::FutureTime, "Future Entries Detected",
                           "The start and/or end time cannot be beyond the current date/time");
        // The overnight question comes only after the future check, so a future overnight period
        // is refused without asking.
        if (form.endSeconds < form.startSeconds && !overnightConfirmed) return OvernightQuestion();
        entry.duration = duration;
    } else {
        entry.start.clear();
        const DurationReading reading = ReadDurationField(form.durationText);
        if (!reading.ok) return Balloon(EntryRefusal::DurationField, kEntryDurationField, "", reading.message);
        // An untouched field keeps the seconds the entry had.
        entry.duration = reading.seconds / 60 == opened.duration / 60 ? opened.duration : reading.seconds;
    }

    // The limit is kMaxEntryNotesBytes, counted in bytes of the notes text.
    if (form.notes.size() > kMaxEntryNotesBytes)
        return Balloon(EntryRefusal::NotesTooLong, kEntryNotes, "Size longer than allowed",
                       "The size of the notes is more than 259 bytes.");
    entry.notes = form.notes;

    // Only periods are checked for overlap; the running period is checked before the stored ones.
    if (!entry.start.empty()) {
        if (auto verdict = CheckRunningOverlap(entry, form.date, form.startSeconds, data)) return *verdict;
        if (auto verdict = CheckStoredOverlap(entry, form.date, form.startSeconds, opened, data)) return *verdict;
    }

    EntryVerdict accepted;
    accepted.entry = entry;
    return accepted;
}

EntryVerdict CheckEntryFormAsking(const EntryForm& form, const TimeSheetEntry& opened, EntryCheckSource& data,
                                  Questioner& questioner) {
    EntryVerdict verdict = CheckEntryForm(form, opened, data, false);
    if (verdict.kind != EntryVerdictKind::Question) return verdict;
    // Any answer other than the first button ("Create") returns the question verdict, refused as
    // OvernightNotConfirmed.
    if (questioner.Ask(verdict.title, verdict.text, verdict.buttons) != 0) return verdict;
    // The second check reads the clock and the data again, so a change made while the question was
    // open is still caught.
    return CheckEntryForm(form, opened, data, true);
}
