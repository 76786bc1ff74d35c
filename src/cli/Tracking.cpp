// stint start [ID], stint stop, stint status: the running task, shared with
// the main window through the settings.

#include <iostream>

#include "cli/TrackingCli.h"
#include "cli/TrackingCommands.h"
#include "prefs/RegionalSettings.h"
#include "store/DataLocations.h"
#include "store/EntryTime.h"
#include "store/LClock.h"
#include "store/TaskMarks.h"
#include "store/TrackingData.h"

namespace {

const char* const kStartHelp =
    "usage: stint start [ID] [--json]\n"
    "Makes task ID the current task (stopping and recording a period on another task) and starts it.\n"
    "Without ID the current task starts. Exit 0 started or already running, 1 refused, 2 usage.\n";
const char* const kStopHelp =
    "usage: stint stop [--yes|--no] [--json]\n"
    "Stops the running period and records it in the time sheet. A period of more than a day is\n"
    "recorded only when confirmed (on the terminal, or with --yes). Exit 0 done, 1 refused, 2 usage.\n";
const char* const kStatusHelp =
    "usage: stint status [--json]\n"
    "Shows the current task and its running period. --json prints\n"
    "{\"current_task\",\"full_name\",\"active\",\"start\",\"elapsed\"} (start as local \"YYYY-MM-DD HH:MM:SS\").\n";

const char* const kMarkHelp =
    "usage: stint task mark ID (complete|closed) (on|off) [--json]\n"
    "Sets or clears the mark on the task and every task below it. When the current task is among\n"
    "them, its running period is recorded and there is no current task any more.\n"
    "Exit 0 done, 1 no such task, 2 usage.\n";
const char* const kDeleteTaskHelp =
    "usage: stint task delete ID [--yes|--no] [--json]\n"
    "Deletes the task, every task below it and all your entries on them, after confirmation\n"
    "(on the terminal, or with --yes). Exit 0 deleted, 1 refused or no such task, 2 usage.\n";

const char* const kClosedOrCompleteBalloon = "You can't start closed or complete task. Select another one.";

void PrintStatus(LActiveTask& tracker, LTrackingData& data, bool json) {
    const std::string taskId = tracker.CurrentTask();
    const std::optional<LRunningPeriod> running = tracker.RunningPeriod();
    const std::string fullName = taskId.empty() ? std::string() : data.ReadTask(taskId).fullName;
    std::string start, elapsed;
    if (running) {
        start = DateText(running->start) + " " + TimeOfDayText(running->start);
        elapsed = FormatDuration(LClock::Now() - running->start);
    }
    if (json) {
        auto textOrNull = [](const std::string& text) { return text.empty() ? std::string("null") : JsonString(text); };
        std::cout << "{\"current_task\":" << textOrNull(taskId) << ",\"full_name\":" << textOrNull(fullName)
                  << ",\"active\":" << (running ? "true" : "false") << ",\"start\":" << textOrNull(start)
                  << ",\"elapsed\":" << textOrNull(elapsed) << "}\n";
        return;
    }
    if (taskId.empty())
        std::cout << "No current task.\n";
    else if (running)
        std::cout << "Active: " << fullName << " (task " << taskId << ")\nStarted: " << start << "\nElapsed: " << elapsed
                  << "\n";
    else
        std::cout << "Inactive: " << fullName << " (task " << taskId << ")\n";
}

// The program's data, the tracker over it and the way this command answers questions.
struct TrackerSession {
    explicit TrackerSession(const LCommandLine& line)
        : store(OpenProgramDataStore()), data(store), questioner(line), tracker(data, questioner, store.user) {}
    DataStore store;
    LDataStoreTracking data;
    LCommandQuestioner questioner;
    LActiveTask tracker;
};

}  // namespace

int CommandStart(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {});
    if (line.Has("help")) return std::cout << kStartHelp, kExitDone;
    if (!line.error.empty() || line.words.size() > 1) return UsageError(line.error.empty() ? "too many arguments" : line.error, kStartHelp);

    TrackerSession session(line);
    auto& [store, data, questioner, tracker] = session;
    if (!line.words.empty()) {
        const std::string& taskId = line.words[0];
        const LTrackedTask task = data.ReadTask(taskId);
        if (!task.exists) return Refuse("", "There is no task " + taskId + ".");
        if (!tracker.MakeCurrentTask(taskId)) return Refuse("", kClosedOrCompleteBalloon);
    }
    switch (tracker.StartCurrentTask()) {
        case LStartOutcome::NoCurrentTask: return Refuse("", kNoCurrentTaskBalloon);
        case LStartOutcome::ClosedOrComplete: return Refuse("", kClosedOrCompleteBalloon);
        case LStartOutcome::Started:
        case LStartOutcome::AlreadyRunning: break;
    }
    PrintStatus(tracker, data, line.Has("json"));
    return kExitDone;
}

