/*
 * Shows one account's name and hourly rate and passes both texts to SaveAccount on OK. An empty
 * name means a new account, shown with only the default rate. RunAccountDialog copies the saved
 * name back to the caller only when the dialog ends with OK.
 */
#include "dialogs/AccountDialog.h"

#include "dialogs/RecordRefusal.h"
#include "format/RegionalSettings.h"
#include "tracking/RecordRules.h"

namespace {
// Maps the fields a refusal can name to the controls ShowRefusal points at.
const RecordFieldControls kFieldControls = {{RecordField::Name, AccountDialog::kName},
                                            {RecordField::Rate, AccountDialog::kRate}};
}  // namespace

bool RunAccountDialog(LWindow* parent, const DataStore& store, std::string& name) {
    AccountDialog dialog(parent, store, name);
    if (dialog.DoModal() != IDOK) return false;
    name = dialog.Name();
    return true;
}

AccountDialog::AccountDialog(LWindow* parent, const DataStore& store, std::string name)
    : LDialog(parent, "Account Properties"), store_(store), name_(std::move(name)) {
    AddControls({
        {kNameLabel, LControlKind::Label, "Account &Name:", 0, 0},
        {kName, LControlKind::Edit, "", 0, 1},
        {kRateLabel, LControlKind::Label, "Default Hourly &Rate:", 1, 0},
        {kRate, LControlKind::Edit, "", 1, 1},
    });
    SetInitialSize(540, 124);
    SetHelpTopic(kHelpTopic);
}

void AccountDialog::OnInitDialog() {
    if (name_.empty()) {
        // A new account leaves the name blank and offers DefaultHourlyRate, formatted with the
        // store's regional settings.
        SetItemText(kRate, FormatMoney(store_.regional, DefaultHourlyRate(store_)));
        return;
    }
    Record account;
    account.Open(store_.accounts, name_);
    SetItemText(kName, name_);
    // The rate is read with 0 passed as the fallback for an account record that lacks the field.
    SetItemText(kRate, FormatMoney(store_.regional, account.GetInt64(kFieldHourlyRate, 0)));
    // The default account keeps its name.
    EnableItem(kName, name_ != kDefaultAccount);
    // The name box is disabled for the default account, so focus starts on the rate instead.
    if (name_ == kDefaultAccount) SetFocusItem(kRate);
}

bool AccountDialog::OnOK() {
    // A set RuleResult is a refusal: it is shown at the field it names and the dialog stays open.
    if (RuleResult refused = SaveAccount(store_, name_, GetItemText(kName), GetItemText(kRate))) {
        ShowRefusal(*this, *refused, kFieldControls);
        return false;
    }
    return true;
}
