#include "tracking/EntryValidation.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <strings.h>

#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"
#include "store/LClock.h"

LEntryOpening OpenEntryForm(const TimeSheetEntry& entry, bool newMode, std::time_t now) {
    LEntryOpening opening;
    LEntryForm& form = opening.form;
    form.periodMode = !entry.start.empty();

    const std::time_t startInstant =
        EntryStartTime(entry.date, entry.start.empty() ? TimeOfDayText(now - entry.duration) : entry.start);
    form.date = LocalDateOf(startInstant);
    form.startSeconds = LocalSecondsOfDay(startInstant);
    form.endSeconds = LocalSecondsOfDay(std::min<std::time_t>(now, startInstant + entry.duration));

    if (!entry.task.empty() && entry.task.find_first_not_of("0123456789") == std::string::npos)
        form.taskId = static_cast<unsigned>(std::strtoul(entry.task.c_str(), nullptr, 10));

    opening.opened = entry;
    if (newMode) opening.opened.duration = 0;
    form.durationText = DurationFieldText(opening.opened.duration);
    form.notes = entry.notes;
    return opening;
}

std::vector<LEntryTaskChoice> EntryTaskChoices(const std::vector<TaskInfo>& tasks, const std::string& entryTask,
                                               bool newMode) {
    std::map<std::string, unsigned> byText;  // std::string orders by unsigned bytes
    for (const TaskInfo& task : tasks) {
        const bool own = strcasecmp(task.id.c_str(), entryTask.c_str()) == 0;
        if (task.closed && !own) continue;
        if (task.complete && newMode) continue;
        byText[task.account + ">" + task.fullName] = static_cast<unsigned>(std::strtoul(task.id.c_str(), nullptr, 10));
    }
    std::vector<LEntryTaskChoice> choices;
    for (const auto& [text, taskId] : byText) choices.push_back({text, taskId});
    return choices;
}

