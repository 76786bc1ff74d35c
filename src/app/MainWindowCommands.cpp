// The one command table of the main window, its menu bar, and the rules that
// enable and check the commands.
#include "store/RegionalOptions.h"
#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "format/RegionalSettings.h"
#include "prefs/ui/Preferences.h"
#include "reports/ui/ReportCommands.h"
#include "system/ui/BackupCommands.h"

// Each command identifier and the operation it runs. A command whose
// operation is not built yet has no handler: it is shown, disabled.
const std::vector<MainWindow::CommandRoute>& MainWindow::CommandTable() {
    static const std::vector<CommandRoute> table = {
        // Task tree filters (the check boxes and the accounts drop-down).
        {kShowCompletedCheck, &MainWindow::AccountOrFilterChanged},
        {kShowClosedCheck, &MainWindow::AccountOrFilterChanged},
        {kCmdAccountChanged, &MainWindow::AccountOrFilterChanged},
        // The running task.
        {kStopButton, &MainWindow::StopCommand},
        {kCmdStopTask, &MainWindow::StopCommand},
        {kStartButton, &MainWindow::StartCommand},
        {kKeepIdleTimeButton, &MainWindow::KeepIdleTimeCommand},
        {kResumeAfterIdleButton, &MainWindow::ResumeAfterIdleCommand},
        {kDropIdleTimeButton, &MainWindow::DropIdleTimeCommand},
        {kCmdStartSelected, &MainWindow::StartCommand},
        {kCmdStartCurrent, &MainWindow::StartFromStatusMenu},
        // Reports, exports, data folder and preferences.
        {kCmdReportView, &MainWindow::ReportViewCommand},
        {kCmdReportCsv, &MainWindow::ReportCsvCommand},
        {kCmdCreateInvoice, &MainWindow::CreateInvoiceCommand},
        {kCmdBackup, &MainWindow::BackupCommand},
        {kCmdRestore, &MainWindow::RestoreCommand},
        {kCmdPrintTimeSheet, &MainWindow::PrintTimeSheetCommand},
        {kCmdPreferences, &MainWindow::PreferencesCommand},
        // Tasks.
        {kCmdNewBaseTask, &MainWindow::NewBaseTask},
        {kCmdNewSubTask, &MainWindow::NewSubTask},
        {kCmdNewTaskPopup, &MainWindow::NewTaskPopup},
        {kCmdMarkComplete, &MainWindow::MarkComplete},
        {kCmdMarkClosed, &MainWindow::MarkClosed},
        {kCmdDeleteTask, &MainWindow::DeleteTaskCommand},
        {kCmdEditTask, &MainWindow::EditTask},
        {kCmdTaskContextMenu, &MainWindow::TaskContextMenu},
        {kCmdTaskSelectionChanged, &MainWindow::SelectionChanged},
        // The day list.
        {kPreviousDayButton, &MainWindow::PreviousDay},
        {kNextDayButton, &MainWindow::NextDay},
        {kCmdDayDateChanged, &MainWindow::DateChanged},
        {kCmdDayAccountChanged, &MainWindow::DayAccountChanged},
        {kCmdNewEntry, &MainWindow::NewEntry},
        {kCmdEditEntry, &MainWindow::EditEntry},
        {kCmdDeleteEntry, &MainWindow::DeleteEntries},
        {kCmdEntryContextMenu, &MainWindow::EntryContextMenu},
        {kCmdEntrySelectionChanged, &MainWindow::SelectionChanged},
        // Accounts.
        {kCmdNewAccount, &MainWindow::NewAccount},
        {kCmdListAccounts, &MainWindow::ListAccounts},
        // The window and the program.
        {kCmdOpenMainWindow, &MainWindow::OpenMainWindowCommand},
        {kCmdCloseToTray, &MainWindow::CloseToTrayCommand},
        {kCmdQuit, &MainWindow::QuitCommand},
    };
    return table;
}

