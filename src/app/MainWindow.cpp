// Building, opening and shutting down the main window.
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>

#include "app/FirstRunPrompt.h"
#include "app/MainCommands.h"
#include "app/MainIcons.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "toolkit/LQtText.h"

namespace {

// Used as the plain window title, as the tray tooltip and as the suffix of the running title.
const char* const kWindowTitle = "Stintwise Time Sheet";
// Timers: 1 fills the window once it is drawn, 2 is the idle check, 3 the
// running display and the one-second poll.
constexpr int kFillTimer = 1;
constexpr int kIdleTimer = 2;
// Started at 100 ms in OnInitDialog and then re-armed at 1000 ms on every tick.
constexpr int kTickTimer = 3;

// When the options record cannot be opened, the key's default value is returned.
bool StoredOption(const DataStore& store, const FlagSettingKey& key) {
    Record options;
    if (!options.Open(store.options, kOptionsRecord)) return key.defaultValue;
    return ReadOption(options, key);
}

// A control id paired with its tooltip text; DeclareControls applies each entry.
struct HelpText {
    int control;
    const char* text;
};

// Start and Stop from anywhere in the window.
const char* const kStartKey = "Ctrl+Shift+S";
const char* const kStopKey = "Ctrl+Shift+X";

const HelpText kHelpTexts[] = {
    {kAccountsDropDown, "List of accounts. Choose appropriate account from the DropDown List."},
    {kTaskTree, "List of tasks. Click to select a task as a current task or double click to start a task immediately."},
    {kShowCompletedCheck, "Tick this box to display completed tasks"},
    {kShowClosedCheck, "Tick this box to display old closed tasks"},
    {kDayAccountDropDown, "Timesheet account"},
    {kDayDate, "Timesheet date"},
    {kPreviousDayButton, "Go to previous day"},
    {kNextDayButton, "Go to next day"},
    {kDayList, "Timesheet for the selected day. Right click for options."},
    {kStopButton, "Stop current task"},
    {kStartButton, "Start current task"},
};

}  // namespace

// trackingData_ reads store_ after the move, and tracker_ uses trackingData_, questioner_ and
// store_.user. This is sound only while the class declares those members before the ones that use
// them, because members are initialised in declaration order.
MainWindow::MainWindow(DataStore store, bool firstRun, DesktopInput& desktopInput)
    : LMainWindow(kWindowTitle, SettingKeys::kMainWindowName),
      store_(std::move(store)),
      desktopInput_(desktopInput),
      idleMonitor_(*this),
      trackingData_(store_),
      questioner_(*this),
      tracker_(trackingData_, questioner_, store_.user),
      firstRun_(firstRun) {
    // The resume option is read once and kept, so OnCreate here and OnOpen in OnInitDialog act on
    // the same value.
    resumeAtStart_ = StoredOption(store_, SettingKeys::kStartupResumeTask);
    tracker_.OnCreate(resumeAtStart_);
    // The day pane starts on today.
    displayedDay_ = DateText(Clock::Now());
    DeclareControls();
    SetMenuBar(MainMenu());
    SetToolbar({
        {kCmdNewTaskPopup, "New Task", "Add a new task", ToolbarIconImage(329)},
        {kCmdNewEntry, "New Entry", "Add a new timesheet entry", ToolbarIconImage(330)},
        {0, "", "", {}},
        {kCmdReportView, "Report", "View task report", ToolbarIconImage(328)},
        {0, "", "", {}},
        {kCmdPreferences, "Preferences", "Adjust settings and options", ToolbarIconImage(322)},
    });
    SetUpViews();
    SetUpTray();
    SetInitialSize(1320, 740);
    // Called after the views and tray exist, so the command states reflect them.
    UpdateCommandStates();
}

// ShutDown returns at once when it already ran, so this call is also fine after an explicit
// shutdown.
MainWindow::~MainWindow() { ShutDown(); }

