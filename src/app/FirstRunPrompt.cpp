/*
 * Dialog that asks for the default hourly rate. It opens with zero formatted in the store's
 * regional money style. On Save, the typed text goes to SaveAccount for the default account, and
 * any refusal appears as a balloon on the field while the dialog stays open.
 */
#include "app/FirstRunPrompt.h"

#include "tracking/RecordRules.h"

FirstRunPrompt::FirstRunPrompt(LWindow* parent, const DataStore& store)
    : LDialog(parent, "Welcome to Stintwise Time Sheet"), store_(store) {
    AddControls({
        {101, LControlKind::Label,
         "Your tasks are charged at an hourly rate. Enter the rate that new tasks use "
         "unless you give them another one (enter 0 for work you do not charge for).",
         0, 0, 1, 2, 0, kControlWrap},
        {103, LControlKind::Label, "Default &hourly rate for tasks:", 1, 0},
        {kRateField, LControlKind::Edit, "", 1, 1},
    });
    SetOKText("Save");
}

void FirstRunPrompt::OnInitDialog() {
    SetItemText(kRateField, FormatMoney(store_.regional, 0));
    SetFocusItem(kRateField);
}

bool FirstRunPrompt::OnOK() {
    std::string account = kDefaultAccount;
    if (RuleResult refused = SaveAccount(store_, account, kDefaultAccount, GetItemText(kRateField))) {
        ShowBalloon(kRateField, refused->message);
        return false;
    }
    // The same rate is what new accounts propose, so nothing is billed at 0 by surprise.
    Record unallocated;
    unallocated.Open(store_.accounts, kDefaultAccount);
    // The rate is read back from the saved record instead of parsing the field again, so the
    // default is exactly what SaveAccount stored.
    SetDefaultHourlyRate(store_, unallocated.GetInt64(kFieldHourlyRate, 0));
    return true;
}

bool FirstRunPrompt::OnCancel() {
    // Cancel never blocks closing; it only creates the missing default account at rate 0.
    if (!store_.accounts.Exists(kDefaultAccount)) {
        std::string account = kDefaultAccount;
        SaveAccount(store_, account, kDefaultAccount, "0");
    }
    return true;
}
