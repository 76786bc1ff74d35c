// The task tree of the chosen account and the task commands.
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <set>
#include <strings.h>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/MainIcons.h"
#include "app/StatusMenu.h"
#include "store/AtomicFile.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskMarks.h"
#include "tracking/TaskOperations.h"
#include "toolkit/LPrompter.h"

namespace {

// Added only to the day account drop-down, always at index 0, where FillAccountDropDowns falls
// back to it when the chosen day account is no longer listed.
const char* const kAllAccounts = "  --- All Accounts ---  ";

// Strips only space characters at both ends, not tabs or newlines: "  ab " gives "ab", and an
// empty or all-space text gives an empty string, which OnEndLabelEdit treats as no rename.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // A last non-space index exists whenever a first one does, so the length is at least 1; for "
    // ab " first is 2 and last is 3, giving substr(2, 2) = "ab".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// ---- account drop-downs

void MainWindow::FillAccountDropDowns(const std::string& chosenAccount, const std::string& chosenDayAccount) {
    // Names are sorted case-insensitively, so "beta" lands between "Alpha" and "Gamma"; names
    // differing only in case have no fixed order because std::sort is not stable.
    std::vector<AccountInfo> accounts = ReadAccounts(store_);
    std::sort(accounts.begin(), accounts.end(), [](const AccountInfo& a, const AccountInfo& b) {
        return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
    });
    // Both lists are emptied and refilled on every call, so callers pass the texts to keep; the
    // selection is restored by text, never by index.
    ClearDropDown(kAccountsDropDown);
    ClearDropDown(kDayAccountDropDown);
    AddDropDownItem(kDayAccountDropDown, kAllAccounts);
    for (const AccountInfo& account : accounts) {
        AddDropDownItem(kAccountsDropDown, account.name);
        AddDropDownItem(kDayAccountDropDown, account.name);
    }
    // The task account list falls back from the given name to the default account, then to the
    // first sorted name; for example, with "Old" deleted and no default account among {"A", "B"},
    // "A" is chosen. With no accounts nothing is selected.
    if (!SelectDropDownText(kAccountsDropDown, chosenAccount) &&
        !SelectDropDownText(kAccountsDropDown, kDefaultAccount) && !accounts.empty())
        SelectDropDownIndex(kAccountsDropDown, 0);
    if (!SelectDropDownText(kDayAccountDropDown, chosenDayAccount)) SelectDropDownIndex(kDayAccountDropDown, 0);
}

// ---- the tree

int MainWindow::IconOfTask(const TreeTask& task, const std::string& runningTaskId) {
    // The running check comes first, so the running task shows as active even when it is marked; a
    // task both closed and complete gets the closed icon. An empty running id matches no task.
    if (!runningTaskId.empty() && task.id == runningTaskId) return kTaskIconActive;
    if (task.closed) return kTaskIconClosed;
    if (task.complete) return kTaskIconComplete;
    return kTaskIconNormal;
}

// Empty unless a period is open, so a current task that is not running marks no tree icon as
// active.
std::string MainWindow::RunningTaskId() const { return tracker_.CurrentPeriod() ? tracker_.CurrentTask() : ""; }

// An empty optional keeps the current selection; an optional holding "" selects nothing, which
// ToggleMark uses. The fold state is saved by task id because item numbers are handed out again on
// each rebuild.
void MainWindow::RefreshTaskTree(std::optional<std::string> taskToSelect) {
    LTreeView* tree = GetTreeView(kTaskTree);
    const std::string selectId = taskToSelect ? *taskToSelect : SelectedTaskId();
    // Sub trees the user folded stay folded.
    std::set<std::string> collapsed;
    // Only items that have children and are folded are recorded; items whose number is missing
    // from treeTasks_ are skipped.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        auto found = treeTasks_.find(tree->GetItemData(*it));
        if (found != treeTasks_.end() && (*it)->childCount() > 0 && !(*it)->isExpanded())
            collapsed.insert(found->second.id);
    }

