// stint entry add / delete / edit: time sheet entries typed in by hand, with
// the entry dialog's checks and messages.

#include <iostream>
#include <optional>

#include "cli/TrackingCli.h"
#include "cli/TrackingCommands.h"
#include "prefs/RegionalSettings.h"
#include "store/DataLocations.h"
#include "store/EntryTime.h"
#include "store/EntryValidation.h"
#include "store/LClock.h"
#include "store/SettingsStore.h"
#include "store/TrackingData.h"

namespace {

const char* const kAddHelp =
    "usage: stint entry add --task ID --date YYYY-MM-DD\n"
    "                       (--start HH:MM[:SS] --end HH:MM[:SS] | --duration H:MM)\n"
    "                       [--notes TEXT] [--yes|--no] [--json]\n"
    "Adds an entry to your time sheet after the checks of the entry dialog. A period that passes\n"
    "midnight is created only when confirmed (on the terminal, or with --yes).\n"
    "Exit 0 added, 1 refused (the reason is printed), 2 usage.\n";
const char* const kDeleteHelp =
    "usage: stint entry delete --date YYYY-MM-DD --task ID [--start HH:MM:SS] --duration SECONDS|H:MM:SS\n"
    "                          [--notes TEXT] [--user NAME] [--json]\n"
    "Deletes the first entry of the day equal in all six values (no --start: a duration-only entry;\n"
    "--user defaults to your login name). Exit 0 deleted, 1 no such entry, 2 usage.\n";
const char* const kEditHelp =
    "usage: stint entry edit <the entry, as for delete>\n"
    "                        [--set-task ID] [--set-date YYYY-MM-DD]\n"
    "                        [--set-start HH:MM[:SS] --set-end HH:MM[:SS] | --set-duration H:MM]\n"
    "                        [--set-notes TEXT] [--yes|--no] [--json]\n"
    "Changes an entry after the checks of the entry dialog; an unchanged entry is not rewritten.\n"
    "Exit 0 done, 1 refused or no such entry, 2 usage.\n";

const std::set<std::string> kEntryOptions = {"date", "task", "start", "duration", "notes", "user"};

std::optional<LCalendarDate> ParseDateOption(const std::string& text) {
    int year, month, day;
    char end;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return LCalendarDate{year, month, day};
}

std::optional<int> ParseTimeOption(const std::string& text) {
    int hours, minutes, seconds = 0;
    char end;
    const int read = std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end);
    if ((read != 2 && read != 3) || (read == 2 && text.size() > 5)) return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) return std::nullopt;
    return hours * 3600 + minutes * 60 + seconds;
}

bool IsTaskId(const std::string& text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
}

// The task as the entry dialog's list offers it: closed tasks only when they
// are the entry's own, complete tasks not in new mode.
std::optional<unsigned> OfferedTask(LDataStoreTracking& data, const std::string& taskId, const std::string& ownTask,
                                    bool newMode) {
    if (!IsTaskId(taskId)) return std::nullopt;
    const LTrackedTask task = data.ReadTask(taskId);
    if (!task.exists) return std::nullopt;
    const bool own = taskId == ownTask;
    if (task.closed && !own) return std::nullopt;
    if (task.complete && newMode) return std::nullopt;
    return static_cast<unsigned>(std::stoul(taskId));
}

void PrintEntry(const TimeSheetEntry& entry, const char* verb, bool json) {
    if (json) {
        std::cout << "{\"date\":" << JsonString(entry.date) << ",\"user\":" << JsonString(entry.user)
                  << ",\"task\":" << JsonString(entry.task) << ",\"start\":" << JsonString(entry.start)
                  << ",\"duration\":" << entry.duration << ",\"notes\":" << JsonString(entry.notes) << "}\n";
        return;
    }
    std::cout << verb << " " << entry.date << " " << (entry.start.empty() ? "(duration)" : entry.start) << " "
              << FormatDuration(entry.duration) << " on task " << entry.task << ".\n";
}

// Runs the checks; prints what refuses the entry. True when accepted.
bool CheckForm(const LEntryForm& form, const TimeSheetEntry& opened, LDataStoreTracking& data,
               LCommandQuestioner& questioner, LEntryVerdict& verdict) {
    LActiveTask tracker(data, questioner, data.Store().user);
    LDataStoreEntryCheck checkData(data, tracker);
    verdict = CheckEntryFormAsking(form, opened, checkData, questioner);
    if (verdict.Accepted()) return true;
    if (verdict.kind != LEntryVerdictKind::Question) Refuse(verdict.title, verdict.text);
    return false;
}

// The six values naming a stored entry.
std::optional<TimeSheetEntry> NamedEntry(const LCommandLine& line, std::string& problem) {
    const std::optional<LCalendarDate> date = ParseDateOption(line.Value("date"));
    if (!date) return problem = "--date YYYY-MM-DD is needed", std::nullopt;
    if (!IsTaskId(line.Value("task"))) return problem = "--task ID is needed", std::nullopt;
    if (!line.Has("duration")) return problem = "--duration is needed", std::nullopt;
    const std::string duration = line.Value("duration");
    TimeSheetEntry entry;
    entry.date = DateText(*date);
    entry.user = line.Has("user") ? line.Value("user") : LoginName();
    entry.task = line.Value("task");
    entry.start = line.Value("start");
    entry.duration = duration.find(':') != std::string::npos ? static_cast<int>(HmsSeconds(duration)) : std::atoi(duration.c_str());
    entry.notes = line.Value("notes");
    return entry;
}

bool IsStored(LDataStoreTracking& data, const TimeSheetEntry& entry) {
    for (const TimeSheetEntry& stored : ReadDayEntries(data.Store().timeSheets, entry.user, entry.date))
        if (stored == entry) return true;
    return false;
}

