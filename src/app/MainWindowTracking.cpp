// The running task in the window: start, stop, the running display, the
// one-second poll of the shared running state, the tray icon and its menu.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "app/MainIcons.h"
#include "app/StatusMenu.h"
#include "system/ui/DBusNotifier.h"
#include "toolkit/LMenuBuilder.h"
#include "toolkit/LQtText.h"

void MainWindow::StartCurrentTask() { ShowStartOutcome(tracker_.StartCurrentTask()); }

// Returns false only for a closed or complete task, and then shows nothing. Otherwise the period
// stopped by the switch, if any, is shown before the start outcome.
bool MainWindow::StartTask(const std::string& taskId) {
    StopResult stopped;
    const StartOutcome outcome = tracker_.StartTask(taskId, &stopped);
    if (outcome == StartOutcome::ClosedOrComplete) return false;
    ShowStopResult(stopped);
    ShowStartOutcome(outcome);
    return true;
}

// NoCurrentTask shows a balloon on the tree, and AlreadyRunning and ClosedOrComplete change
// nothing; only Started arms the timer and refreshes the displays.
void MainWindow::ShowStartOutcome(StartOutcome outcome) {
    switch (outcome) {
        case StartOutcome::NoCurrentTask: ShowBalloon(kTaskTree, kNoCurrentTaskBalloon); return;
        case StartOutcome::AlreadyRunning:
        case StartOutcome::ClosedOrComplete: return;
        case StartOutcome::Started: break;
    }
    SetTimer(3, 100);
    ShowTrackerState();
    RefreshDayList();
}

void MainWindow::StopActiveTask(int idleSeconds) { ShowStopResult(tracker_.StopActiveTask(idleSeconds)); }

void MainWindow::MakeCurrentTask(const std::string& taskId) {
    StopResult stopped;
    tracker_.MakeCurrentTask(taskId, &stopped);
    ShowStopResult(stopped);
}

void MainWindow::ReleaseCurrentTask(const std::string& taskId) {
    if (std::optional<StopResult> stopped = tracker_.ReleaseCurrentTask(taskId)) ShowStopResult(*stopped);
}

// Recorded shows the entry's day and returns early, skipping the plain refresh at the end.
// WriteFailed shows an error and then refreshes, and NotRunning changes nothing beyond the state
// display.
void MainWindow::ShowStopResult(const StopResult& result) {
    // A stop by the user arms the idle stop again.
    if (result.activitySeen) idleMonitor_.OnActiveTaskStopped(0);
    ShowTrackerState();
    switch (result.outcome) {
        case StopOutcome::NotRunning: return;
        case StopOutcome::Recorded:
            // The entry belongs to the day its period started, which the list now shows.
            ShowDay(result.entry.date);
            RefreshDayList(&result.entry);
            return;
        case StopOutcome::WriteFailed: ErrorBox("Entry Not Recorded", RecordFailedText(result.entry)); break;
        default: break;
    }
    RefreshDayList();
}

// Sets every running-dependent display from the tracker; Start is checked while running and Stop
// while idle. Only tree icons that differ are replaced, and the empty text with MatchContains and
// MatchRecursive finds every item in the tree.
void MainWindow::ShowTrackerState() {
    const bool running = tracker_.IsRunning();
    SetItemText(kStatusText, tracker_.StatusText());
    SetItemText(kElapsedDisplay, tracker_.ElapsedDisplay());
    EnableItem(kStatusText, running);
    EnableItem(kElapsedDisplay, running);
    EnableItem(kStopButton, running);
    EnableItem(kStartButton, !running);
    CheckItem(kStartButton, running);
    CheckItem(kStopButton, !running);
    SetTrayImage(running);
    ShowRunningInTitle();
    ShowIdleReturnBar();
    // Tree icons: the active icon belongs to the current task while it runs.
    LTreeView* tree = GetTreeView(kTaskTree);
    const std::string runningId = RunningTaskId();
    for (LTreeItem item : tree->findItems(QString(), Qt::MatchContains | Qt::MatchRecursive)) {
        auto found = treeTasks_.find(tree->GetItemData(item));
        if (found == treeTasks_.end()) continue;
        const int icon = IconOfTask(found->second, runningId);
        if (tree->GetItemIcon(item) != icon) tree->SetItemIcon(item, icon);
    }
    UpdateCommandStates();
}

// The per-tick update: it changes only what moves with time and leaves the tree and day list
// alone, doing nothing while no task runs.
void MainWindow::TickRunningDisplay() {
    if (!tracker_.IsRunning()) return;
    SetItemText(kElapsedDisplay, tracker_.ElapsedDisplay());
    SetTrayImage(true);
    ShowRunningInTitle();
    UpdateCommandStates();
}

void MainWindow::PollOutsideChange() {
    if (!tracker_.PollOutsideChange()) return;
    ShowTrackerState();
    RefreshDayList();
}

void MainWindow::SetTrayImage(bool active) {
    // The image is replaced only when the state changes or the tray has no icon yet, which covers
    // the first call; the window icon follows the tray icon.
    if (trayActiveImage_ == active && !tray_->icon().isNull()) return;
    trayActiveImage_ = active;
    tray_->setIcon(TrayIconImage(active));
    Widget()->setWindowIcon(tray_->icon());
}

