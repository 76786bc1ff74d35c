#pragma once

// The account list window "Stintwise Time Sheet Accounts": every account with
// its hourly rate; adds, edits and deletes accounts (deleting moves their
// tasks to "Unallocated" or deletes them with their entries), and in
// selection mode picks one for the task dialog.
#include "store/ChangeWatch.h"
#include "store/DataStore.h"
#include "toolkit/LListView.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LTimerHandler.h"

#include <string>

struct AccountListResult {
    // The account picked with "Select this Account" (selection mode only); empty otherwise.
    std::string chosenAccount;
    // A deletion removed the task whose period was running. The caller
    // releases the current task (recording the period) and then deletes that
    // task's entries, so nothing of the deleted task remains.
    bool deletedRunningTask = false;
};

// Runs the window modally over `parent` (may be null) until the user closes
// it or selects an account. selectionMode: false for the main window's
// "&List Accounts...", true for the task dialog's accounts button.
AccountListResult RunAccountListWindow(LWindow* parent, const DataStore& store, bool selectionMode);

class AccountListWindow : public LMainWindow, public LListViewSorterMoneyAndTime, public LTimerHandler {
public:
    enum Command : int {
        kAddAccount = 1001,
        kDeleteAccounts = 1002,
        kEditAccount = 1003,
        kDoubleClick = 1004,
        kSelectAccount = 1005,
        kCloseWindow = 1006,
        kSelectionChanged = 1007,
        kContextMenu = 1008,
    };
    enum Control : int { kAccountList = 101 };
    // Once a second the "Accounts" folder is compared, and the list refilled
    // when `stint` or another copy changed an account.
    enum Timer : int { kRefreshTimer = 1 };
    static constexpr char kHelpTopic[] = "timesheetaccounts";

    AccountListWindow(LWindow* parent, const DataStore& store, bool selectionMode);

    const AccountListResult& Result() const { return result_; }
    LListView& List() const { return *GetListView(kAccountList); }

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnTimer(int id) override;

    // Refills the list from the "Accounts" folder, keeping the selected account selected.
    void Refill();

private:
    std::vector<std::string> SelectedNames() const;
    void SelectName(const std::string& name);
    void UpdateCommandStates();
    void AddAccount();
    void EditAccount();
    void DeleteAccounts();
    void SelectAccount();

    const DataStore& store_;
    const bool selectionMode_;
    AccountListResult result_;
    ChangeWatch accountsWatch_;
};