void MainWindow::DeclareControls() {
    // The running strip is row 0 across two columns. The task pane and the day pane share row 1,
    // and controls inside a group are placed within that group's own grid.
    AddControls({
        {kRunningGroup, LControlKind::Group, "", 0, 0, 1, 2},
        {kStatusText, LControlKind::Label, "", 0, 0, 1, 1, kRunningGroup},
        {kElapsedDisplay, LControlKind::Label, "", 0, 1, 1, 1, kRunningGroup, kControlAlignRight},
        {kStartButton, LControlKind::Button, "Start", 0, 2, 1, 1, kRunningGroup},
        {kStopButton, LControlKind::Button, "Stop", 0, 3, 1, 1, kRunningGroup},

        {kTasksGroup, LControlKind::Group, "", 1, 0},
        {kAccountsLabel, LControlKind::Label, "Accounts:", 0, 0, 1, 1, kTasksGroup},
        {kAccountsDropDown, LControlKind::DropDown, "", 0, 1, 1, 1, kTasksGroup},
        {kTasksLabel, LControlKind::Label, "Tasks:", 1, 0, 1, 2, kTasksGroup},
        {kTaskTree, LControlKind::TreeView, "", 2, 0, 1, 2, kTasksGroup},
        {kShowCompletedCheck, LControlKind::Check, "Show completed tasks", 3, 0, 1, 2, kTasksGroup},
        {kShowClosedCheck, LControlKind::Check, "Show closed tasks", 4, 0, 1, 2, kTasksGroup},

        {kDayGroup, LControlKind::Group, "", 1, 1},
        {kDayAccountLabel, LControlKind::Label, "Account:", 0, 0, 1, 1, kDayGroup},
        {kDayAccountDropDown, LControlKind::DropDown, "", 0, 1, 1, 1, kDayGroup},
        {kPreviousDayButton, LControlKind::Button, "", 0, 2, 1, 1, kDayGroup},
        {kWeekdayLabel, LControlKind::Label, "", 0, 3, 1, 1, kDayGroup, kControlAlignRight},
        {kDayDate, LControlKind::Date, "", 0, 4, 1, 1, kDayGroup},
        {kNextDayButton, LControlKind::Button, "", 0, 5, 1, 1, kDayGroup},
        {kDayList, LControlKind::ListView, "", 1, 0, 1, 6, kDayGroup, kControlMultiSelect},
        {kDayTotalLabel, LControlKind::Label, "", 2, 0, 1, 6, kDayGroup, kControlAlignRight},
    });
    // Every control in kHelpTexts must already exist, because GetItem's result is used without a
    // check.
    for (const HelpText& help : kHelpTexts) GetItem(help.control)->setToolTip(ToQt(help.text));
    SetItemShortcut(kStartButton, kStartKey);
    SetItemShortcut(kStopButton, kStopKey);
    DeclareIdleReturnBar();
}

