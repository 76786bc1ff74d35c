/*
 * Lists every account with its rate in a multi-select list and runs the add, edit, delete and
 * select commands. These come from the menu bar, toolbar, context menu and list notifications, and
 * all pass through OnCommand. Each change rebuilds the list with Refill. Refill also runs on a
 * one-second timer when the watched accounts folder changed and no other window blocks this one.
 * UpdateCommandStates keeps the commands in step with the selection. The chosen account and
 * whether a running task was deleted collect in result_, which RunAccountListWindow returns after
 * the modal loop.
 */
#include "dialogs/AccountListWindow.h"

#include "dialogs/AccountDialog.h"
#include "format/RegionalSettings.h"
#include "tracking/RecordRules.h"
#include "store/SettingKeys.h"
#include "tracking/TaskIndex.h"

namespace {

// "Select this Account" appears first and only in selection mode; the other entries are the same
// in both modes.
std::vector<LMenuItem> MenuBar(bool selectionMode) {
    using W = AccountListWindow;
    std::vector<LMenuItem> items = {LMenuBegin("&Account")};
    if (selectionMode) items.push_back({W::kSelectAccount, "&Select this Account", ""});
    items.insert(items.end(), {
                                  {W::kAddAccount, "Add &New Account", "Ctrl+N"},
                                  {W::kDeleteAccounts, "&Delete this Account", "Del"},
                                  {W::kEditAccount, "&Edit this Account", "Ctrl+E"},
                                  LMenuSeparator(),
                                  {W::kCloseWindow, "&Close", "Esc; Ctrl+W"},
                                  LMenuEnd(),
                              });
    return items;
}

// The same commands as the menu bar without the separator and Close; the delete label is plural
// because several rows can be selected.
std::vector<LMenuItem> ContextMenu(bool selectionMode) {
    using W = AccountListWindow;
    std::vector<LMenuItem> items;
    if (selectionMode) items.push_back({W::kSelectAccount, "Select this Account", ""});
    items.insert(items.end(), {
                                  {W::kAddAccount, "Add New Account", "Ctrl+N"},
                                  {W::kDeleteAccounts, "Delete Account(s)", "Del"},
                                  {W::kEditAccount, "Edit this Account", "Ctrl+E"},
                              });
    return items;
}

std::vector<LToolbarItem> Toolbar(bool selectionMode) {
    using W = AccountListWindow;
    std::vector<LToolbarItem> items;
    if (selectionMode) items.push_back({W::kSelectAccount, "Select", "Select this account for the task", {}});
    items.insert(items.end(), {
                                  {W::kAddAccount, "Add", "Add a new account", {}},
                                  {W::kEditAccount, "Edit", "Edit the selected account", {}},
                                  {W::kDeleteAccounts, "Delete", "Delete the selected accounts", {}},
                              });
    return items;
}

}  // namespace

AccountListResult RunAccountListWindow(LWindow* parent, const DataStore& store, bool selectionMode) {
    AccountListWindow window(parent, store, selectionMode);
    // The DoModal return value is not used; an empty chosenAccount in the result tells the caller
    // that nothing was selected.
    window.DoModal();
    return window.Result();
}

AccountListWindow::AccountListWindow(LWindow* parent, const DataStore& store, bool selectionMode)
    : LMainWindow("Stintwise Time Sheet Accounts", SettingKeys::kAccountListWindowName, parent),
      store_(store),
      selectionMode_(selectionMode) {
    AddControl({kAccountList, LControlKind::ListView, "", 0, 0, 1, 1, 0, kControlMultiSelect});
    LListView& list = List();
    // Widths in the proportion 10 : 12 would cut most names; the names get the room.
    list.AddColumn("Account", 30);
    list.AddColumn("Hourly Rate ", 14, LColumnKind::Money, LAlign::Right);
    list.SetSorter(this);
    list.SetSettingsName(SettingKeys::kAccountListName);
    list.SetNotifyCommands(kSelectionChanged, kDoubleClick, kContextMenu);
    SetMenuBar(MenuBar(selectionMode));
    SetToolbar(Toolbar(selectionMode));
    SetInitialSize(440, 320);
    SetHelpTopic(kHelpTopic);
}

void AccountListWindow::OnInitDialog() {
    Refill();
    // After the first fill, the first row is selected when nothing is, so the single-account
    // commands start enabled.
    if (List().GetRowCount() > 0 && List().GetSelectedCount() == 0) List().SelectRow(0);
    UpdateCommandStates();
    SetFocusItem(kAccountList);
    accountsWatch_.Watch({store_.accounts.Folder()});
    // OnTimer rearms this timer on each tick, which makes a poll once a second.
    SetTimer(kRefreshTimer, 1000);
}