// Fills the period or duration of a form from `prefix`start/end/duration
// options; a start or end not given keeps the form's.
bool ApplyPeriodOptions(const LCommandLine& line, const std::string& prefix, LEntryForm& form, std::string& problem) {
    const bool period = line.Has(prefix + "start") || line.Has(prefix + "end");
    if (period && line.Has(prefix + "duration"))
        return problem = "give --" + prefix + "start and --" + prefix + "end, or --" + prefix + "duration", false;
    for (const auto& [option, seconds] : {std::pair{"start", &form.startSeconds}, std::pair{"end", &form.endSeconds}}) {
        if (!line.Has(prefix + option)) continue;
        const std::optional<int> time = ParseTimeOption(line.Value(prefix + option));
        if (!time) return problem = "--" + prefix + option + " needs HH:MM[:SS]", false;
        *seconds = *time;
    }
    if (period) form.periodMode = true;
    if (line.Has(prefix + "duration")) {
        form.periodMode = false;
        form.durationText = line.Value(prefix + "duration");
    }
    return true;
}

}  // namespace

int CommandEntryAdd(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {"task", "date", "start", "end", "duration", "notes"});
    if (line.Has("help")) return std::cout << kAddHelp, kExitDone;
    if (!line.error.empty() || !line.words.empty())
        return UsageError(line.error.empty() ? "unexpected argument " + line.words[0] : line.error, kAddHelp);
    const std::optional<LCalendarDate> date = ParseDateOption(line.Value("date"));
    if (!date) return UsageError("--date YYYY-MM-DD is needed", kAddHelp);
    if (!line.Has("task")) return UsageError("--task ID is needed", kAddHelp);
    if (!line.Has("duration") && !(line.Has("start") && line.Has("end")))
        return UsageError("give --start and --end, or --duration", kAddHelp);

    LEntryForm form;
    form.date = *date;
    std::string problem;
    if (!ApplyPeriodOptions(line, "", form, problem)) return UsageError(problem, kAddHelp);
    form.notes = line.Value("notes");

    const DataStore store = OpenProgramDataStore();
    LDataStoreTracking data(store);
    form.taskId = OfferedTask(data, line.Value("task"), "", true);
    const TimeSheetEntry opened{DateText(*date), store.user, line.Value("task"), "", 0, ""};
    LCommandQuestioner questioner(line);
    LEntryVerdict verdict;
    if (!CheckForm(form, opened, data, questioner, verdict)) return kExitRefused;
    if (!data.AppendEntry(verdict.entry)) return Refuse("", RecordFailedText(verdict.entry));
    // As "New Entry" does: the next entry is proposed after this one.
    SetIntSetting("Settings", "LastEntryDuration", verdict.entry.duration);
    SetSetting("Settings", "LastEntryTime", verdict.entry.start);
    PrintEntry(verdict.entry, "Added", line.Has("json"));
    return kExitDone;
}

int CommandEntryDelete(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, kEntryOptions);
    if (line.Has("help")) return std::cout << kDeleteHelp, kExitDone;
    if (!line.error.empty() || !line.words.empty())
        return UsageError(line.error.empty() ? "unexpected argument " + line.words[0] : line.error, kDeleteHelp);
    std::string problem;
    const std::optional<TimeSheetEntry> entry = NamedEntry(line, problem);
    if (!entry) return UsageError(problem, kDeleteHelp);

    const DataStore store = OpenProgramDataStore();
    LDataStoreTracking data(store);
    if (!IsStored(data, *entry) || !DeleteEntry(store.timeSheets, *entry)) return Refuse("", "There is no such entry.");
    PrintEntry(*entry, "Deleted", line.Has("json"));
    return kExitDone;
}

int CommandEntryEdit(const std::vector<std::string>& args) {
    std::set<std::string> options = kEntryOptions;
    options.insert({"set-task", "set-date", "set-start", "set-end", "set-duration", "set-notes"});
    const LCommandLine line = ParseCommandLine(args, options);
    if (line.Has("help")) return std::cout << kEditHelp, kExitDone;
    if (!line.error.empty() || !line.words.empty())
        return UsageError(line.error.empty() ? "unexpected argument " + line.words[0] : line.error, kEditHelp);
    std::string problem;
    const std::optional<TimeSheetEntry> old = NamedEntry(line, problem);
    if (!old) return UsageError(problem, kEditHelp);

    LEntryOpening opening = OpenEntryForm(*old, false, LClock::Now());
    LEntryForm& form = opening.form;
    if (line.Has("set-date")) {
        const std::optional<LCalendarDate> date = ParseDateOption(line.Value("set-date"));
        if (!date) return UsageError("--set-date needs YYYY-MM-DD", kEditHelp);
        form.date = *date;
    }
    if (!ApplyPeriodOptions(line, "set-", form, problem)) return UsageError(problem, kEditHelp);
    if (line.Has("set-notes")) form.notes = line.Value("set-notes");

    const DataStore store = OpenProgramDataStore();
    LDataStoreTracking data(store);
    if (!IsStored(data, *old)) return Refuse("", "There is no such entry.");
    form.taskId = OfferedTask(data, line.Has("set-task") ? line.Value("set-task") : old->task, old->task, false);
    LCommandQuestioner questioner(line);
    LEntryVerdict verdict;
    if (!CheckForm(form, opening.opened, data, questioner, verdict)) return kExitRefused;
    // The new line is written before the old one goes, so a failure never loses the entry.
    if (verdict.entry != *old) {
        if (!data.AppendEntry(verdict.entry)) return Refuse("", RecordFailedText(verdict.entry));
        DeleteEntry(store.timeSheets, *old);
    }
    PrintEntry(verdict.entry, "Saved", line.Has("json"));
    return kExitDone;
}
