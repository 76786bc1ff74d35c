// The record dialogs that the task, entry and account commands run.
#include "app/MainDialog.h"

// Until the account, task and entry dialogs are merged, every run counts as cancelled.
bool MainDialog::RunTaskDialog(const std::string&, const std::string&) { return false; }

bool MainDialog::RunEntryDialog(TimeSheetEntry&, bool) { return false; }

bool MainDialog::RunNewAccountDialog() { return false; }

MainDialog::AccountListResult MainDialog::RunAccountList() { return {}; }
