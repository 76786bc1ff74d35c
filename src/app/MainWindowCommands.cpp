// The one command table of the main window, its menu bar, and the rules that
// enable and check the commands.
#include "store/RegionalOptions.h"
#include "app/MainCommands.h"
#include "app/MainDialog.h"
#include "format/RegionalSettings.h"
#include "prefs/ui/Preferences.h"
#include "reports/ui/ReportCommands.h"
#include "system/ui/BackupCommands.h"

// Each command identifier and the operation it runs. A command whose
// operation is not built yet has no handler: it is shown, disabled.
const std::vector<MainDialog::CommandRoute>& MainDialog::CommandTable() {
    static const std::vector<CommandRoute> table = {
        // Task tree filters (the check boxes and the accounts drop-down).
        {kShowCompletedCheck, &MainDialog::AccountOrFilterChanged},
        {kShowClosedCheck, &MainDialog::AccountOrFilterChanged},
        {kCmdAccountChanged, &MainDialog::AccountOrFilterChanged},
        // The running task.
        {kStopButton, &MainDialog::StopCommand},
        {kCmdStopTask, &MainDialog::StopCommand},
        {kStartButton, &MainDialog::StartCommand},
        {kKeepIdleTimeButton, &MainDialog::KeepIdleTimeCommand},
        {kResumeAfterIdleButton, &MainDialog::ResumeAfterIdleCommand},
        {kDropIdleTimeButton, &MainDialog::DropIdleTimeCommand},
        {kCmdStartSelected, &MainDialog::StartCommand},
        {kCmdStartCurrent, &MainDialog::StartFromStatusMenu},
        // Reports, exports, data folder and preferences.
        {kCmdReportView, &MainDialog::ReportViewCommand},
        {kCmdReportCsv, &MainDialog::ReportCsvCommand},
        {kCmdCreateInvoice, &MainDialog::CreateInvoiceCommand},
        {kCmdBackup, &MainDialog::BackupCommand},
        {kCmdRestore, &MainDialog::RestoreCommand},
        {kCmdPrintTimeSheet, &MainDialog::PrintTimeSheetCommand},
        {kCmdPreferences, &MainDialog::PreferencesCommand},
        // Tasks.
        {kCmdNewBaseTask, &MainDialog::NewBaseTask},
        {kCmdNewSubTask, &MainDialog::NewSubTask},
        {kCmdNewTaskPopup, &MainDialog::NewTaskPopup},
        {kCmdMarkComplete, &MainDialog::MarkComplete},
        {kCmdMarkClosed, &MainDialog::MarkClosed},
        {kCmdDeleteTask, &MainDialog::DeleteTaskCommand},
        {kCmdEditTask, &MainDialog::EditTask},
        {kCmdTaskContextMenu, &MainDialog::TaskContextMenu},
        {kCmdTaskSelectionChanged, &MainDialog::SelectionChanged},
        // The day list.
        {kPreviousDayButton, &MainDialog::PreviousDay},
        {kNextDayButton, &MainDialog::NextDay},
        {kCmdDayDateChanged, &MainDialog::DateChanged},
        {kCmdDayAccountChanged, &MainDialog::DayAccountChanged},
        {kCmdNewEntry, &MainDialog::NewEntry},
        {kCmdEditEntry, &MainDialog::EditEntry},
        {kCmdDeleteEntry, &MainDialog::DeleteEntries},
        {kCmdEntryContextMenu, &MainDialog::EntryContextMenu},
        {kCmdEntrySelectionChanged, &MainDialog::SelectionChanged},
        // Accounts.
        {kCmdNewAccount, &MainDialog::NewAccount},
        {kCmdListAccounts, &MainDialog::ListAccounts},
        // The window and the program.
        {kCmdOpenMainWindow, &MainDialog::OpenMainWindowCommand},
        {kCmdCloseToTray, &MainDialog::CloseToTrayCommand},
        {kCmdQuit, &MainDialog::QuitCommand},
    };
    return table;
}

const std::vector<LMenuItem>& MainDialog::MainMenu() {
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

void MainDialog::OnCommand(int id) {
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

void MainDialog::OnControlChanged(int id) {
    switch (id) {
        case kAccountsDropDown: OnCommand(kCmdAccountChanged); break;
        case kDayAccountDropDown: OnCommand(kCmdDayAccountChanged); break;
        case kDayDate: OnCommand(kCmdDayDateChanged); break;
        case kShowCompletedCheck:
        case kShowClosedCheck: OnCommand(id); break;
        default: break;
    }
}

void MainDialog::PreferencesCommand() {
    // A cancelled sheet may also have changed the hot key and the stored
    // amounts, so everything is taken up again whatever the answer.
    RunPreferences(this, store_, desktopInput_);
    LoadRegionalSettings(store_.regional);
    ApplyIdleOptions();
    ReloadAccountsAndLists();
    RegisterHotKey();
}

void MainDialog::ReportViewCommand() { RunReportCommand(this, store_, ReportCommand::TaskActivityReport); }
void MainDialog::ReportCsvCommand() { RunReportCommand(this, store_, ReportCommand::SaveCsv); }
void MainDialog::CreateInvoiceCommand() { RunReportCommand(this, store_, ReportCommand::Invoice); }
void MainDialog::PrintTimeSheetCommand() { RunReportCommand(this, store_, ReportCommand::TimeSheetReport); }

void MainDialog::BackupCommand() { RunBackupCommand(this); }

void MainDialog::RestoreCommand() {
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

void MainDialog::SelectionChanged() { UpdateCommandStates(); }

void MainDialog::UpdateCommandStates() {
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