    // The index, the filters and the running id are read once, so the whole recursive fill below
    // works from one snapshot.
    const TaskIndex tasks = TaskIndex::Read(store_);
    const std::string account = ChosenAccount();
    const bool showCompleted = IsItemChecked(kShowCompletedCheck);
    const bool showClosed = IsItemChecked(kShowClosedCheck);
    const std::string runningId = RunningTaskId();

    // Painting stays off while the tree is emptied and refilled and is turned back on once the
    // selection is set.
    tree->setUpdatesEnabled(false);
    tree->DeleteAllItems();
    treeTasks_.clear();
    // Item numbers are keys into treeTasks_ and restart at zero, so any TreeTask pointer taken
    // before this call must not be used after it.
    nextItemNumber_ = 0;
    LTreeItem selectItem = nullptr;
    // A task already placed is never placed again, so a parent chain that loops (A under B under
    // A) ends instead of recursing forever.
    std::set<std::string> inserted;  // parent links that loop are followed once
    // Depth-first fill: the children of each task are sorted by name and filtered by account,
    // completed and closed. A skipped task also hides its whole subtree, because only placed tasks
    // are recursed into.
    std::function<void(const std::string&, LTreeItem)> insertChildren = [&](const std::string& parentId,
                                                                            LTreeItem parentItem) {
        std::vector<const TaskInfo*> children = ChildTasks(tasks, parentId);
        SortByName(children);
        for (const TaskInfo* task : children) {
            if (!TaskBelongsToAccount(*task, account) || inserted.count(task->id)) continue;
            if (task->complete && !showCompleted) continue;
            if (task->closed && !showClosed) continue;
            inserted.insert(task->id);
            const int64_t number = nextItemNumber_++;
            TreeTask& shown = treeTasks_[number];
            shown = {task->id, task->fullName, task->complete, task->closed};
            // The icon comes from the copy just stored, the same data ShowTrackerState later uses
            // to update icons.
            LTreeItem item = tree->InsertItem(parentItem, task->name, IconOfTask(shown, runningId), number);
            if (task->id == selectId) selectItem = item;
            insertChildren(task->id, item);
            // The children are already inserted when the expansion is set; a task not found among
            // the folded ones, including a new one, starts expanded.
            item->setExpanded(!collapsed.count(task->id));
        }
    };
    // Roots are the tasks whose parent id is empty.
    insertChildren("", nullptr);
    // selectItem is still null when the wanted id was filtered out, deleted or given as "", and
    // that null is passed on as it is.
    tree->SelectItem(selectItem);
    tree->setUpdatesEnabled(true);
    // The selection may have changed or vanished, so the states of commands that depend on it are
    // worked out again.
    UpdateCommandStates();
}

// Returns a pointer into treeTasks_ that lasts only until the next RefreshTaskTree, so callers
// copy the id before anything that rebuilds the tree.
const MainWindow::TreeTask* MainWindow::SelectedTask() const {
    LTreeView* tree = GetTreeView(kTaskTree);
    LTreeItem item = tree->GetSelectedItem();
    if (!item) return nullptr;
    auto found = treeTasks_.find(tree->GetItemData(item));
    return found == treeTasks_.end() ? nullptr : &found->second;
}

std::string MainWindow::SelectedTaskId() const {
    const TreeTask* task = SelectedTask();
    return task ? task->id : std::string();
}

void MainWindow::AccountOrFilterChanged() { RefreshTaskTree(); }

// Acts only when the current task is taskId itself or, with withSubtree, one of its descendants;
// for example, marking parent P complete while its child C runs releases C. The full name is read
// before the release so the notice can still name the task.
void MainWindow::ReleaseWithNotice(const std::string& taskId, bool withSubtree) {
    const std::string current = tracker_.CurrentTask();
    if (current.empty()) return;
    bool inSubtree = current == taskId;
    if (!inSubtree && withSubtree) {
        const TaskIndex tasks = TaskIndex::Read(store_);
        for (const TaskInfo* below : tasks.Descendants(taskId)) inSubtree |= below->id == current;
    }
    if (!inSubtree) return;
    const std::string fullName = trackingData_.ReadTask(current).fullName;
    const std::optional<StopResult> stopped = tracker_.ReleaseCurrentTask(current);
    // No result means nothing was released, so nothing is shown.
    if (!stopped) return;
    ShowStopResult(*stopped);
    if (const std::optional<std::string> notice = TaskStoppedText(fullName, *stopped))
        MessageBox(kTaskStoppedTitle, *notice);
}