// The idle offer is recorded together with the current task, so an answer given after the task has
// changed is ignored. Without an available notifier the text goes to a tray balloon for 5000 ms,
// without actions; if there is no tray either, only the bar offers the choice.
void MainWindow::PostStatusNotification() {
    const std::string currentTask = tracker_.CurrentTask();
    std::optional<std::string> fullName;
    if (!currentTask.empty()) fullName = trackingData_.ReadTask(currentTask).fullName;
    lastNotification_ = StatusNotificationText(tracker_.IsRunning(), fullName);
    // Returning from an idle stop of a running period: the idle time is left
    // out unless the user keeps it, here or in the window's bar.
    offeredSpell_ = idleMonitor_.ReturnedFrom();
    offeredSpellTask_ = currentTask;
    ShowIdleReturnBar();
    if (!notifier_ || !notifier_->IsAvailable()) {
        if (tray_->isVisible() && QSystemTrayIcon::supportsMessages())
            tray_->showMessage(QStringLiteral("Stintwise Time Sheet"), ToQtDisplay(lastNotification_), tray_->icon(),
                               5000);
        return;
    }
    // The first line is the summary, the task's name the body.
    const std::size_t lineEnd = lastNotification_.find("\r\n");
    const std::string summary = lastNotification_.substr(0, lineEnd);
    const std::string body = lineEnd == std::string::npos ? "" : lastNotification_.substr(lineEnd + 2);
    std::vector<NotificationAction> actions;
    if (offeredSpell_) {
        actions.push_back({"keep", "Keep Idle Time"});
        if (!tracker_.IsRunning()) actions.push_back({"resume", "Resume"});
        actions.push_back({"drop", "Drop Idle Time"});
    }
    notifier_->Notify(summary, body, actions, [this](const std::string& key) { AnswerIdleChoice(key); });
}

// Keep records the idle time and clears the offer. Resume starts the current task and leaves the
// offer, so the bar stays without its Resume button. Any other key, "drop" included, clears the
// offer.
void MainWindow::AnswerIdleChoice(const std::string& key) {
    if (!offeredSpell_ || offeredSpellTask_ != tracker_.CurrentTask()) return;
    if (key == "keep") {
        if (!KeepIdleTime(tracker_, trackingData_, offeredSpellTask_, *offeredSpell_))
            MessageBox("Entry Not Recorded", "The idle time could not be recorded.");
        offeredSpell_.reset();
        ShowTrackerState();
        RefreshDayList();
    } else if (key == "resume") {
        StartCurrentTask();
        RefreshTaskTree();
    } else {
        offeredSpell_.reset();
    }
    ShowIdleReturnBar();
}

// Each call replaces the map from command to task, so commands from a menu built earlier no longer
// lead to a task.
std::vector<LMenuItem> MainWindow::StatusMenuItems() {
    const std::string currentTask = tracker_.CurrentTask();
    StatusMenuState state;
    state.chosenAccount = ChosenAccount();
    state.currentTaskId = currentTask;
    if (!currentTask.empty()) state.currentFullName = trackingData_.ReadTask(currentTask).fullName;
    state.taskActive = tracker_.CurrentPeriod().has_value();
    StatusMenu menu = BuildStatusMenu(TaskIndex::Read(store_), state);
    statusMenuTasks_ = std::move(menu.taskOfCommand);
    return menu.items;
}

void MainWindow::RefillTrayMenu() {
    // Submenus that are direct children of the tray menu are scheduled for deletion, so repeated
    // refills do not pile them up.
    for (QMenu* submenu : trayMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) submenu->deleteLater();
    trayMenu_->clear();
    LMenuActions actions;
    AddMenuItems(*trayMenu_, StatusMenuItems(), *this, &actions);
}

void MainWindow::RunStatusMenuTask(int command) {
    auto found = statusMenuTasks_.find(command);
    if (found == statusMenuTasks_.end()) return;
    // StartTask returns false when the task became complete or closed after the menu was built.
    if (!StartTask(found->second)) return;  // complete or closed meanwhile
    RefreshTaskTree();
}

// With no selection the current task is started. A selected task that is complete or closed, or
// that the tracker refuses, gets a balloon instead.
void MainWindow::StartCommand() {
    const TreeTask* selected = SelectedTask();
    if (!selected) {
        StartCurrentTask();
        RefreshTaskTree();
        return;
    }
    const std::string taskId = selected->id;
    if (selected->closed || selected->complete || !StartTask(taskId)) {
        ShowBalloon(kTaskTree, kClosedOrCompleteBalloon);
        return;
    }
    RefreshTaskTree(taskId);
}

void MainWindow::StartFromStatusMenu() {
    StartCurrentTask();
    if (!SelectedTask()) RefreshTaskTree();
}

void MainWindow::StopCommand() {
    if (!IsItemEnabled(kStopButton)) return;
    StopActiveTask(0);
    RefreshTaskTree();
}

void MainWindow::OnHotKeyPressed(int hotKeyId) {
    // Only hot key 0 is handled; it stops when a period is open and starts otherwise.
    if (hotKeyId != 0) return;
    if (tracker_.CurrentPeriod())
        StopCommand();
    else
        StartCommand();
}

bool MainWindow::IsActiveTask() const {
    const TreeTask* selected = SelectedTask();
    return tracker_.IsActiveTask(selected ? std::optional(selected->fullName) : std::nullopt);
}
