// stint start/stop/status and task mark/delete: the running task, shared with
// the main window through the settings.

#include <cstdio>

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "cli/PeriodAt.h"
#include "cli/TrackerSession.h"
#include "format/RegionalSettings.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "tracking/TaskMarks.h"

namespace {

// Shared refusal for an ID that names no task record.
int NoSuchTask(const std::string& taskId) { return Refuse("There is no task " + taskId + "."); }

// Prints the current task and its running period, or the period that a
// window left running (it ended without stopping it).
int PrintStatus(TrackerSession& session, bool json) {
    const std::string taskId = session.tracker.CurrentTask();
    const std::optional<RunningPeriod> running = session.tracker.CurrentPeriod();
    // A left-running period is looked up only when a period is running; otherwise both stay empty.
    const std::optional<LeftPeriod> left = running ? RunningTask::LeftRunningPeriod() : std::nullopt;
    // An empty task ID skips the read, leaving the full name empty.
    const std::string fullName = taskId.empty() ? std::string() : session.data.ReadTask(taskId).fullName;
    std::string start, elapsed, lastSeen;
    if (running) {
        start = DateText(running->start) + " " + TimeOfDayText(running->start);
        // For a left-running period the elapsed time ends at its last alive time, not now: started
        // 09:00 and last alive 11:30 gives 2:30 even at 14:00.
        elapsed = FormatDuration((left ? left->lastAlive : Clock::Now()) - running->start);
    }
    if (left) lastSeen = DateText(left->lastAlive) + " " + TimeOfDayText(left->lastAlive);
    // JSON always has every field, with empty texts when there is no period. The text form uses
    // the first case that applies: no task, left running, running, otherwise inactive.
    if (json) {
        JsonWriter out;
        out.BeginObject()
            .Field("current_task", taskId)
            .Field("full_name", fullName)
            .Field("active", running.has_value())
            .Field("start", start)
            .Field("elapsed", elapsed)
            .Field("left_running", left.has_value())
            .Field("last_seen", lastSeen)
            .EndObject();
        std::printf("%s\n", out.Text().c_str());
    } else if (taskId.empty()) {
        std::printf("No current task.\n");
    } else if (left) {
        std::printf(
            "Left running: %s (task %s)\nStarted: %s\nLast seen running: %s (%s)\n"
            "The program ended without stopping it; `stint stop` records it up to the last time it was "
            "seen running.\n",
            fullName.c_str(), taskId.c_str(), start.c_str(), lastSeen.c_str(), elapsed.c_str());
    } else if (running) {
        std::printf("Active: %s (task %s)\nStarted: %s\nElapsed: %s\n", fullName.c_str(), taskId.c_str(), start.c_str(),
                    elapsed.c_str());
    } else {
        std::printf("Inactive: %s (task %s)\n", fullName.c_str(), taskId.c_str());
    }
    return kCliDone;
}

// The --at option's time; none without the option. False (after printing
// why) when it is malformed.
bool ReadAtOption(const CliCommand& command, const CliArgs& args, std::optional<std::time_t>& at, int& exit) {
    // Without --at this returns true with at left empty; exit is set only when the time fails to
    // parse.
    if (!args.Has("at")) return true;
    at = ParseAtOption(args.Value("at"));
    if (!at) exit = UsageError(command, "--at takes a time of today as HH:MM or HH:MM:SS");
    return at.has_value();
}

int Start(const CliCommand& command, const CliArgs& args) {
    std::optional<std::time_t> at;
    // exit lives only inside this if, holding the usage error's status when parsing fails.
    if (int exit = 0; !ReadAtOption(command, args, at, exit)) return exit;
    TrackerSession session(args);
    // An --at start is checked before anything changes, so a refusal leaves the tracker untouched.
    if (at) {
        // Stopping another task now and starting earlier would overlap.
        if (session.tracker.CurrentPeriod()) return Refuse("A period is running: stop it first.");
        if (std::string refusal = CheckStartAt(session, *at); !refusal.empty()) return Refuse(refusal);
    }
    StartOutcome outcome;
    if (!args.positional.empty()) {
        const std::string& taskId = args.positional[0];
        // An explicit ID must name an existing task before it becomes current.
        if (!session.data.ReadTask(taskId).exists) return NoSuchTask(taskId);
        outcome = session.tracker.StartTask(taskId, nullptr, /*fromCommandLine=*/true, at);
    } else {
        outcome = session.tracker.StartCurrentTask(/*fromCommandLine=*/true, at);
    }
    // Already running counts as success; both started and already running go on to print the
    // status.
    switch (outcome) {
        case StartOutcome::NoCurrentTask: return Refuse(kNoCurrentTaskBalloon);
        case StartOutcome::ClosedOrComplete: return Refuse(kClosedOrCompleteBalloon);
        case StartOutcome::Started:
        case StartOutcome::AlreadyRunning: break;
    }
    return PrintStatus(session, args.json);
}

int Stop(const CliCommand& command, const CliArgs& args) {
    std::optional<std::time_t> at;
    if (int exit = 0; !ReadAtOption(command, args, at, exit)) return exit;
    TrackerSession session(args);
    if (at) {
        if (std::string refusal = CheckStopAt(session, *at); !refusal.empty()) return Refuse(refusal);
    }
    // StopActiveTask takes how far back to end the period: with --at 10:00 given at 10:45, it gets
    // 2700 seconds, and 0 ends the period now.
    const StopResult stop = session.tracker.StopActiveTask(at ? Clock::Now() - *at : 0);
    // A failed write of the entry is a refusal, printed as terminal text.
    if (stop.outcome == StopOutcome::WriteFailed) return Refuse(TerminalText(RecordFailedText(stop.entry)));
    if (args.json) {
        JsonWriter out;
        out.BeginObject().Field("recorded", stop.Recorded());
        if (stop.Recorded()) {
            out.Field("date", stop.entry.date)
                .Field("task", stop.entry.task)
                .Field("start", stop.entry.start)
                .Field("duration", stop.entry.duration);
        }
        std::printf("%s\n", out.EndObject().Text().c_str());
    } else if (stop.Recorded()) {
        std::printf("Recorded %s %s %s on task %s.\n", stop.entry.date.c_str(), stop.entry.start.c_str(),
                    FormatDuration(stop.entry.duration).c_str(), stop.entry.task.c_str());
    } else if (stop.outcome == StopOutcome::Declined) {
        // Declining is what the user asked for: the task is stopped, and not recording it is no failure.
        std::printf("Stopped; the period of more than a day was not recorded.\n");
    } else {
        // What remains is either no running task or a stop that left nothing to record.
        std::printf(stop.outcome == StopOutcome::NotRunning ? "No task is running.\n"
                                                            : "Stopped; nothing to record.\n");
    }
    return kCliDone;
}

// As the hot key: stop the running period, else start the current task.
int Toggle(const CliCommand& command, const CliArgs& args) {
    // This session only answers whether a period runs; Stop or Start then opens a session of its
    // own and reads the store again.
    const bool running = TrackerSession(args).tracker.CurrentPeriod().has_value();
    return running ? Stop(command, args) : Start(command, args);
}

int Status(const CliCommand&, const CliArgs& args) {
    TrackerSession session(args);
    return PrintStatus(session, args.json);
}

int MarkTask(const CliCommand& command, const CliArgs& args) {
    const std::string& taskId = args.positional[0];
    const std::string& mark = args.positional[1];
    const std::string& value = args.positional[2];
    // Both words are checked before the store is opened, so a typo is a usage error that touches
    // no data.
    if ((mark != "complete" && mark != "closed") || (value != "on" && value != "off"))
        return UsageError(command, "expected ID (complete|closed) (on|off)");
    TrackerSession session(args);
    // The current task's name is read before the marks change, so a stop notice can still name the
    // task whose period was recorded.
    const std::string current = session.tracker.CurrentTask();
    const std::string currentName = current.empty() ? std::string() : session.data.ReadTask(current).fullName;
    std::optional<StopResult> stopped;
    // Returns false for an unknown ID; stopped is set when a running period among the marked tasks
    // had to be stopped.
    if (!SetMarkOnSubtree(session.store, session.tracker, mark == "complete" ? kFieldComplete : kFieldClosed, taskId,
                          value == "on", &stopped))
        return NoSuchTask(taskId);
    if (stopped) {
        // The notice goes to stderr, so stdout holds only the status or its JSON.
        if (const std::optional<std::string> notice = TaskStoppedText(currentName, *stopped))
            std::fprintf(stderr, "%s\n", TerminalText(*notice).c_str());
        if (stopped->outcome == StopOutcome::WriteFailed) return Refuse(TerminalText(RecordFailedText(stopped->entry)));
    }
    return PrintStatus(session, args.json);
}

int DeleteTaskCommand(const CliCommand&, const CliArgs& args) {
    const std::string& taskId = args.positional[0];
    TrackerSession session(args);
    const TrackedTask task = session.data.ReadTask(taskId);
    if (!task.exists) return NoSuchTask(taskId);
    const TaskDeletion deletion = SummarizeTaskDeletion(session.store, session.tracker, taskId);
    // Answer 0 is "Delete"; any other answer exits refused without a message and deletes nothing.
    if (session.questioner.Ask("Confirm Delete", DeleteTaskQuestion(session.store, task.fullName, deletion, false),
                               {"Delete", "Cancel"}) != 0)
        return kCliRefused;
    // After deletion the status is printed, showing whatever is current once the task is gone.
    DeleteTaskFromWindow(session.store, session.tracker, taskId);
    return PrintStatus(session, args.json);
}

// Each entry gives the command words, usage, help text, two counts, the accepted options with
// values, the flags and the handler; --yes and --no are flags for the commands that may ask a
// question.
const CliRegistration kTrackingCommands({
    {{"start"},
     "[ID] [--at HH:MM[:SS]]",
     "Make task ID current (recording a period running on another task) and start it; without ID start the "
     "current task. --at starts it earlier today (not in the future, not over a recorded entry).",
     0,
     1,
     {"at"},
     {},
     Start},
    {{"stop"},
     "[--at HH:MM[:SS]] [--yes|--no]",
     "Stop the running period and record it (one that the program left running up to the last time it was seen "
     "running); a period of more than a day is recorded only when confirmed. --at "
     "ends it earlier today (not in the future, not before its start).",
     0,
     0,
     {"at"},
     {"yes", "no"},
     Stop},
    {{"toggle"},
     "[--yes|--no]",
     "As the hot key: stop the running period, or start the current task when none runs (bind it to a key in "
     "the desktop's keyboard settings where the program gets no global hot key).",
     0,
     0,
     {},
     {"yes", "no"},
     Toggle},
    {{"status"},
     "",
     "The current task and its running period (JSON: current_task, full_name, active, start as local "
     "\"YYYY-MM-DD HH:MM:SS\", elapsed; empty texts when none; left_running and last_seen for a period that the "
     "program left running when it ended without stopping it).",
     0,
     0,
     {},
     {},
     Status},
    {{"task", "mark"},
     "ID (complete|closed) (on|off)",
     "Set or clear the mark on the task and every task below it; a running period among them is recorded first.",
     3,
     3,
     {},
     {},
     MarkTask},
    {{"task", "delete"},
     "ID [--yes|--no]",
     "Delete the task, every task below it and the entries of every user on them, after confirmation.",
     1,
     1,
     {},
     {"yes", "no"},
     DeleteTaskCommand},
});

}  // namespace