// ---- task commands

void MainWindow::ShowNotSaved(const Record& task) {
    MessageBox("Not saved", NotSavedMessage("task", task.SaveError()));
}

// The task is committed before the dialog runs so the dialog edits an existing id; cancelling
// deletes that draft. The drop-down then shows the account the dialog saved, falling back to the
// account that was chosen when the command started.
void MainWindow::NewBaseTask() {
    const std::string account = ChosenAccount();
    Record task;
    task.CreateNew(store_.tasks);
    task.SetText(kFieldAccount, account);
    if (!task.Commit()) {
        ShowNotSaved(task);
        return;
    }
    const std::string taskId = task.Name();
    task.Reset();

    std::string shownAccount;
    if (RunTaskDialog(taskId, account)) {
        Record saved;
        if (saved.Open(store_.tasks, taskId)) shownAccount = saved.GetText(kFieldAccount, "");
    } else {
        store_.tasks.Delete(taskId);
    }
    // Empty when the dialog was cancelled, the reopen failed or the saved account text is empty.
    if (shownAccount.empty()) shownAccount = account;
    FillAccountDropDowns(shownAccount, GetItemText(kDayAccountDropDown));
    RefreshTaskTree(taskId);
}

// Needs a selected task, whose id is copied at once. Adding under a complete or closed parent
// first asks, and going ahead clears both marks on the parent.
void MainWindow::NewSubTask() {
    const TreeTask* selected = SelectedTask();
    if (!selected) return;
    const std::string parentId = selected->id;
    Record parent;
    if (!parent.Open(store_.tasks, parentId)) return;
    if (parent.GetBool(kFieldClosed, false) || parent.GetBool(kFieldComplete, false)) {
        // Any answer other than index 0 ("Create"), a dismissed box included, abandons the
        // sub-task.
        if (MessageBox("Confirm Create Sub-Task", "WARNING: You are creating a sub-task under a completed/closed task!",
                       {"Create", "Cancel"}) != 0)
            return;
        parent.SetText(kFieldComplete, "0");
        parent.SetText(kFieldClosed, "0");
        parent.Commit();
    }
    parent.Reset();

    Record task;
    task.CreateNew(store_.tasks);
    SetTaskParent(store_, task, parentId);
    // Success here is judged by SaveError alone, non-zero meaning the new task was not saved.
    if (task.SaveError() != 0) {
        ShowNotSaved(task);
        return;
    }
    const std::string taskId = task.Name();
    task.Reset();
    // A cancelled dialog deletes the draft; the refresh then finds no item with that id and
    // selects nothing.
    if (!RunTaskDialog(taskId, "")) store_.tasks.Delete(taskId);
    RefreshTaskTree(taskId);
}

void MainWindow::NewTaskPopup() {
    PopupMenu({{kCmdNewBaseTask, "New Base Task", ""}, {kCmdNewSubTask, "New Sub Task", ""}});
}

void MainWindow::MarkComplete() { ToggleMark(kFieldComplete); }

void MainWindow::MarkClosed() { ToggleMark(kFieldClosed); }

// The new value is the inverse of the selected task's own mark and is set on the whole subtree,
// overwriting descendants that differed. A running task in that subtree is released first, whether
// the mark is being set or cleared.
void MainWindow::ToggleMark(const char* mark) {
    const std::string taskId = SelectedTaskId();
    Record task;
    if (taskId.empty() || !task.Open(store_.tasks, taskId)) return;
    const bool value = !task.GetBool(mark, false);
    task.Reset();
    ReleaseWithNotice(taskId, true);
    SetMarkOnSubtree(store_, tracker_, mark, taskId, value);
    ShowTrackerState();
    // mark is a plain pointer, so it is compared by content. Toggling complete keeps the
    // selection; toggling closed passes "" and selects nothing.
    const bool keepSelection = std::string(mark) == kFieldComplete;
    RefreshTaskTree(keepSelection ? std::optional<std::string>() : std::optional<std::string>(""));
}