namespace {

LEntryVerdict Message(LEntryRefusal refusal, const std::string& title, const std::string& text) {
    LEntryVerdict verdict;
    verdict.kind = LEntryVerdictKind::Message;
    verdict.refusal = refusal;
    verdict.title = title;
    verdict.text = text;
    verdict.buttons = {"OK"};
    return verdict;
}

LEntryVerdict Balloon(LEntryRefusal refusal, int control, const std::string& title, const std::string& text) {
    LEntryVerdict verdict;
    verdict.kind = LEntryVerdictKind::Balloon;
    verdict.refusal = refusal;
    verdict.control = control;
    verdict.title = title;
    verdict.text = text;
    return verdict;
}

LEntryVerdict OvernightQuestion() {
    LEntryVerdict verdict;
    verdict.kind = LEntryVerdictKind::Question;
    verdict.refusal = LEntryRefusal::OvernightNotConfirmed;
    verdict.title = "Create Overnight Task?";
    verdict.text = "Please confirm you are creating a task that spans multiple days.";
    verdict.buttons = {"Create", "NO!"};
    return verdict;
}

std::optional<LEntryVerdict> CheckRunningOverlap(const TimeSheetEntry& entry, const LCalendarDate& date,
                                                 int startSeconds, LEntryCheckData& data) {
    const std::optional<LRunningPeriod> running = data.RunningPeriod();
    if (!running) return std::nullopt;
    const std::time_t t1 = LocalInstant(date, startSeconds);
    const std::time_t e1 = t1 + entry.duration;
    if (OverlapOfInstants(t1, e1, running->start, LClock::Now()) == kNoOverlap) return std::nullopt;
    return Message(LEntryRefusal::OverlapsRunning, "Period overlaps",
                   "An entered period overlaps with the currently active task:\r\n\"" + running->fullName +
                       "\"\r\nStarted: " + TimeOfDayText(running->start) +
                       "\r\nPlease check period's start/end.");
}

// The message for an overlap with a stored period that starts at `start`;
// code 1 moves the end time to its start, code 2 the start time to its end.
LEntryVerdict StoredOverlapVerdict(const TimeSheetEntry& stored, std::time_t start, LOverlapCode code,
                                   LEntryCheckData& data) {
    const int storedEnd = LocalSecondsOfDay(start + stored.duration);
    LEntryVerdict verdict = Message(LEntryRefusal::OverlapsStored, "Period overlaps",
                                    "An entered period overlaps with period of task:\r\n\"" +
                                        data.TaskLabel(stored.task) + "\"\r\nPeriod: " + stored.start + " - " +
                                        FormatClockTime(storedEnd) + "\r\nPlease check period's start/end.");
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
std::optional<LEntryVerdict> CheckStoredOverlap(const TimeSheetEntry& entry, const LCalendarDate& date,
                                                int startSeconds, const TimeSheetEntry& opened,
                                                LEntryCheckData& data) {
    const std::time_t t1 = LocalInstant(date, startSeconds);
    const std::time_t e1 = t1 + entry.duration;
    bool editedPassed = false;
    for (const LCalendarDate& day : {NeighbourDate(date, -1), date, NeighbourDate(date, 1)}) {
        const std::string dayText = DateText(day);
        for (const TimeSheetEntry& stored : data.ReadDay(entry.user, dayText)) {
            if (stored.start.empty()) continue;
            if (!editedPassed && stored == opened) {
                editedPassed = true;
                continue;
            }
            const std::time_t t2 = EntryStartTime(dayText, stored.start);
            const LOverlapCode code = OverlapOfInstants(t1, e1, t2, t2 + stored.duration);
            if (code != kNoOverlap) return StoredOverlapVerdict(stored, t2, code, data);
        }
    }
    return std::nullopt;
}

}  // namespace

LEntryVerdict CheckEntryForm(const LEntryForm& form, const TimeSheetEntry& opened, LEntryCheckData& data,
                             bool overnightConfirmed) {
    const std::time_t now = LClock::Now();
    if (LocalInstant(form.date, 0) > now)
        return Message(LEntryRefusal::FutureDate, "Invalid Date Entry", "The date must not be in the future");
    if (!form.taskId) return Message(LEntryRefusal::NoTask, "Please Select a Task", "You should select a task");

    TimeSheetEntry entry = opened;
    entry.date = DateText(form.date);
    entry.task = std::to_string(*form.taskId);
    if (form.periodMode) {
        // The real seconds between start and end (an end before the start is
        // on the next day); a period that ends after now lies in the future.
        const int duration = ElapsedSeconds(form.date, form.startSeconds, form.endSeconds);
        const std::time_t start = LocalInstant(form.date, form.startSeconds);
        entry.start = FormatClockTime(form.startSeconds);
        if (start > now || start + duration > now)
            return Message(LEntryRefusal::FutureTime, "Future Entries Detected",
                           "The start and/or end time cannot be beyond the current date/time");
        if (form.endSeconds < form.startSeconds && !overnightConfirmed) return OvernightQuestion();
        entry.duration = duration;
    } else {
        entry.start.clear();
        const LDurationReading reading = ReadDurationField(form.durationText);
        if (!reading.ok) return Balloon(LEntryRefusal::DurationField, kEntryDurationField, "", reading.message);
        // An untouched field keeps the seconds the entry had.
        entry.duration = reading.seconds / 60 == opened.duration / 60 ? opened.duration : reading.seconds;
    }

    if (form.notes.size() > kMaxEntryNotesBytes)
        return Balloon(LEntryRefusal::NotesTooLong, kEntryNotes, "Size longer than allowed",
                       "The size of the notes is more than 259 bytes.");
    entry.notes = form.notes;

    if (!entry.start.empty()) {
        if (auto verdict = CheckRunningOverlap(entry, form.date, form.startSeconds, data)) return *verdict;
        if (auto verdict = CheckStoredOverlap(entry, form.date, form.startSeconds, opened, data)) return *verdict;
    }

    LEntryVerdict accepted;
    accepted.entry = entry;
    return accepted;
}

LEntryVerdict CheckEntryFormAsking(const LEntryForm& form, const TimeSheetEntry& opened, LEntryCheckData& data,
                                   LQuestioner& questioner) {
    LEntryVerdict verdict = CheckEntryForm(form, opened, data, false);
    if (verdict.kind != LEntryVerdictKind::Question) return verdict;
    if (questioner.Ask(verdict.title, verdict.text, verdict.buttons) != 0) return verdict;
    return CheckEntryForm(form, opened, data, true);
}
