#pragma once

// MainWindow: the window people live in all day. The running task with its
// start and stop buttons and elapsed time, the task tree of one account, the
// time sheet of one day, menus, toolbar and the status menu of the tray icon.
// Every user action arrives as a command identifier (MainCommands.h) and is
// routed through one table (MainWindowCommands.cpp); commands without a
// handler yet are shown disabled.
//
// The running state lives in the settings (RunningTask); the window reads it
// afresh for every operation and polls it once a second, so a `stint` run or
// a second copy of the program that starts or stops a task shows here within
// two seconds.
//
// The idle monitor and the hot key come from the desktop's global input
// (DesktopInput: X11 in the program, a fake in tests). Where the desktop
// offers none, neither is installed: no idle check runs, so nothing stops a
// period for want of activity the window cannot see.
#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/AccountListWindow.h"
#include "tracking/RunningTask.h"
#include "store/ChangeWatch.h"
#include "store/DataStore.h"
#include "tracking/StoredTracking.h"
#include "system/DesktopInput.h"
#include "system/IdleMonitor.h"
#include "toolkit/LListView.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LTimerHandler.h"
#include "toolkit/LTreeView.h"
#include "toolkit/LWindowQuestioner.h"

class QMenu;
class QSystemTrayIcon;
class QDBusServiceWatcher;
class DBusNotifier;
struct StatusMenu;

