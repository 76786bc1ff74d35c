// stint entry add / delete / edit: time sheet entries typed in by hand, with
// the entry dialog's checks and messages.

#include <cstdio>
#include <optional>

#include "cli/CliCommand.h"
#include "cli/CliDates.h"
#include "cli/CliQuestioner.h"
#include "cli/JsonWriter.h"
#include "format/RegionalSettings.h"
#include "store/DataLocations.h"
#include "tracking/EntrySaving.h"
#include "tracking/EntryTime.h"
#include "tracking/EntryValidation.h"
#include "store/Clock.h"
#include "tracking/StoredTracking.h"

namespace {

// Reads HH:MM or HH:MM:SS into seconds since midnight. For example, "9:05" gives 9*3600 + 5*60 =
// 32700 and "09:05:30" gives 32730. Each %2d takes at most two digits.
std::optional<int> ParseTimeOption(const std::string& text) {
    int hours, minutes, seconds = 0;
    char end;
    const int read = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end);
    // A fourth conversion means text trails the seconds, so read 4 is refused. With only two
    // fields read, anything longer than five characters is refused too, so "09:05x" and "09:05:"
    // both fail.
    if ((read != 2 && read != 3) || (read == 2 && text.size() > 5)) return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

// Digits only and at most nine of them, so 999999999 is the largest id and the stoul in
// OfferedTask stays within unsigned range.
bool IsTaskId(const std::string& text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The task as the entry dialog's list offers it: closed tasks only when they
// are the entry's own, complete tasks not in new mode.
std::optional<unsigned> OfferedTask(StoredTracking& data, const std::string& taskId, const std::string& ownTask,
                                    bool newMode) {
    // Every refusal below leaves form.taskId empty instead of naming a task.
    if (!IsTaskId(taskId)) return std::nullopt;
    const TrackedTask task = data.ReadTask(taskId);
    if (!task.exists) return std::nullopt;
    // A new entry passes an empty ownTask, which never equals a non-empty id, so only an edit can
    // keep a closed task it already had.
    const bool own = taskId == ownTask;
    if (task.closed && !own) return std::nullopt;
    if (task.complete && newMode) return std::nullopt;
    return static_cast<unsigned>(std::stoul(taskId));
}

// Prints a JSON object or a sentence with the verb, date, start (or "(duration)" for an entry
// without one), formatted duration and task. It always returns kCliDone, so the commands can
// return its result directly.
int PrintEntry(const TimeSheetEntry& entry, const char* verb, bool json) {
    if (json) {
        JsonWriter out;
        out.BeginObject()
            .Field("date", entry.date)
            .Field("user", entry.user)
            .Field("task", entry.task)
            .Field("start", entry.start)
            .Field("duration", entry.duration)
            .Field("notes", entry.notes)
            .EndObject();
        std::printf("%s\n", out.Text().c_str());
    } else {
        std::printf("%s %s %s %s on task %s.\n", verb, entry.date.c_str(),
                    entry.start.empty() ? "(duration)" : entry.start.c_str(), FormatDuration(entry.duration).c_str(),
                    entry.task.c_str());
    }
    return kCliDone;
}

// Runs the checks and stores the entry as the entry dialog does (`original`:
// the entry an edit replaces); prints what refuses it or why it could not be
// written. True when accepted.
bool StoreForm(const EntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
               StoredTracking& data, TerminalQuestioner& questioner, EntryVerdict& verdict) {
    // The tracker and the check share `data` and the terminal questioner, so the checks see the
    // user's running task and put their questions to the terminal or to --yes/--no.
    RunningTask tracker(data, questioner, data.Store().user);
    StoredEntryCheck checkData(data, tracker);
    verdict = StoreEntryForm(form, opened, original, data.Store().timeSheets, checkData, questioner);
    if (verdict.Accepted()) return true;
    // A Question verdict prints nothing here. Every other refusal is shown through RefuseMessage
    // with the verdict's title and text.
    if (verdict.kind != EntryVerdictKind::Question) RefuseMessage(verdict.title, verdict.text);
    return false;
}

// The six values naming a stored entry.
std::optional<TimeSheetEntry> NamedEntry(const CliArgs& args, std::string& problem) {
    // Builds the exact entry to look for among the stored ones. --user defaults to the login name,
    // and a missing --start or --notes stays empty, so with no --start the entry named is
    // duration-only.
    const std::optional<CalendarDate> date = ParseDateOption(args.Value("date"));
    if (!date) return problem = "--date YYYY-MM-DD is needed", std::nullopt;
    if (!IsTaskId(args.Value("task"))) return problem = "--task ID is needed", std::nullopt;
    if (!args.Has("duration")) return problem = "--duration is needed", std::nullopt;
    const std::string duration = args.Value("duration");
    TimeSheetEntry entry;
    entry.date = DateText(*date);
    entry.user = args.Has("user") ? args.Value("user") : LoginName();
    entry.task = args.Value("task");
    entry.start = args.Value("start");
    // A duration containing a colon goes through HmsSeconds; otherwise it is whole seconds read by
    // atoi, which gives 0 for text that is not a number.
    entry.duration =
        duration.find(':') != std::string::npos ? static_cast<int>(HmsSeconds(duration)) : std::atoi(duration.c_str());
    entry.notes = args.Value("notes");
    return entry;
}

// The comparison uses all six values, so an entry that differs only in its notes is not found.
bool IsStored(StoredTracking& data, const TimeSheetEntry& entry) {
    for (const TimeSheetEntry& stored : ReadDayEntries(data.Store().timeSheets, entry.user, entry.date))
        if (stored == entry) return true;
    return false;
}

// Fills the period or duration of a form from `prefix`start/end/duration
// options; a start or end not given keeps the form's.
bool ApplyPeriodOptions(const CliArgs& args, const std::string& prefix, EntryForm& form, std::string& problem) {
    // Either bound alone sets period mode; the other bound keeps the value the form already had,
    // which is the opened entry's value when editing.
    const bool period = args.Has(prefix + "start") || args.Has(prefix + "end");
    if (period && args.Has(prefix + "duration"))
        return problem = "give --" + prefix + "start and --" + prefix + "end, or --" + prefix + "duration", false;
    // Both bounds are parsed the same way. The first bad one stops with its own option name, such
    // as "--set-end needs HH:MM[:SS]".
    for (const auto& [option, seconds] : {std::pair{"start", &form.startSeconds}, std::pair{"end", &form.endSeconds}}) {
        if (!args.Has(prefix + option)) continue;
        const std::optional<int> time = ParseTimeOption(args.Value(prefix + option));
        if (!time) return problem = "--" + prefix + option + " needs HH:MM[:SS]", false;
        *seconds = *time;
    }
    if (period) form.periodMode = true;
    // A duration turns period mode off and is kept as text for the form's own parsing.
    if (args.Has(prefix + "duration")) {
        form.periodMode = false;
        form.durationText = args.Value(prefix + "duration");
    }
    return true;
}

int NoSuchEntry() { return Refuse("There is no such entry."); }

// All usage checks come before the store is opened, so a usage error reads no data.
int AddEntry(const CliCommand& command, const CliArgs& args) {
    const std::optional<CalendarDate> date = ParseDateOption(args.Value("date"));
    if (!date) return UsageError(command, "--date YYYY-MM-DD is needed");
    if (!args.Has("task")) return UsageError(command, "--task ID is needed");
    // Only --duration, or both --start and --end, is accepted here. A lone --start is refused even
    // though ApplyPeriodOptions would take it.
    if (!args.Has("duration") && !(args.Has("start") && args.Has("end")))
        return UsageError(command, "give --start and --end, or --duration");
    EntryForm form;
    form.date = *date;
    std::string problem;
    if (!ApplyPeriodOptions(args, "", form, problem)) return UsageError(command, problem);
    form.notes = args.Value("notes");

    const DataStore store = OpenProgramDataStore();
    StoredTracking data(store);
    // New mode: an unknown, closed or complete task leaves the form without a task id.
    form.taskId = OfferedTask(data, args.Value("task"), "", true);
    // The opened entry carries the date, the store's user and the typed task, with no start, zero
    // duration and no notes.
    const TimeSheetEntry opened{DateText(*date), store.user, args.Value("task"), "", 0, ""};
    TerminalQuestioner questioner(args);
    EntryVerdict verdict;
    if (!StoreForm(form, opened, nullptr, data, questioner, verdict)) return kCliRefused;
    // As "New Entry" does: the next entry is proposed after this one.
    RememberLastEntry(verdict.entry);
    return PrintEntry(verdict.entry, "Added", args.json);
}

// The entry must be found by IsStored before DeleteEntry runs. Either step failing gives the same
// "no such entry" refusal.
int DeleteEntryCommand(const CliCommand& command, const CliArgs& args) {
    std::string problem;
    const std::optional<TimeSheetEntry> entry = NamedEntry(args, problem);
    if (!entry) return UsageError(command, problem);
    const DataStore store = OpenProgramDataStore();
    StoredTracking data(store);
    if (!IsStored(data, *entry) || !DeleteEntry(store.timeSheets, *entry)) return NoSuchEntry();
    return PrintEntry(*entry, "Deleted", args.json);
}

int EditEntry(const CliCommand& command, const CliArgs& args) {
    std::string problem;
    const std::optional<TimeSheetEntry> old = NamedEntry(args, problem);
    if (!old) return UsageError(command, problem);
    // The form starts from the named entry. Only the --set- options given afterwards change it;
    // every other field keeps the old value.
    EntryOpening opening = OpenEntryForm(*old, false, Clock::Now());
    EntryForm& form = opening.form;
    if (args.Has("set-date")) {
        const std::optional<CalendarDate> date = ParseDateOption(args.Value("set-date"));
        if (!date) return UsageError(command, "--set-date needs YYYY-MM-DD");
        form.date = *date;
    }
    if (!ApplyPeriodOptions(args, "set-", form, problem)) return UsageError(command, problem);
    if (args.Has("set-notes")) form.notes = args.Value("set-notes");

    const DataStore store = OpenProgramDataStore();
    StoredTracking data(store);
    // This runs after all options are parsed, so a usage mistake is reported before the entry is
    // looked up.
    if (!IsStored(data, *old)) return NoSuchEntry();
    // --set-task defaults to the old task. Passing old->task as the entry's own task lets an edit
    // keep a task that has since been closed.
    form.taskId = OfferedTask(data, args.Value("set-task", old->task), old->task, false);
    TerminalQuestioner questioner(args);
    EntryVerdict verdict;
    // opening.opened is the entry the form was opened with, and *old is the stored entry that the
    // save replaces.
    if (!StoreForm(form, opening.opened, &*old, data, questioner, verdict)) return kCliRefused;
    return PrintEntry(verdict.entry, "Saved", args.json);
}

// Each registration gives the command words, usage, help text, two positional-argument bounds
// (here 0 and 0, against day's 0 and 1), the options that take values, the flags, and the handler.
const CliRegistration kEntryCommands({
    {{"entry", "add"},
     "--task ID --date YYYY-MM-DD (--start HH:MM[:SS] --end HH:MM[:SS] | --duration H:MM) [--notes TEXT] "
     "[--yes|--no]",
     "Add an entry after the entry dialog's checks; a period passing midnight needs confirmation.",
     0,
     0,
     {"task", "date", "start", "end", "duration", "notes"},
     {"yes", "no"},
     AddEntry},
    {{"entry", "delete"},
     "--date YYYY-MM-DD --task ID [--start HH:MM:SS] --duration SECONDS|H:MM:SS [--notes TEXT] [--user NAME]",
     "Delete the first entry equal in all six values (no --start: a duration-only entry).",
     0,
     0,
     {"date", "task", "start", "duration", "notes", "user"},
     {},
     DeleteEntryCommand},
    {{"entry", "edit"},
     "ENTRY (as for delete) [--set-task ID] [--set-date YYYY-MM-DD] [--set-start HH:MM[:SS]] [--set-end HH:MM[:SS]] "
     "[--set-duration H:MM] [--set-notes TEXT] [--yes|--no]",
     "Change an entry after the entry dialog's checks; an unchanged entry is not rewritten.",
     0,
     0,
     {"date", "task", "start", "duration", "notes", "user", "set-task", "set-date", "set-start", "set-end",
      "set-duration", "set-notes"},
     {"yes", "no"},
     EditEntry},
});

}  // namespace
