/*
 * Edits one task record in a modal dialog. OnInitDialog reads the task, or starts from a TaskInfo
 * holding only the id when the record cannot be opened. It then takes a sub task's account and
 * rate choice from the parent, fills the account drop-down and shows both the account's rate and
 * the task's own rate. Changing the account or a rate radio only updates the display. The accounts
 * button can reload the account list and notes whether the running task was deleted meanwhile.
 * OnOK gathers the controls into TaskProperties, lets CheckTaskProperties refuse or parse the
 * rate, writes the record and shows any refusal as a balloon at its field.
 */
#include "dialogs/TaskDialog.h"

#include "dialogs/AccountListWindow.h"
#include "dialogs/RecordRefusal.h"
#include "format/RegionalSettings.h"
#include "tracking/RecordRules.h"
#include "tracking/TaskIndex.h"

#include <strings.h>

namespace {
using D = TaskDialog;
// Maps each field a refusal may name to the control that shows it. ShowRefusal looks fields up
// with at(), so every field it can be given needs an entry here.
const RecordFieldControls kFieldControls = {{RecordField::Name, D::kName},
                                            {RecordField::Account, D::kAccount},
                                            {RecordField::Rate, D::kRate},
                                            {RecordField::Notes, D::kNotes}};

TaskInfo ReadTask(const DataStore& store, const std::string& taskId) {
    Record record;
    // A record that cannot be opened yields a TaskInfo holding only the id, so the parent's
    // account and rate are read as that TaskInfo's defaults.
    if (!record.Open(store.tasks, taskId)) return TaskInfo{taskId};
    return TaskInfoFromRecord(record);
}

Money AccountRate(const DataStore& store, const std::string& name) {
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    const AccountInfo* account = FindAccount(accounts, name);
    // An account not found in the list gives a rate of 0.
    return account ? account->rate : 0;
}
}  // namespace

bool RunTaskDialog(LWindow* parent, const DataStore& store, const std::string& taskId,
                   const std::string& proposedAccount, bool* deletedRunningTask) {
    TaskDialog dialog(parent, store, taskId, proposedAccount);
    const bool accepted = dialog.DoModal() == IDOK;
    // Reported whatever the result, since accounts may have been deleted before the user
    // cancelled.
    if (deletedRunningTask) *deletedRunningTask = dialog.DeletedRunningTask();
    return accepted;
}

TaskDialog::TaskDialog(LWindow* parent, const DataStore& store, std::string taskId, std::string proposedAccount)
    : LDialog(parent, "Task Properties"),
      store_(store),
      taskId_(std::move(taskId)),
      proposedAccount_(std::move(proposedAccount)) {
    AddControls({
        {kNameLabel, LControlKind::Label, "Task &name:", 0, 0},
        {kName, LControlKind::Edit, "", 0, 1, 1, 3},
        {kAccountLabel, LControlKind::Label, "&Account name:", 1, 0},
        {kAccount, LControlKind::DropDown, "", 1, 1, 1, 2},
        {kAccountsButton, LControlKind::Button, "Acc&ounts...", 1, 3},
        {kUseAccountRate, LControlKind::Radio, "&Use account hourly rate", 2, 0},
        {kAccountRateLabel, LControlKind::Label, "Account hourly rate:", 2, 1, 1, 3},
        {kUseOwnRate, LControlKind::Radio, "Use t&his hourly rate", 3, 0},
        {kRateLabel, LControlKind::Label, "Hourly &rate:", 3, 1},
        {kRate, LControlKind::Edit, "", 3, 2},
        {kStatusGroup, LControlKind::Group, "Status", 4, 0, 1, 4},
        {kComplete, LControlKind::Check, "Task is co&mplete (new work cannot be assigned)", 0, 0, 1, 1, kStatusGroup},
        {kClosed, LControlKind::Check, "Task is c&losed (do not display)", 1, 0, 1, 1, kStatusGroup},
        {kNotesGroup, LControlKind::Group, "Task No&tes", 5, 0, 1, 4},
        {kNotes, LControlKind::MultiLineEdit, "", 0, 0, 1, 1, kNotesGroup},
    });
    SetItemToolTip(kAccountsButton, "Click on this button to add or edit accounts");
    SetItemPlaceholder(kNotes, "Enter a note about this task.");
    SetRowStretch(5, 1);  // the notes take the height the dialog has to spare
    SetInitialSize(540, 462);
    SetHelpTopic(kHelpTopic);
}