int CommandStop(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {});
    if (line.Has("help")) return std::cout << kStopHelp, kExitDone;
    if (!line.error.empty() || !line.words.empty()) return UsageError(line.error.empty() ? "too many arguments" : line.error, kStopHelp);

    TrackerSession session(line);
    auto& [store, data, questioner, tracker] = session;
    const LStopResult stop = tracker.StopActiveTask(0);
    switch (stop.outcome) {
        case LStopOutcome::Declined: return kExitRefused;
        case LStopOutcome::WriteFailed: return Refuse("", RecordFailedText(stop.entry));
        default: break;
    }
    if (line.Has("json")) {
        std::cout << "{\"recorded\":" << (stop.Recorded() ? "true" : "false");
        if (stop.Recorded())
            std::cout << ",\"date\":" << JsonString(stop.entry.date) << ",\"task\":" << JsonString(stop.entry.task)
                      << ",\"start\":" << JsonString(stop.entry.start) << ",\"duration\":" << stop.entry.duration;
        std::cout << "}\n";
    } else if (stop.Recorded()) {
        std::cout << "Recorded " << stop.entry.date << " " << stop.entry.start << " "
                  << FormatDuration(stop.entry.duration) << " on task " << stop.entry.task << ".\n";
    } else if (stop.outcome == LStopOutcome::NotRunning) {
        std::cout << "No task is running.\n";
    } else {
        std::cout << "Stopped; nothing to record.\n";
    }
    return kExitDone;
}

int CommandStatus(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {});
    if (line.Has("help")) return std::cout << kStatusHelp, kExitDone;
    if (!line.error.empty() || !line.words.empty()) return UsageError(line.error.empty() ? "too many arguments" : line.error, kStatusHelp);
    TrackerSession session(line);
    auto& [store, data, questioner, tracker] = session;
    PrintStatus(tracker, data, line.Has("json"));
    return kExitDone;
}

int CommandTaskMark(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {});
    if (line.Has("help")) return std::cout << kMarkHelp, kExitDone;
    if (!line.error.empty()) return UsageError(line.error, kMarkHelp);
    if (line.words.size() != 3 || (line.words[1] != "complete" && line.words[1] != "closed") ||
        (line.words[2] != "on" && line.words[2] != "off"))
        return UsageError("expected ID (complete|closed) (on|off)", kMarkHelp);

    TrackerSession session(line);
    auto& [store, data, questioner, tracker] = session;
    const std::string& taskId = line.words[0];
    const char* mark = line.words[1] == "complete" ? kFieldComplete : kFieldClosed;
    if (!SetMarkOnSubtree(store, tracker, mark, taskId, line.words[2] == "on"))
        return Refuse("", "There is no task " + taskId + ".");
    PrintStatus(tracker, data, line.Has("json"));
    return kExitDone;
}

int CommandTaskDelete(const std::vector<std::string>& args) {
    const LCommandLine line = ParseCommandLine(args, {});
    if (line.Has("help")) return std::cout << kDeleteTaskHelp, kExitDone;
    if (!line.error.empty() || line.words.size() != 1)
        return UsageError(line.error.empty() ? "expected one task ID" : line.error, kDeleteTaskHelp);

    TrackerSession session(line);
    auto& [store, data, questioner, tracker] = session;
    const std::string& taskId = line.words[0];
    const LTrackedTask task = data.ReadTask(taskId);
    if (!task.exists) return Refuse("", "There is no task " + taskId + ".");
    if (questioner.Ask("Confirm Delete", "Are you sure you want to delete the task " + task.fullName + "?",
                       {"Delete", "Cancel"}) != 0)
        return kExitRefused;
    DeleteTaskFromWindow(store, tracker, taskId);
    PrintStatus(tracker, data, line.Has("json"));
    return kExitDone;
}
