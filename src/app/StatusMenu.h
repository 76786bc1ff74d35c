#pragma once

// The status menu of the tray icon, rebuilt each time it opens: open the
// window, a "Start" submenu of the chosen account's tasks, start or stop the
// current task, and the two ways out.
#include <map>
#include <string>
#include <vector>

#include "tracking/TaskIndex.h"
#include "toolkit/LMenu.h"

// Whether a task belongs under the account chosen in the accounts drop-down:
// its "Account" equals the text, or the text is "Unallocated" and the task has no account.
bool TaskBelongsToAccount(const TaskInfo& task, const std::string& chosenAccount);

// The sub tasks of a task, or the base tasks for an empty parent ID, in folder order.
std::vector<const TaskInfo*> ChildTasks(const TaskIndex& tasks, const std::string& parentId);

// Sorts tasks as the tree and the menu show them: by name, letter case ignored.
void SortByName(std::vector<const TaskInfo*>& tasks);

// A menu label showing the text as it is ("&" doubled).
std::string PlainMenuLabel(const std::string& text);

struct StatusMenu {
    std::vector<LMenuItem> items;
    // The task ID behind each number from 8001 of the "Start" submenu.
    std::map<int, std::string> taskOfCommand;
};

struct StatusMenuState {
    std::string chosenAccount;    // the accounts drop-down's text
    std::string currentTaskId;    // empty: no current task
    std::string currentFullName;  // the current task's full name
    bool taskActive = false;
};

// Tasks marked complete or closed are left out with their subtrees; a task
// with sub tasks to offer becomes a submenu of them. Items are numbered from
// 8001 in the order they are added; the number stays at 8999 once it gets there.
StatusMenu BuildStatusMenu(const TaskIndex& tasks, const StatusMenuState& state);
