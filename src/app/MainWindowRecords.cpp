// The record dialogs that the task, entry and account commands run.
#include "app/MainWindow.h"
#include "dialogs/AccountDialog.h"
#include "dialogs/AccountListWindow.h"
#include "dialogs/EntryDialog.h"
#include "dialogs/TaskDialog.h"

bool MainWindow::RunTaskDialog(const std::string& taskId, const std::string& proposedAccount) {
    // The dialog's accounts button opens the account list, where accounts may
    // go with their tasks (the running one among them).
    bool deletedRunningTask = false;
    const bool confirmed = ::RunTaskDialog(this, store_, taskId, proposedAccount, &deletedRunningTask);
    if (deletedRunningTask) {
        ForgetDeletedRunningTask();
        ReloadAccountsAndLists();
    }
    return confirmed;
}

bool MainWindow::RunEntryDialog(TimeSheetEntry& entry, bool newMode) {
    return ::RunEntryDialog(this, store_, tracker_, entry, newMode);
}

bool MainWindow::RunNewAccountDialog() {
    std::string name;
    return RunAccountDialog(this, store_, name);
}

AccountListResult MainWindow::RunAccountList() { return RunAccountListWindow(this, store_, false); }
