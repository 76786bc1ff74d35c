// The record dialogs that the task, entry and account commands run.
#include "app/MainDialog.h"
#include "dialogs/AccountDialog.h"
#include "dialogs/AccountListWindow.h"
#include "dialogs/EntryDialog.h"
#include "dialogs/TaskDialog.h"

// Forwards to the free function of the same name with this window as parent; the leading :: keeps
// the call from resolving to this member.
bool MainDialog::RunTaskDialog(const std::string& taskId, const std::string& proposedAccount) {
    return ::RunTaskDialog(this, store_, taskId, proposedAccount);
}

bool MainDialog::RunEntryDialog(TimeSheetEntry& entry, bool newMode) {
    return ::RunEntryDialog(this, store_, tracker_, entry, newMode);
}

// The name starts empty, and whatever the dialog leaves in it is dropped here; only the dialog's
// result is returned.
bool MainDialog::RunNewAccountDialog() {
    std::string name;
    return RunAccountDialog(this, store_, name);
}

AccountListResult MainDialog::RunAccountList() { return RunAccountListWindow(this, store_, false); }
