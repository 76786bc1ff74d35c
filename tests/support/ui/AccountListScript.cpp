/*
 * Selects only the rows whose first column equals the account, queues "Delete" for both
 * confirmation questions before the delete command that asks them, then closes the window.
 */
#include "support/ui/AccountListScript.h"

#include "dialogs/AccountListWindow.h"
#include "toolkit/LListView.h"

void DeleteAccountInList(WindowDriver& d, ScriptedPrompter& prompter, const std::string& account) {
    auto& list = d.As<AccountListWindow>().List();
    for (int row = 0; row < list.GetRowCount(); ++row) list.SelectRow(row, list.GetCellText(row, 0) == account);
    prompter.AnswerMessage("Delete");
    prompter.AnswerMessage("Delete");
    d.Command(AccountListWindow::kDeleteAccounts);
    d.Command(AccountListWindow::kCloseWindow);
}
