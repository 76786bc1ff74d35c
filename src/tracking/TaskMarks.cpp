/*
 * Carries out main-window changes to tasks and accounts that must keep the running period
 * consistent. Before a task is marked or deleted, the current task is released through RunningTask
 * when it lies in the affected subtree, which stops and records its period first.
 * SummarizeTaskDeletion totals the entries, time and cost that a deletion removes, counting the
 * running period as an unsaved entry. DeleteTaskQuestion turns that summary into the confirmation
 * text, and TaskStoppedText reports a stop that recorded time.
 */
#include "tracking/TaskMarks.h"

#include <unordered_set>

#include "format/RegionalSettings.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"

const char* const kTaskStoppedTitle = "Task Stopped";

std::optional<std::string> TaskStoppedText(const std::string& fullName, const StopResult& stop) {
    // Only a Recorded stop yields a text; too short, declined, failed writes and other outcomes
    // give none.
    if (!stop.Recorded()) return std::nullopt;
    return "The running task " + fullName +
           " was stopped.\r\nIts time was recorded: " + FormatDuration(stop.entry.duration) + " from " +
           stop.entry.start + " on " + stop.entry.date + ".";
}

bool SetMarkOnSubtree(const DataStore& store, RunningTask& tracker, const std::string& mark, const std::string& taskId,
                      bool value, std::optional<StopResult>* stopped) {
    // A missing root changes nothing and returns false.
    if (!store.tasks.Exists(taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    std::vector<std::string> subtree = {taskId};
    for (const TaskInfo* below : index.Descendants(taskId)) subtree.push_back(below->id);
    for (const std::string& id : subtree) {
        // Each ID is released before its record is written. Only one task is current, so at most
        // one release returns a result, and that result is kept in *stopped.
        if (std::optional<StopResult> released = tracker.ReleaseCurrentTask(id); released && stopped)
            *stopped = released;
        Record task;
        // A task listed in the index whose record no longer opens is skipped; the result stays
        // true.
        if (!task.Open(store.tasks, id)) continue;
        task.SetText(mark, value ? "1" : "0");
        task.Commit();
    }
    return true;
}

namespace {

// Releases the current task when it is one of `roots` or lies below one.
void ReleaseCurrentTaskIn(const TaskIndex& index, RunningTask& tracker, const std::vector<std::string>& roots) {
    const std::string current = tracker.CurrentTask();
    if (current.empty()) return;
    for (const std::string& root : roots) {
        bool inSubtree = root == current;
        // Any match among the root's descendants counts, including tasks under another account.
        for (const TaskInfo* below : index.Descendants(root)) inSubtree |= below->id == current;
        if (inSubtree) {
            // Releases once and stops looking; the stop's result is discarded here.
            tracker.ReleaseCurrentTask(current);
            return;
        }
    }
}

}  // namespace

bool DeleteTaskFromWindow(const DataStore& store, RunningTask& tracker, const std::string& taskId) {
    Record task;
    // A task that does not open returns false before anything is released.
    if (!task.Open(store.tasks, taskId)) return false;
    const TaskIndex index = TaskIndex::Read(store);
    // The release comes before DeleteTask so the period is stopped and recorded while its task
    // record still exists.
    ReleaseCurrentTaskIn(index, tracker, {taskId});
    DeleteTask(store, task);
    return true;
}

void DeleteAccountFromWindow(const DataStore& store, RunningTask& tracker, const std::string& name,
                             AccountTasks tasks) {
    // For any other AccountTasks value no task is released before DeleteAccount.
    if (tasks == AccountTasks::Delete) {
        const TaskIndex index = TaskIndex::Read(store);
        std::vector<std::string> accountTasks;
        for (const TaskInfo& task : index.Tasks())
            if (task.account == name) accountTasks.push_back(task.id);
        ReleaseCurrentTaskIn(index, tracker, accountTasks);
    }
    DeleteAccount(store, name, tasks);
}

TaskDeletion SummarizeTaskDeletion(const DataStore& store, const RunningTask& tracker, const std::string& taskId) {
    const TaskIndex index = TaskIndex::Read(store);
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    TaskDeletion deletion;
    std::unordered_set<std::string> doomed = {taskId};
    for (const TaskInfo* below : index.Descendants(taskId)) doomed.insert(below->id);
    // doomed holds the root plus each descendant once. A task with two children and one grandchild
    // gives 3.
    deletion.subTasks = doomed.size() - 1;

    std::vector<TimeSheetEntry> entries;
    for (auto& [id, ofTask] : EntriesOnTasks(store.timeSheets, doomed))
        entries.insert(entries.end(), ofTask.begin(), ofTask.end());
    TimeSheetEntry running;
    // The running period counts only when its task is being deleted; its duration runs up to now.
    if (tracker.GetRunningEntry(running) && doomed.count(running.task)) {
        deletion.runningPeriod = true;
        entries.push_back(running);
    }
    for (const TimeSheetEntry& entry : entries) {
        const TaskInfo* task = index.Find(entry.task);
        deletion.seconds += entry.duration;
        // An entry whose task has no record adds its seconds but no cost.
        deletion.cost += task ? CostOf(entry.duration, EffectiveHourlyRate(*task, accounts)) : 0;
    }
    deletion.entries = entries.size();
    return deletion;
}

namespace {
// CountOf(1, "sub task", "sub tasks") gives "1 sub task"; 0 gives "0 sub tasks".
std::string CountOf(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
}  // namespace

std::string DeleteTaskQuestion(const DataStore& store, const std::string& fullName, const TaskDeletion& deletion,
                               bool offerClose) {
    std::string text = "Are you sure you want to delete the task " + fullName + "?\r\n";
    const std::string subTasks = CountOf(deletion.subTasks, "sub task", "sub tasks");
    // Entries present: list sub tasks, entries, time and cost. Only sub tasks: say that no entries
    // go with them. Neither: say the task has none.
    if (deletion.entries > 0) {
        text += "This also deletes " + (deletion.subTasks > 0 ? "its " + subTasks + " and " : std::string()) +
                CountOf(deletion.entries, "time sheet entry", "time sheet entries") + " of all users (" +
                FormatDuration(deletion.seconds) + ", cost " + FormatMoney(store.regional, deletion.cost) + ")" +
                (deletion.runningPeriod ? ", the running period among them." : ".");
    } else if (deletion.subTasks > 0) {
        text += "This also deletes its " + subTasks + ". No time sheet entries go with them.";
    } else {
        text += "It has no time sheet entries.";
    }
    if (offerClose)
        text +=
            "\r\nYou cannot prepare any reports with this task after it is deleted. It is better to Close the task "
            "than delete.";
    return text;
}
