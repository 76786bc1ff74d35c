/*
 * Implements the email and fax prompts. Each one preloads remembered values in OnInitDialog and
 * validates in OnOK. On success, each stores what was entered in a member that the caller reads
 * after DoModal. The fax prompt can also open the fax settings dialog from inside its own OnOK.
 */
#include "delivery/ui/SendPrompts.h"

#include "delivery/DeliverySettings.h"
#include "delivery/EmailAddress.h"
#include "delivery/ui/DeliverySettingsDialogs.h"
#include "toolkit/HelpPages.h"
#include "toolkit/LQtText.h"

EmailPromptDialog::EmailPromptDialog(LWindow* parent) : LDialog(parent, "Email Address") {
    AddControls({
        {kAddressLabel, LControlKind::Label, "Please enter the address(es) you want to send to:", 0, 0},
        {kAddresses, LControlKind::Edit, "", 1, 0},
        {kRemember, LControlKind::Check, "Remember this email address", 2, 0},
        {kCommentLabel, LControlKind::Label, "You may enter a comment to be included in the email.", 3, 0},
        {kComment, LControlKind::MultiLineEdit, "", 4, 0},
    });
    GetItem(kAddresses)->setToolTip(ToQt("Multiple email addresses are separated with a comma"));
    // The placeholder is only shown in the empty box and is not returned by GetItemText, so an
    // untouched comment reads as empty.
    SetItemPlaceholder(kComment, "[Optional text for email]");
    SetOKText("Send");
    AddButton(kHelp, "Help");
    SetInitialSize(720, 293);
}

void EmailPromptDialog::OnInitDialog() {
    const RememberedEmail remembered = LoadRememberedEmail();
    SetItemText(kAddresses, remembered.addresses);
    CheckItem(kRemember, remembered.remember);
}

void EmailPromptDialog::OnCommand(int id) {
    if (id == kHelp) OpenHelpTopic("emailprompt");
}

bool EmailPromptDialog::OnOK() {
    const std::string addresses = GetItemText(kAddresses);
    if (!IsValidEmailList(addresses)) {
        ShowBalloon(kAddresses, "Please enter a valid email address");
        return false;
    }
    // Called whether or not the box is ticked, so the remember flag itself is stored too; the fax
    // prompt instead saves only when ticked.
    SaveRememberedEmail(addresses, IsItemChecked(kRemember));
    // The members are set only after validation passes, so after a cancel or refusal they stay
    // empty.
    addresses_ = addresses;
    comment_ = GetItemText(kComment);
    return true;
}

FaxNumberDialog::FaxNumberDialog(LWindow* parent) : LDialog(parent, "Fax Number") {
    AddControls({
        {kNumberLabel, LControlKind::Label, "Please enter the number you want to fax to:", 0, 0},
        {kNumber, LControlKind::Edit, "", 1, 0},
        {kRemember, LControlKind::Check, "Remember this fax number", 2, 0},
    });
    AddButton(kHelp, "Help");
    SetInitialSize(540, 144);
}

void FaxNumberDialog::OnInitDialog() {
    SetItemText(kNumber, LoadRememberedFaxNumber());
    // The remember box always opens ticked, whatever was chosen last time, unlike the email
    // prompt, which restores its stored flag.
    CheckItem(kRemember, true);
}

void FaxNumberDialog::OnCommand(int id) {
    if (id == kHelp) OpenHelpTopic("faxnumber");
}

bool FaxNumberDialog::OnOK() {
    const std::string number = GetItemText(kNumber);
    if (auto problem = CheckFaxNumber(number)) {
        ShowBalloon(kNumber, *problem);
        return false;
    }
    // The gateway is checked only once the number is valid. If none is stored, the fax settings
    // dialog opens over this one. Cancelling it returns false, which leaves the prompt open, with
    // the number neither remembered nor set.
    if (LoadFaxGateway().empty()) {
        FaxSettingsDialog settings(this);
        if (settings.DoModal() != IDOK) return false;
    }
    if (IsItemChecked(kRemember)) SaveRememberedFaxNumber(number);
    number_ = number;
    return true;
}