class MainWindow : public LMainWindow,
                   public LTimerHandler,
                   public LListViewSorterMoneyAndTime,
                   public LTreeViewLabelEditHandler,
                   public ActivityMonitor,
                   public HotKeyHandler,
                   private IdleActions {
public:
    // Construction of the main window at start-up: the store of the user
    // who runs the program; firstRun when the "Options" record was just
    // given its first-run values (the first-run prompt follows the opening);
    // the desktop's global input, which must outlive the window.
    MainWindow(DataStore store, bool firstRun, DesktopInput& desktopInput);
    ~MainWindow() override;

    // ---- the running task
    void StartCurrentTask() override;
    // Every stop goes through here (the idle monitor's included).
    void StopActiveTask(int idleSeconds) override;
    void MakeCurrentTask(const std::string& taskId);
    // Makes the task current and starts it; false (nothing changes) when it is closed or complete.
    bool StartTask(const std::string& taskId);
    void ReleaseCurrentTask(const std::string& taskId);
    bool GetRunningEntry(TimeSheetEntry& entry) const { return tracker_.GetRunningEntry(entry); }
    const std::string& ActiveFullName() const { return tracker_.ActiveFullName(); }
    // Whether the task selected in the tree is the active one.
    bool IsActiveTask() const;

    // ---- the task tree and the day list
    // Rebuilds the tree; selects the task (none: keeps the selection).
    void RefreshTaskTree(std::optional<std::string> taskToSelect = std::nullopt);
    // Refills the day list for the displayed day, selecting the entry when given.
    void RefreshDayList(const TimeSheetEntry* entryToSelect = nullptr);
    std::string SelectedTaskId() const;
    const std::string& DisplayedDay() const { return displayedDay_; }
    void ShowDay(const std::string& date);

    // ---- the desktop's global input
    // A key press or click anywhere on the desktop.
    void OnKeyboardActivity() override { idleMonitor_.OnUserActivity(); }
    void OnMouseActivity() override { idleMonitor_.OnUserActivity(); }
    // Hot key 0 pressed: stop the running task, else start as the start button does.
    void OnHotKeyPressed(int hotKeyId) override;
    void OnHotKeyReleased(int) override {}
    const IdleMonitor& IdleRules() const { return idleMonitor_; }
    // Where the desktop's sleep and screen-lock events go.
    IdleMonitor& SessionEvents() { return idleMonitor_; }
    // Status notifications go to the desktop's notifications when it shows
    // them (after an idle stop with the choices "keep" and "resume"), else to
    // the tray icon. The notifier must outlive the window.
    void SetNotifier(DBusNotifier* notifier) { notifier_ = notifier; }
    // An answer to the notification or the window's bar after an idle stop:
    // "keep" records the idle time as worked, "resume" starts the stopped
    // task; anything else ("drop") leaves the idle time unrecorded. Keep and
    // drop end the offer.
    void AnswerIdleChoice(const std::string& key);

    // ---- start-up: opens the window, shown unless "MainWindowShownAtStartup"
    // is 0 and the tray icon is there to bring it back.
    void ShowAtStartup();

    // ---- shut-down: records a running period and saves the window's settings (once).
    void ShutDown();

    // ---- for the dialogs and the tests
    const DataStore& Store() const { return store_; }
    RunningTask& Tracker() { return tracker_; }
    // The status menu as it opens now (rebuilt each time; numbers from 8001 stand for its tasks).
    std::vector<LMenuItem> StatusMenuItems();
    // The text of the last status notification posted through the tray.
    const std::string& LastNotification() const { return lastNotification_; }
    bool TrayShowsActiveImage() const { return trayActiveImage_; }
    // The drop-downs, the tree and the day list were filled once (after the window was first drawn).
    bool IsFilled() const { return filled_; }

    // ---- hooks
    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnControlChanged(int id) override;
    bool OnClose() override;
    void OnTimer(int id) override;
    bool OnEndLabelEdit(LTreeView& tree, LTreeItem item, const std::string& newText) override;

private:
    using Handler = void (MainWindow::*)();
    struct CommandRoute {
        int command;
        Handler handler;  // nullptr: the operation is not built yet; the command shows disabled
    };
    // The one command table (MainWindowCommands.cpp).
    static const std::vector<CommandRoute>& CommandTable();
    static const std::vector<LMenuItem>& MainMenu();

    // What the tree knows of each item (rebuilt with the tree).
    struct TreeTask {
        std::string id;
        std::string fullName;
        bool complete = false;
        bool closed = false;
    };

    // Building the window (MainWindow.cpp).
    void DeclareControls();
    void SetUpViews();
    void SetUpTray();
    void ShowTrayWhenAvailable();
    // The window title and the tray's tooltip: the running task and its elapsed time.
    void ShowRunningInTitle();
    void OpenWindow();
    void FinishOpening();
    void RunFirstRunPrompt();

    // The running display (MainWindowTracking.cpp).
    void ShowTrackerState();
    // The idle options and the hot key as stored now (at opening and after the preferences).
    void ApplyIdleOptions();
    void RegisterHotKey();
    void RunIdleCheck();
    void ShowStopResult(const StopResult& result);
    void ShowStartOutcome(StartOutcome outcome);
    void TickRunningDisplay();
    void PollOutsideChange();
    void PostStatusNotification() override;
    bool IsTaskRunning() const override { return tracker_.CurrentPeriod().has_value(); }
    void SetTrayImage(bool active);
    void BringToFront();
    void RefillTrayMenu();
    void RunStatusMenuTask(int command);
    void StartCommand();
    void StartFromStatusMenu();
    void StopCommand();
    void OpenMainWindowCommand();
    void CloseToTrayCommand();
    void QuitCommand();

    // The window's bar with the choices after an idle stop (MainWindowIdleReturn.cpp).
    void DeclareIdleReturnBar();
    // Shows the offered spell's choices, or hides the bar when nothing is
    // offered or the offer went stale (another idle stop, another current task).
    void ShowIdleReturnBar();
    void KeepIdleTimeCommand();
    void ResumeAfterIdleCommand();
    void DropIdleTimeCommand();

    // The task tree and task commands (MainWindowTasks.cpp).
    void FillAccountDropDowns(const std::string& chosenAccount, const std::string& chosenDayAccount);
    std::string ChosenAccount() const { return GetItemText(162); }
    const TreeTask* SelectedTask() const;
    static int IconOfTask(const TreeTask& task, const std::string& runningTaskId);
    // The current task when a period runs on it, else empty.
    std::string RunningTaskId() const;
    // Stops and releases the current task when it is the task (or, withSubtree,
    // lies below it), telling the user what was recorded.
    void ReleaseWithNotice(const std::string& taskId, bool withSubtree);
    void AccountOrFilterChanged();
    void NewBaseTask();
    // Tells the user why the task's last save failed.
    void ShowNotSaved(const Record& task);
    void NewSubTask();
    void NewTaskPopup();
    void MarkComplete();
    void MarkClosed();
    void ToggleMark(const char* mark);
    void DeleteTaskCommand();
    void EditTask();
    void TaskContextMenu();
    void NewAccount();
    void ListAccounts();
    // After the account list deleted the running task with its account: its
    // period is recorded and removed with the task's other entries.
    void ForgetDeletedRunningTask();
    // Reloads both account drop-downs (keeping their choices when the accounts
    // still exist), the running display, the tree and the day list.
    void ReloadAccountsAndLists();

    // Changes made by `stint` or another copy (MainWindowRefresh.cpp): on the
    // one-second tick the folders' stamps are compared, and what changed is
    // read again (accounts or tasks: drop-downs, tree and day list; entries:
    // the day list).
    void WatchData();
    void PollDataChange();

    // The day list and entry commands (MainWindowDay.cpp).
    void UpdateDateControls();
    // The line under the day list: the shown entries' time and cost.
    void ShowDayTotal(int64_t seconds, Money cost);
    // Refills the day list keeping the selected entry selected.
    void RefreshDayListKeepingSelection();
    void PreviousDay();
    void NextDay();
    void StepDay(int days);
    void DateChanged();
    void DayAccountChanged();
    // Columns sized to the first day shown, unless the user sized them before.
    void FitDayColumns();
    bool IsRunningRow(int row) const;
    TimeSheetEntry EntryOfRow(int row) const;
    void NewEntry();
    void EditEntry();
    void DeleteEntries();
    void EntryContextMenu();

    // Reports, exports, preferences, backup and restore (MainWindowCommands.cpp).
    void ReportViewCommand();
    void ReportCsvCommand();
    void CreateInvoiceCommand();
    void PrintTimeSheetCommand();
    void PreferencesCommand();
    void BackupCommand();
    void RestoreCommand();

    // Command routing and enabling (MainWindowCommands.cpp).
    void UpdateCommandStates();
    void SelectionChanged();

    // The record dialogs (MainWindowRecords.cpp). Each runs its dialog
    // modally and tells whether it was confirmed.
    bool RunTaskDialog(const std::string& taskId, const std::string& proposedAccount);
    bool RunEntryDialog(TimeSheetEntry& entry, bool newMode);
    bool RunNewAccountDialog();
    AccountListResult RunAccountList();

    // Asks the tracker's questions through a message box, with the window in front.
    class TrackingQuestioner : public LWindowQuestioner {
    public:
        explicit TrackingQuestioner(MainWindow& window) : LWindowQuestioner(window), window_(window) {}
        std::size_t Ask(const std::string& title, const std::string& text,
                        const std::vector<std::string>& buttons) override {
            window_.BringToFront();
            return LWindowQuestioner::Ask(title, text, buttons);
        }

    private:
        MainWindow& window_;
    };

    DataStore store_;
    DesktopInput& desktopInput_;
    IdleMonitor idleMonitor_;
    StoredTracking trackingData_;
    TrackingQuestioner questioner_;
    RunningTask tracker_;
    bool firstRun_;
    bool resumeAtStart_ = false;
    bool shutDown_ = false;
    bool filled_ = false;  // the drop-downs, tree and list were filled once

    std::string displayedDay_;
    // The entries of the displayed day as read, in file order; rows carry their index.
    std::vector<TimeSheetEntry> dayEntries_;
    std::map<int64_t, TreeTask> treeTasks_;  // item number -> task
    int64_t nextItemNumber_ = 0;
    bool dayColumnsFitted_ = false;
    ChangeWatch recordsWatch_;  // the accounts and tasks folders
    ChangeWatch dayWatch_;      // the user's time sheet folder and the displayed day's file
    std::string watchedDay_;

    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QMenu> trayMenu_;
    std::unique_ptr<QDBusServiceWatcher> trayHostWatcher_;
    std::string runningTitle_;
    std::map<int, std::string> statusMenuTasks_;  // 8001... -> task ID, until the menu is rebuilt
    bool trayActiveImage_ = false;
    std::string lastNotification_;
    DBusNotifier* notifier_ = nullptr;
    // The idle spell the last status notification (and the window's bar)
    // offered to keep, and its task.
    std::optional<IdleSpell> offeredSpell_;
    std::string offeredSpellTask_;
};