// A closed task is offered Delete and Cancel; an open one also gets Close between them. The last
// button, Cancel, is passed as both default and escape answer.
void MainWindow::DeleteTaskCommand() {
    const std::string taskId = SelectedTaskId();
    Record task;
    if (taskId.empty() || !task.Open(store_.tasks, taskId)) return;
    const std::string fullName = task.GetText(kFieldFullName, kUntitledTask);
    const bool closed = task.GetBool(kFieldClosed, false);
    task.Reset();
    const std::string question =
        DeleteTaskQuestion(store_, fullName, SummarizeTaskDeletion(store_, tracker_, taskId), !closed);
    // The entries go with the task: Enter and Escape keep them.
    const std::vector<std::string> buttons =
        closed ? std::vector<std::string>{"Delete", "Cancel"} : std::vector<std::string>{"Delete", "Close", "Cancel"};
    // Three buttons give cancel = 2; two buttons give cancel = 1.
    const int cancel = static_cast<int>(buttons.size()) - 1;
    const int answer = MessageBox("Confirm Delete", question, buttons, cancel, cancel);
    if (answer == 0) {
        DeleteTaskFromWindow(store_, tracker_, taskId);
    } else if (answer == 1 && !closed) {
        // Close releases only this task if it runs, not its subtree, and marks only this task
        // closed.
        ReleaseWithNotice(taskId, false);
        // The record was reset before the question, so it is opened again to set the mark.
        if (task.Open(store_.tasks, taskId)) {
            task.SetText(kFieldClosed, "1");
            task.Commit();
        }
    }
    // Every view is refreshed whatever the answer, Cancel included.
    ShowTrackerState();
    RefreshTaskTree();
    UpdateDateControls();
    RefreshDayList();
}

// After a confirmed dialog, marks read from the saved task are pushed down its subtree, and a
// running task there is released first. Marks are only set this way, never cleared. The lists are
// refreshed even when the dialog is cancelled, since its account list may still have changed
// accounts.
void MainWindow::EditTask() {
    const std::string taskId = SelectedTaskId();
    if (taskId.empty()) return;
    if (RunTaskDialog(taskId, "")) {
        Record task;
        if (task.Open(store_.tasks, taskId)) {
            const bool closed = task.GetBool(kFieldClosed, false);
            const bool complete = task.GetBool(kFieldComplete, false);
            task.Reset();
            if (closed || complete) ReleaseWithNotice(taskId, true);
            if (closed) SetMarkOnSubtree(store_, tracker_, kFieldClosed, taskId, true);
            if (complete) SetMarkOnSubtree(store_, tracker_, kFieldComplete, taskId, true);
        }
        // The status text and the active full name follow a new name.
        tracker_.Reread();
        ShowTrackerState();
    }
    FillAccountDropDowns(ChosenAccount(), GetItemText(kDayAccountDropDown));
    RefreshTaskTree(taskId);
    UpdateDateControls();
    RefreshDayList();
}

// Returns true only when a new name was saved. An empty or unchanged name saves nothing and
// returns false; the tree is rebuilt in every case with the task selected.
bool MainWindow::OnEndLabelEdit(LTreeView&, LTreeItem item, const std::string& newText) {
    // A running period is kept: it is stored by task number, and a new name loses nothing.
    auto found = treeTasks_.find(GetTreeView(kTaskTree)->GetItemData(item));
    if (found == treeTasks_.end()) return false;
    const std::string taskId = found->second.id;
    const std::string name = Trimmed(newText);
    Record task;
    bool renamed = false;
    // An unnamed task reads as kUntitledTask, so renaming it to exactly that text counts as no
    // change.
    if (!name.empty() && task.Open(store_.tasks, taskId) && name != task.GetText(kFieldName, kUntitledTask)) {
        SetTaskName(store_, task, name);
        renamed = task.SaveError() == 0;
        if (!renamed) ShowNotSaved(task);
        // The status text and the active full name follow the new name.
        tracker_.Reread();
        ShowTrackerState();
        UpdateDateControls();
        RefreshDayList();
    }
    RefreshTaskTree(taskId);
    return renamed;
}