void MainWindow::SetUpViews() {
    // The running strip: status text on the left, the elapsed time large, then the buttons.
    Grid(kRunningGroup)->setColumnStretch(0, 1);
    auto* elapsed = static_cast<QLabel*>(GetItem(kElapsedDisplay));
    QFont big = elapsed->font();
    // The elapsed time is shown bold at 2.4 times the normal size. Its minimum width fits
    // "000:00:00" plus 16 pixels, so a three-digit hour count fits.
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    elapsed->setFont(big);
    elapsed->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("000:00:00")) + 16);
    auto* status = static_cast<QLabel*>(GetItem(kStatusText));
    // Three lines tall, and selectable with the mouse so the text can be copied.
    status->setMinimumHeight(QFontMetrics(status->font()).lineSpacing() * 3);
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (int id : {kStartButton, kStopButton}) {
        auto* button = static_cast<QPushButton*>(GetItem(id));
        button->setCheckable(true);
        button->setIconSize(QSize(24, 24));
        button->setMinimumSize(QSize(96, 44));
    }
    static_cast<QPushButton*>(GetItem(kStartButton))->setIcon(StartButtonIcon());
    static_cast<QPushButton*>(GetItem(kStopButton))->setIcon(StopButtonIcon());
    QStyle* style = Widget()->style();
    static_cast<QPushButton*>(GetItem(kPreviousDayButton))->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    static_cast<QPushButton*>(GetItem(kNextDayButton))->setIcon(style->standardIcon(QStyle::SP_ArrowForward));

    LTreeView* tree = GetTreeView(kTaskTree);
    tree->SetIcons({TaskStateIconImage(kTaskIconNormal), TaskStateIconImage(kTaskIconComplete),
                    TaskStateIconImage(kTaskIconClosed), TaskStateIconImage(kTaskIconActive)});
    // Selection, double click and context menu in the tree become these commands. A double click
    // starts the selected task.
    tree->SetNotifyCommands(kCmdTaskSelectionChanged, kCmdStartSelected, kCmdTaskContextMenu);
    tree->SetLabelEditHandler(this);
    tree->setMinimumWidth(240);
    tree->SetEmptyText("No tasks yet.\nPress Ctrl+T to make your first task.");

    LListView* list = GetListView(kDayList);
    list->AddColumn("Task", 40);
    list->AddColumn("Start", 10, LColumnKind::TimeOfDay, LAlign::Right);
    list->AddColumn("End", 10, LColumnKind::TimeOfDay, LAlign::Right);
    list->AddColumn("Duration", 10, LColumnKind::Duration, LAlign::Right);
    list->AddColumn("Notes", 36);
    list->AddColumn("Rate", 10, LColumnKind::Money, LAlign::Right);
    list->AddColumn("Cost(apprx)", 12, LColumnKind::Money, LAlign::Right);
    list->AddColumn("Account", 12);
    // Task and Notes take the width the other columns leave.
    list->StretchColumn(0);
    list->StretchColumn(4);
    // The day in the order it was worked: by start time, bare durations last.
    list->SetSortColumn(1, true);
    // This window supplies the comparison used when the list sorts.
    list->SetSorter(this);
    list->SetSettingsName(SettingKeys::kDayListName);
    list->SetNotifyCommands(kCmdEntrySelectionChanged, kCmdEditEntry, kCmdEntryContextMenu);
    list->SetDeleteCommand(kCmdDeleteEntry);
    list->SetAlternateRowColors(true);
    list->SetEmptyPicture(EmptyDayPicture(), "No entries on this day");

    // One settings snapshot serves both reads.
    const SettingsSnapshot settings;
    CheckItem(kShowCompletedCheck, ReadSetting(settings, SettingKeys::kShowCompletedTasks));
    CheckItem(kShowClosedCheck, ReadSetting(settings, SettingKeys::kShowClosedTasks));
    // The task pane keeps a modest width; the day list takes the rest.
    GetItem(kTasksGroup)->setMaximumWidth(340);
    GetItem(kTasksGroup)->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void MainWindow::SetUpTray() {
    tray_ = std::make_unique<QSystemTrayIcon>();
    trayMenu_ = std::make_unique<QMenu>();
    // The tray menu is refilled each time it is about to open, so its items match the current
    // state.
    QObject::connect(trayMenu_.get(), &QMenu::aboutToShow, [this] { RefillTrayMenu(); });
    QObject::connect(trayMenu_.get(), &QMenu::triggered, [this](QAction* action) {
        // Actions carry their command number as data. An action without a number converts to 0 and
        // is ignored.
        if (const int command = action->data().toInt()) OnCommand(command);
    });
    tray_->setContextMenu(trayMenu_.get());
    tray_->setToolTip(ToQt(kWindowTitle));
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // Single and double clicks open the window; other activation reasons do nothing here.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) OpenMainWindowCommand();
    });
    // Starts with the clock without its running badge.
    SetTrayImage(false);
    ShowTrayWhenAvailable();
    // A tray host that starts after the program (common at login) registers
    // this watcher name: look again then.
    trayHostWatcher_ =
        std::make_unique<QDBusServiceWatcher>(QStringLiteral("org.kde.StatusNotifierWatcher"),
                                              QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForRegistration);
    QObject::connect(trayHostWatcher_.get(), &QDBusServiceWatcher::serviceRegistered,
                     [this] { ShowTrayWhenAvailable(); });
}

