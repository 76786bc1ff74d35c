#pragma once

#include <optional>
#include <string>

#include "tracking/RunningTask.h"
#include "store/DataStore.h"
#include "tracking/RecordRules.h"

// The task commands that touch the running task: marking a subtree complete
// or closed, and deleting a task with its subtree and entries. The current
// task is released first when it lies in the subtree, so its running period is
// recorded (and, on deletion, removed with the task's other entries).

// `mark` is kFieldComplete or kFieldClosed. The task and every task below it
// get the mark "1" or "0". False when there is no such task. *stopped (when
// given) receives the stop of the current task when it lay in the subtree.
bool SetMarkOnSubtree(const DataStore& store, RunningTask& tracker, const std::string& mark, const std::string& taskId,
                      bool value, std::optional<StopResult>* stopped = nullptr);

// The notice after marking a task stopped the running task: which task, and
// the time recorded (nothing when the stop recorded nothing).
extern const char* const kTaskStoppedTitle;
std::optional<std::string> TaskStoppedText(const std::string& fullName, const StopResult& stop);

// Deletes the task, every task below it and every user's entries on any of
// them. False when there is no such task.
bool DeleteTaskFromWindow(const DataStore& store, RunningTask& tracker, const std::string& taskId);

// What deleting a task takes with it: the tasks below it and every user's
// entries on any of them, with their time and cost (the running period
// counted as the entry its stop will record).
struct TaskDeletion {
    std::size_t subTasks = 0;
    std::size_t entries = 0;
    int64_t seconds = 0;
    Money cost = 0;
    bool runningPeriod = false;
};
TaskDeletion SummarizeTaskDeletion(const DataStore& store, const RunningTask& tracker, const std::string& taskId);
// The "Confirm Delete" question naming what goes. offerClose adds the advice
// to close the task instead (the window's "Close" button).
std::string DeleteTaskQuestion(const DataStore& store, const std::string& fullName, const TaskDeletion& deletion,
                               bool offerClose);

// Deletes the account (DeleteAccount); when its tasks are deleted with it and
// the current task is among them, the current task is released first.
void DeleteAccountFromWindow(const DataStore& store, RunningTask& tracker, const std::string& name, AccountTasks tasks);