const std::vector<LMenuItem>& MainWindow::MainMenu() {
    static const std::vector<LMenuItem> menu = {
        LMenuBegin("&File"),
        {kCmdReportView, "&Report View...", "Ctrl+R"},
        {kCmdReportCsv, "Report Save as &CSV...", ""},
        {kCmdBackup, "&Backup Data...", ""},
        {kCmdRestore, "Re&store Data...", ""},
        LMenuSeparator(),
        {kCmdCreateInvoice, "Create &invoice...", ""},
        LMenuSeparator(),
        {kCmdPreferences, "&Preferences...", "Ctrl+,"},
        LMenuSeparator(),
        {kCmdQuit, "E&xit", "Ctrl+Q"},
        LMenuEnd(),
        LMenuBegin("&Account"),
        {kCmdNewAccount, "&New Account...", ""},
        {kCmdListAccounts, "&List Accounts...", ""},
        LMenuEnd(),
        LMenuBegin("&Task"),
        {kCmdNewBaseTask, "&New Base Task...", "Ctrl+T"},
        {kCmdNewSubTask, "New &Sub Task...", ""},
        LMenuSeparator(),
        {kCmdMarkComplete, "Mark Task &Complete", ""},
        {kCmdMarkClosed, "Mark Task C&losed", ""},
        {kCmdDeleteTask, "&Delete Task", ""},
        LMenuSeparator(),
        {kCmdEditTask, "&Edit Task...", ""},
        LMenuSeparator(),
        {kCmdStartSelected, "S&tart Selected Task", ""},
        {kCmdStopTask, "St&op Task", ""},
        LMenuEnd(),
        LMenuBegin("Ti&meSheet"),
        {kCmdNewEntry, "&New Entry...", "Ctrl+E"},
        {kCmdEditEntry, "&Edit Entry...", ""},
        {kCmdDeleteEntry, "&Delete Entry", "Ctrl+D"},
        LMenuSeparator(),
        {kCmdPrintTimeSheet, "&Print or Send TimeSheet", ""},
        LMenuEnd(),
    };
    return menu;
}

void MainWindow::OnCommand(int id) {
    if (id >= kFirstStatusMenuTask && id <= kLastStatusMenuTask) {
        RunStatusMenuTask(id);
        return;
    }
    for (const CommandRoute& route : CommandTable()) {
        if (route.command != id) continue;
        if (route.handler) (this->*route.handler)();
        return;
    }
    LMainWindow::OnCommand(id);
}

void MainWindow::OnControlChanged(int id) {
    switch (id) {
        case kAccountsDropDown: OnCommand(kCmdAccountChanged); break;
        case kDayAccountDropDown: OnCommand(kCmdDayAccountChanged); break;
        case kDayDate: OnCommand(kCmdDayDateChanged); break;
        case kShowCompletedCheck:
        case kShowClosedCheck: OnCommand(id); break;
        default: break;
    }
}

void MainWindow::PreferencesCommand() {
    // A cancelled sheet may also have changed the hot key and the stored
    // amounts, so everything is taken up again whatever the answer.
    RunPreferences(this, store_, desktopInput_);
    LoadRegionalSettings(store_.regional);
    ApplyIdleOptions();
    ReloadAccountsAndLists();
    RegisterHotKey();
}

void MainWindow::ReportViewCommand() { RunReportCommand(this, store_, ReportCommand::TaskActivityReport); }
void MainWindow::ReportCsvCommand() { RunReportCommand(this, store_, ReportCommand::SaveCsv); }
void MainWindow::CreateInvoiceCommand() { RunReportCommand(this, store_, ReportCommand::Invoice); }
void MainWindow::PrintTimeSheetCommand() { RunReportCommand(this, store_, ReportCommand::TimeSheetReport); }

void MainWindow::BackupCommand() { RunBackupCommand(this); }

void MainWindow::RestoreCommand() {
    // Whatever the result the data may differ from what is shown: nothing
    // from before is kept, and a running period of the replaced data was
    // already dropped by the restore.
    // The account choices stay only where those accounts still exist; the
    // tree selects the current task of the restored data, if any.
    RunRestoreCommand(this);
    tracker_.Reread();
    statusMenuTasks_.clear();
    FillAccountDropDowns(ChosenAccount(), GetItemText(kDayAccountDropDown));
    ShowTrackerState();
    RefreshTaskTree(tracker_.CurrentTask());
    RefreshDayList();
}

void MainWindow::SelectionChanged() { UpdateCommandStates(); }

void MainWindow::UpdateCommandStates() {
    for (const CommandRoute& route : CommandTable())
        if (!route.handler) EnableCommand(route.command, false);
    const TreeTask* selected = SelectedTask();
    const bool taskSelected = selected != nullptr;
    EnableCommand(kCmdNewBaseTask, GetDropDownCount(kAccountsDropDown) > 0);
    for (int command : {kCmdNewSubTask, kCmdMarkComplete, kCmdMarkClosed, kCmdDeleteTask, kCmdEditTask, kCmdNewEntry})
        EnableCommand(command, taskSelected);
    EnableCommand(kCmdStartSelected, taskSelected && !IsActiveTask() && !selected->complete && !selected->closed);
    EnableCommand(kCmdStopTask, tracker_.IsRunning());
    CheckCommand(kCmdMarkComplete, taskSelected && selected->complete);
    CheckCommand(kCmdMarkClosed, taskSelected && selected->closed);

    const std::vector<int> rows = GetListView(kDayList)->GetSelectedRows();
    const bool onlyRunningRow = rows.size() == 1 && IsRunningRow(rows[0]);
    EnableCommand(kCmdEditEntry, rows.size() == 1 && !onlyRunningRow);
    EnableCommand(kCmdDeleteEntry, !rows.empty() && !onlyRunningRow);
}