void MainWindow::ShowTrayWhenAvailable() {
    // The tray is never shown again once shutdown has begun, even if the watcher reports a tray
    // host later.
    if (!shutDown_ && QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void MainWindow::ShowRunningInTitle() {
    std::string title = kWindowTitle;
    if (tracker_.IsRunning()) {
        // Whole minutes, so the title changes once a minute, not every second.
        const std::string elapsed = tracker_.ElapsedDisplay();
        // The seconds are cut at the last colon. For example, an elapsed "1:23:45" gives "<task
        // name> 1:23 - " followed by the window title.
        title = tracker_.ActiveFullName() + " " + elapsed.substr(0, elapsed.rfind(':')) + " - " + title;
    }
    // Returns early when nothing changed, so the title and tooltip are set only when the minute or
    // task changes.
    if (title == runningTitle_) return;
    runningTitle_ = title;
    SetTitle(title);
    tray_->setToolTip(ToQtDisplay(title));
}

void MainWindow::OnInitDialog() {
    // The panes take the height below the running strip.
    for (int row = 0; row < Grid()->rowCount(); ++row) Grid()->setRowStretch(row, row == 1 ? 1 : 0);
    // Opening of the window, after its controls are made: a period that an
    // earlier run left running is recorded up to its heartbeat or dropped, as
    // the user answers; the current task may start again by the option.
    std::optional<StopResult> leftPeriod;
    const bool resumed = tracker_.OnOpen(resumeAtStart_, &leftPeriod);
    ShowTrackerState();
    if (leftPeriod) ShowStopResult(*leftPeriod);
    if (resumed) PostStatusNotification();
    UpdateDateControls();
    ApplyIdleOptions();
    // The idle timer runs only when the desktop accepted an activity monitor. The first check uses
    // kFirstCheckMilliseconds, and RunIdleCheck re-arms it at the regular interval.
    if (desktopInput_.InstallActivityMonitor(*this)) SetTimer(kIdleTimer, IdleMonitor::kFirstCheckMilliseconds);
    RegisterHotKey();
    SetTimer(kTickTimer, 100);
    // Filled once the window is drawn.
    SetTimer(kFillTimer, 0);
}

void MainWindow::ShowAtStartup() {
    // Starting in the tray needs a tray to come back through; a first run needs the window.
    if (!ReadSetting(SettingKeys::kMainWindowShownAtStartup) && tray_->isVisible() && !firstRun_) {
        PrepareToShow();
        return;
    }
    // Shown when the start-up setting asks for it, when no tray item is visible or on a first run.
    Show();
}

void MainWindow::FinishOpening() {
    // The prompt also comes back when its first showing ended without the
    // default account being made (the program was ended meanwhile).
    if (firstRun_ || !store_.accounts.Exists(kDefaultAccount)) {
        firstRun_ = false;
        RunFirstRunPrompt();
        FillAccountDropDowns(kDefaultAccount, "");
    } else {
        FillAccountDropDowns(ReadSetting(SettingKeys::kCurrentAccount), "");
    }
    // An empty current task is passed as no task.
    RefreshTaskTree(tracker_.CurrentTask().empty() ? std::nullopt : std::optional(tracker_.CurrentTask()));
    RefreshDayList();
    WatchData();
    // Set last because ShutDown saves the chosen account and the check boxes only when this is
    // true, so a shutdown before filling leaves the stored values alone.
    filled_ = true;
}

void MainWindow::RunFirstRunPrompt() {
    FirstRunPrompt prompt(this, store_);
    prompt.DoModal();
}

void MainWindow::OnTimer(int id) {
    if (id == kFillTimer) {
        // Killed first, so the zero-delay timer fills the window exactly once.
        KillTimer(kFillTimer);
        FinishOpening();
    } else if (id == kIdleTimer) {
        RunIdleCheck();
    } else if (id == kTickTimer) {
        PollOutsideChange();
        PollDataChange();
        idleMonitor_.OnTick();
        TickRunningDisplay();
        tracker_.NoteAlive();
        // Re-armed on every tick, so the first 100 ms start turns into a steady one-second beat.
        SetTimer(kTickTimer, 1000);
    }
}

bool MainWindow::OnClose() {
    // Closing keeps the program running: hidden with a status item to come
    // back through, else minimised where the user can always find it.
    CloseToTrayCommand();
    // Returning false refuses the close; CloseToTrayCommand has already hidden or minimised the
    // window.
    return false;
}

void MainWindow::ShutDown() {
    // The first call does the work; later calls, such as the destructor's, return here.
    if (shutDown_) return;
    shutDown_ = true;
    KillTimer(kFillTimer);
    KillTimer(kTickTimer);
    desktopInput_.UnregisterHotKey(0);
    desktopInput_.RemoveActivityMonitor();
    KillTimer(kIdleTimer);
    // Timers, the hot key and the activity monitor are removed before the tracker shuts down, and
    // the tracker's final stop is shown like any other stop.
    ShowStopResult(tracker_.OnShutDown());
    if (filled_) {
        SettingsChange()
            .Set(SettingKeys::kCurrentAccount, ChosenAccount())
            .Set(SettingKeys::kShowCompletedTasks, IsItemChecked(kShowCompletedCheck))
            .Set(SettingKeys::kShowClosedTasks, IsItemChecked(kShowClosedCheck))
            .Write();
    }
    if (IsOpen()) SaveState();
    // The tray item is hidden last, whether or not the window was ever opened.
    if (tray_) tray_->hide();
}

void MainWindow::ApplyIdleOptions() { idleMonitor_.SetOptions(::LoadIdleOptions(store_)); }

// Unregistering first lets a repeated call turn the key off or change it. A stored value of 0
// means no key is registered.
void MainWindow::RegisterHotKey() {
    desktopInput_.UnregisterHotKey(0);
    if (!ReadSetting(SettingKeys::kHotKeyInUse)) return;
    const int packed = ReadSetting(SettingKeys::kHotKey);
    if (packed != 0) desktopInput_.RegisterHotKey(0, UnpackHotKey(packed), *this);
}

void MainWindow::RunIdleCheck() {
    idleMonitor_.OnIdleCheck();
    // Re-armed after each check at the regular interval.
    SetTimer(kIdleTimer, IdleMonitor::kCheckIntervalMilliseconds);
}

// Only leaves the event loop; stopping the tracker and saving settings happen in ShutDown.
void MainWindow::QuitCommand() { QCoreApplication::exit(0); }

// The window is hidden only when a tray item is visible to bring it back; otherwise it is
// minimised.
void MainWindow::CloseToTrayCommand() {
    if (tray_ && tray_->isVisible())
        Hide();
    else
        Widget()->showMinimized();
}

void MainWindow::OpenMainWindowCommand() {
    Show();
    // Clears only the minimised flag, so a maximised or full-screen state is kept.
    Widget()->setWindowState(Widget()->windowState() & ~Qt::WindowMinimized);
}

void MainWindow::BringToFront() {
    // Raise and activate run every time, so a window that is already shown still comes to the
    // front.
    if (!IsShown() || Widget()->isMinimized()) OpenMainWindowCommand();
    Widget()->raise();
    Widget()->activateWindow();
}