// The Start or Stop item depends on whether the selected task is the active one. After the popup,
// UpdateCommandStates restores the main menu's states before the chosen command runs; 0 means
// nothing was chosen.
void MainWindow::TaskContextMenu() {
    const TreeTask* selected = SelectedTask();
    const bool any = selected != nullptr;
    const bool active = IsActiveTask();
    // any comes first in each test so selected is only read when it is not null.
    const bool marked = any && (selected->complete || selected->closed);
    std::vector<LMenuItem> items = {
        {kCmdNewBaseTask, "New Base Task...", "Ctrl+T"},
        {kCmdNewSubTask, "New Sub Task...", ""},
        LMenuSeparator(),
        active ? LMenuItem{kCmdStopTask, "Stop this task", ""} : LMenuItem{kCmdStartSelected, "Start this task", ""},
        LMenuSeparator(),
        {kCmdMarkComplete, "Mark Task Complete", ""},
        {kCmdMarkClosed, "Mark Task Closed", ""},
        {kCmdDeleteTask, "Delete Task", ""},
        LMenuSeparator(),
        {kCmdEditTask, "Edit Task...", ""},
    };
    // Every item needs a selected task here, whatever the main menu allows.
    for (const LMenuItem& item : items)
        if (item.command > 0) EnableCommand(item.command, any);
    // Applies only when the Start item is shown: a complete or closed task cannot be started from
    // here.
    if (!active) EnableCommand(kCmdStartSelected, any && !marked);
    CheckCommand(kCmdMarkComplete, any && selected->complete);
    CheckCommand(kCmdMarkClosed, any && selected->closed);
    const int chosen = LPrompter::Current().PopupMenu(*this, items);
    UpdateCommandStates();
    if (chosen) OnCommand(chosen);
}

// The dialog's result is not used: the lists are refilled keeping the earlier choice, so a new
// account shows up in the list but is not selected.
void MainWindow::NewAccount() {
    const std::string chosen = ChosenAccount();
    RunNewAccountDialog();
    FillAccountDropDowns(chosen, GetItemText(kDayAccountDropDown));
    UpdateCommandStates();
}

// The account list may delete the running task or pick an account; an empty pick keeps the account
// chosen before.
void MainWindow::ListAccounts() {
    const std::string chosen = ChosenAccount();
    const std::string chosenDay = GetItemText(kDayAccountDropDown);
    const AccountListResult result = RunAccountList();
    if (result.deletedRunningTask) ForgetDeletedRunningTask();
    FillAccountDropDowns(result.chosenAccount.empty() ? chosen : result.chosenAccount, chosenDay);
    ShowTrackerState();
    UpdateDateControls();
    RefreshTaskTree();
    RefreshDayList();
}

// The id is read before the release. Matching entries from every day of the user's time sheets are
// collected first and deleted only after the walk is over.
void MainWindow::ForgetDeletedRunningTask() {
    const std::string current = tracker_.CurrentTask();
    ReleaseCurrentTask(current);
    std::vector<TimeSheetEntry> left;
    TimeSheetWalk days(store_.timeSheets, store_.user);
    for (std::string day; days.NextDay(day);)
        for (TimeSheetEntry& entry : ReadDayEntries(store_.timeSheets, store_.user, day))
            if (entry.task == current) left.push_back(std::move(entry));
    for (const TimeSheetEntry& entry : left) DeleteEntry(store_.timeSheets, entry);
}

void MainWindow::ReloadAccountsAndLists() {
    FillAccountDropDowns(ChosenAccount(), GetItemText(kDayAccountDropDown));
    ShowTrackerState();
    RefreshTaskTree();
    RefreshDayList();
}