void TaskDialog::OnInitDialog() {
    Record record;
    // When the record cannot be opened, the unopened record is still used below for the notes,
    // with an empty default.
    const TaskInfo task = record.Open(store_.tasks, taskId_) ? TaskInfoFromRecord(record) : TaskInfo{taskId_};
    SetItemText(kName, task.name);
    CheckItem(kComplete, task.complete);
    CheckItem(kClosed, task.closed);
    SetItemText(kNotes, record.GetTextAll(kFieldNotes, ""));

    // A task without an account gets the proposed one; this is how the caller's choice shows for a
    // new task.
    std::string account = task.account.empty() ? proposedAccount_ : task.account;
    bool useAccountRate = task.useAccountRate;
    Money ownRate = task.rate;
    const bool subTask = !task.parent.empty();
    // A sub task takes its parent's account and rate choice, and the parent's rate too unless it
    // has its own.
    if (subTask) {
        const TaskInfo parent = ReadTask(store_, task.parent);
        account = parent.account;
        useAccountRate = parent.useAccountRate;
        if (!task.hasOwnRate) ownRate = parent.rate;
    }
    // Disabled for a sub task so its account and rate choice cannot be changed here; OnOK still
    // reads these controls.
    for (int id : {kAccount, kAccountsButton, kUseAccountRate, kUseOwnRate}) EnableItem(id, !subTask);
    CheckItem(useAccountRate ? kUseAccountRate : kUseOwnRate, true);
    // The rate field is editable only for a top task that uses its own rate.
    EnableItem(kRate, !subTask && !useAccountRate);

    FillAccounts(account);
    // Read after FillAccounts because the text chosen in the drop-down decides which account's
    // rate fills in. That text may be the default account rather than the requested name.
    if (!subTask && !task.hasOwnRate) ownRate = AccountRate(store_, GetItemText(kAccount));
    ShowAccountRate();
    // Filled even while disabled, so switching to the own rate starts from the rate shown here.
    SetItemText(kRate, FormatMoney(store_.regional, ownRate));
}

// All accounts in folder order; the one equal to `account` ignoring letter
// case is chosen, else "Unallocated".
void TaskDialog::FillAccounts(const std::string& account) {
    ClearDropDown(kAccount);
    int chosen = -1;
    int defaultIndex = -1;
    for (const AccountInfo& info : ReadAccounts(store_)) {
        // Taken before adding, so the index is the new item's position.
        const int index = GetDropDownCount(kAccount);
        AddDropDownItem(kAccount, info.name);
        // Only the first case-insensitive match counts when two names differ only in case.
        if (chosen < 0 && strcasecmp(info.name.c_str(), account.c_str()) == 0) chosen = index;
        // The default account, matched exactly, is the fallback. If neither is found, -1 is passed
        // to SelectDropDownIndex.
        if (info.name == kDefaultAccount) defaultIndex = index;
    }
    SelectDropDownIndex(kAccount, chosen >= 0 ? chosen : defaultIndex);
}

void TaskDialog::ShowAccountRate() {
    // Looks the rate up by the shown account name each time, reading the accounts again.
    SetItemText(kAccountRateLabel,
                "Account Hourly Rate: " + FormatMoney(store_.regional, AccountRate(store_, GetItemText(kAccount))));
}

void TaskDialog::OnControlChanged(int id) {
    // The rate field follows the own-rate radio.
    if (id == kUseAccountRate || id == kUseOwnRate) EnableItem(kRate, IsItemChecked(kUseOwnRate));
    if (id == kAccount) ShowAccountRate();
}

void TaskDialog::OnCommand(int id) {
    if (id == kAccountsButton) ChooseAccountInList();
}

// The account list in selection mode; afterwards the drop-down holds every
// account again with the picked one chosen, else the one chosen before.
void TaskDialog::ChooseAccountInList() {
    const std::string before = GetItemText(kAccount);
    const AccountListResult result = RunAccountListWindow(this, store_, true);
    // The |= keeps a deletion from an earlier visit to the list when a later visit deletes
    // nothing.
    deletedRunningTask_ |= result.deletedRunningTask;
    // Refilled because the list window may have changed the accounts. If the account chosen before
    // is gone, FillAccounts falls back to the default account.
    FillAccounts(result.chosenAccount.empty() ? before : result.chosenAccount);
    ShowAccountRate();
}

bool TaskDialog::OnOK() {
    // Deleted meanwhile with its account (accounts button): nothing left to save.
    if (!store_.tasks.Exists(taskId_)) {
        // Ends the dialog as cancelled, so RunTaskDialog returns false and nothing is written.
        EndModal(IDCANCEL);
        return false;
    }
    TaskProperties properties;
    properties.name = GetItemText(kName);
    properties.account = GetItemText(kAccount);
    properties.useAccountRate = IsItemChecked(kUseAccountRate);
    properties.rateText = GetItemText(kRate);
    properties.complete = IsItemChecked(kComplete);
    properties.closed = IsItemChecked(kClosed);
    properties.notes = GetItemText(kNotes);

    Money rate = 0;
    // When it refuses, no record is opened or written. Otherwise rate holds the amount to write.
    RuleResult refused = CheckTaskProperties(store_, taskId_, properties, &rate);
    if (!refused) {
        Record task;
        // Uses OpenOrCreate rather than Open, so the write goes ahead even if the record has
        // vanished since the Exists check.
        task.OpenOrCreate(store_.tasks, taskId_);
        // A failed write also comes back as a refusal and is shown the same way.
        refused = WriteTaskProperties(store_, task, properties, rate);
    }
    if (refused) ShowRefusal(*this, *refused, kFieldControls);
    // The dialog stays open whenever a refusal was shown.
    return !refused;
}
