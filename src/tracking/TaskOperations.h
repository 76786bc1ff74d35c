#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "store/DataStore.h"
#include "format/Money.h"

// The operations that keep accounts, tasks and entries consistent. Each reads
// the task folder once (TaskIndex) and then changes the records in the order a
// walk of the folder would: subtrees depth first, children in folder order.
// They show nothing to the user; callers show the messages.

// The full name of a sub task: its parent's full name, ">" and its own name,
// cut to 259 bytes.
std::string FullNameUnder(const std::string& parentFullName, const std::string& name);

// Recomputes and stores the task's "FullName" (parent's full name, ">" and
// its name, cut to 259 bytes), saving the record (a new task gets its ID
// here), then does the same for every task below it.
void UpdateTaskFullName(const DataStore& store, Record& task);
// Stores a new "Name" (when it differs) and updates the full names.
void SetTaskName(const DataStore& store, Record& task, const std::string& name);
// Stores "ParentTask" (empty: a base task) and updates the full names.
void SetTaskParent(const DataStore& store, Record& task, const std::string& parentId);
// Gives every task below the task its "Account", "HourlyRate" and "UseAccountHourlyRate".
void CarryAccountDown(const DataStore& store, Record& task);
// Sets "Account" to newName in every task whose "Account" is oldName.
// Returns 0, or the error (errno) of the first task that could not be saved.
int RetargetTasks(const DataStore& store, const std::string& oldName, const std::string& newName);
// Retargets the account's tasks and gives the record the new name; the file
// is renamed when the record is next saved. Returns RetargetTasks's result.
int RenameAccount(const DataStore& store, Record& account, const std::string& newName);

// The entries on any of the tasks in every user's time sheet (each folder of
// the time sheet folder), by task ID, each user's in day-file order.
std::unordered_map<std::string, std::vector<TimeSheetEntry>> EntriesOnTasks(
    const TimeSheetFolders& folders, const std::unordered_set<std::string>& taskIds);

// Deletes the task, every task below it and every user's entries on any of
// them (a deleted task's ID is given to the next new task, which would
// otherwise inherit them). The record is saved first when changed and is left unbound.
// Returns whether one of the deleted tasks was the running current task.
bool DeleteTask(const DataStore& store, Record& task);
// DeleteTask for every task of the account; whether any deleted the running task.
bool DeleteAccountTasks(const DataStore& store, const Record& account);

// The rate time on the task is charged at (see TaskIndex.h).
Money EffectiveHourlyRate(const DataStore& store, const Record& task);