void AccountListWindow::OnTimer(int id) {
    // A tick for a closed window returns without rearming, which ends the polling.
    if (id != kRefreshTimer || !IsOpen()) return;
    // While another window blocks this one, the && stops Changed() from being called at all, so
    // the folder is compared on a later tick instead.
    if (!IsBlockedByAnotherWindow() && accountsWatch_.Changed()) Refill();
    SetTimer(kRefreshTimer, 1000);
}

void AccountListWindow::OnCommand(int id) {
    switch (id) {
        case kAddAccount: AddAccount(); break;
        case kEditAccount: EditAccount(); break;
        case kDeleteAccounts: DeleteAccounts(); break;
        case kSelectAccount: SelectAccount(); break;
        // A double click selects in selection mode and edits otherwise.
        case kDoubleClick: selectionMode_ ? SelectAccount() : EditAccount(); break;
        case kCloseWindow: Close(); break;
        case kSelectionChanged: UpdateCommandStates(); break;
        case kContextMenu: PopupMenu(ContextMenu(selectionMode_)); break;
        default: break;
    }
}

void AccountListWindow::Refill() {
    // The selection is saved before the rows are deleted and restored by name, because sorting
    // reorders the rows; only the first selected name is restored, so a multiple selection shrinks
    // to one account.
    const std::vector<std::string> selected = SelectedNames();
    LListView& list = List();
    list.DeleteAllRows();
    for (const AccountInfo& account : ReadAccounts(store_))
        list.AddRow({account.name, FormatMoney(store_.regional, account.rate, " ")});
    list.Sort();
    if (!selected.empty()) SelectName(selected.front());
    UpdateCommandStates();
}

std::vector<std::string> AccountListWindow::SelectedNames() const {
    std::vector<std::string> names;
    // Column 0 holds the account name.
    for (int row : List().GetSelectedRows()) names.push_back(List().GetCellText(row, 0));
    return names;
}

void AccountListWindow::SelectName(const std::string& name) {
    // A name that no longer exists, such as a deleted account, selects no row.
    for (int row = 0; row < List().GetRowCount(); ++row)
        if (List().GetCellText(row, 0) == name) List().SelectRow(row);
}

void AccountListWindow::UpdateCommandStates() {
    const std::vector<std::string> selected = SelectedNames();
    // Select and edit need exactly one selected account; delete needs a selection whose first name
    // is not the default account.
    const bool one = selected.size() == 1;
    EnableCommand(kSelectAccount, one);
    EnableCommand(kEditAccount, one);
    EnableCommand(kDeleteAccounts, !selected.empty() && selected.front() != kDefaultAccount);
}

void AccountListWindow::AddAccount() {
    std::string name;
    // The list is refilled only on OK, and Refill restores the previous selection, so the new
    // account is not selected.
    if (RunAccountDialog(this, store_, name)) Refill();
}

void AccountListWindow::EditAccount() {
    const std::vector<std::string> selected = SelectedNames();
    if (selected.size() != 1) return;
    std::string name = selected.front();
    // Refilling selects the account by the name it had before the dialog: a
    // renamed account ends up unselected.
    if (RunAccountDialog(this, store_, name)) Refill();
}

void AccountListWindow::DeleteAccounts() {
    const std::vector<std::string> selected = SelectedNames();
    if (selected.empty() || selected.front() == kDefaultAccount) return;
    // Any reply other than 0 ("Delete") cancels the whole deletion.
    if (MessageBox("Delete Accounts", "Are you sure you want to delete the selected account(s)?",
                   {"Delete", "Cancel"}) != 0)
        return;
    // Only a reply of 0 ("Move") moves the tasks to the default account; any other reply deletes
    // them with the accounts.
    const AccountTasks tasks = MessageBox("Move Account(s)", "Do you want to move the task(s) to default account?",
                                          {"Move", "Delete"}, 0, -1) == 0
                                   ? AccountTasks::MoveToDefault
                                   : AccountTasks::Delete;
    // A true return from any DeleteAccount call sets the flag, and nothing here clears it, so one
    // deleted running task is enough.
    for (const std::string& name : selected)
        if (DeleteAccount(store_, name, tasks)) result_.deletedRunningTask = true;
    Refill();
}

void AccountListWindow::SelectAccount() {
    const std::vector<std::string> selected = SelectedNames();
    if (selected.size() != 1) return;
    // EndModal(IDOK) ends the loop in RunAccountListWindow, which then returns result_ holding
    // this name.
    result_.chosenAccount = selected.front();
    EndModal(IDOK);
}
