#pragma once

#include <string>

#include "store/ActiveTask.h"
#include "store/DataStore.h"
#include "store/RecordRules.h"

// The task commands that touch the running task: marking a subtree complete
// or closed, and deleting a task with its subtree and entries. The current
// task is released first when it lies in the subtree, so its running period is
// recorded (and, on deletion, removed with the task's other entries).

// `mark` is kFieldComplete or kFieldClosed. The task and every task below it
// get the mark "1" or "0". False when there is no such task.
bool SetMarkOnSubtree(const DataStore& store, LActiveTask& tracker, const std::string& mark,
                      const std::string& taskId, bool value);

// Deletes the task, every task below it and every entry of the store's user
// on any of them. False when there is no such task.
bool DeleteTaskFromWindow(const DataStore& store, LActiveTask& tracker, const std::string& taskId);

// Deletes the account (DeleteAccount); when its tasks are deleted with it and
// the current task is among them, the current task is released first.
void DeleteAccountFromWindow(const DataStore& store, LActiveTask& tracker, const std::string& name, AccountTasks tasks);
