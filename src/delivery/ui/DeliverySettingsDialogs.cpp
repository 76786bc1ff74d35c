/*
 * Builds the email and fax settings dialogs and moves their values between the controls and the
 * stored settings. For email, OnInitDialog fills the controls from the stored settings and then
 * calls UpdateEnabling, which greys out the SMTP details unless SMTP is chosen; OnControlChanged
 * reruns it when the send method or the authentication box changes. OnOK reads every control back
 * into an EmailSendSettings, validates it, may warn about an unencrypted password, saves it and
 * then reports missing TLS libraries. For fax, the stored gateway is shown, normalised on OK and
 * saved. An OnOK that returns false keeps its dialog open.
 */
#include "delivery/ui/DeliverySettingsDialogs.h"

#include "delivery/DeliverySettings.h"
#include "toolkit/HelpPages.h"
#include "store/AtomicFile.h"
#include "toolkit/LQtText.h"

#include <cerrno>

#include <QGridLayout>
#include <QLabel>

namespace {

// Knowledge base article that the email dialog's Help button opens.
constexpr int kEmailSettingsArticle = 10018;
// Title shared by both dialogs' save-failure message boxes.
constexpr char kNotSavedTitle[] = "Not saved";

// Maps the field named by CheckEmailSendSettings to the edit control the balloon points at; the
// trailing return covers a value outside the listed cases and falls back to the reply box.
int ControlOf(EmailSettingsField field) {
    switch (field) {
        case EmailSettingsField::ReplyTo: return EmailSettingsDialog::kReply;
        case EmailSettingsField::SmtpHost: return EmailSettingsDialog::kHost;
        case EmailSettingsField::UserName: return EmailSettingsDialog::kUserName;
        case EmailSettingsField::Password: return EmailSettingsDialog::kPassword;
    }
    return EmailSettingsDialog::kReply;
}

// Maps the stored send method to its radio id. None returns 0, which OnInitDialog reads as "tick
// no radio", so an unset method leaves all three radios unchecked.
int RadioOf(EmailChoice choice) {
    switch (choice) {
        case EmailChoice::SendMail: return EmailSettingsDialog::kUseSendMail;
        case EmailChoice::Direct: return EmailSettingsDialog::kSendDirect;
        case EmailChoice::Smtp: return EmailSettingsDialog::kUseSmtp;
        case EmailChoice::None: break;
    }
    return 0;
}

}  // namespace

// The radios start in column 0 of the send-method group's grid and the SMTP details start in
// column 1, so the minimum width given to column 0 below is the indent of the details.
EmailSettingsDialog::EmailSettingsDialog(LWindow* parent) : LDialog(parent, "Email Settings") {
    const int method = kSendMethodGroup;
    AddControls({
        {kSendMethodGroup, LControlKind::Group, "Send Method", 0, 0},
        {kUseSendMail, LControlKind::Radio, "Use sendmail unix default script", 0, 0, 1, 3, method},
        {kSendDirect, LControlKind::Radio, "Send directly to other side (work as own SMTP server)", 1, 0, 1, 3, method},
        {kUseSmtp, LControlKind::Radio, "Use SMTP to send email directly to the mail server", 2, 0, 1, 3, method},
        {kHostLabel, LControlKind::Label, "SMTP mail host:", 3, 1, 1, 1, method},
        {kHost, LControlKind::Edit, "", 3, 2, 1, 1, method},
        {kAuthentication, LControlKind::Check, "Server requires authentication", 4, 1, 1, 2, method},
        {kUserNameLabel, LControlKind::Label, "User Name:", 5, 1, 1, 1, method},
        {kUserName, LControlKind::Edit, "", 5, 2, 1, 1, method},
        {kPasswordLabel, LControlKind::Label, "Password:", 6, 1, 1, 1, method},
        {kPassword, LControlKind::Edit, "", 6, 2, 1, 1, method, kControlPassword},
        {kUseSsl, LControlKind::Check, "Use secure connection (SSL/TLS) if available", 7, 1, 1, 2, method},
        {kDownSend, LControlKind::Check, "If server is down, attempt to send directly", 8, 1, 1, 2, method},
        {kReplyGroup, LControlKind::Group, "Default Reply Email", 1, 0},
        {kReplyLabel, LControlKind::Label, "Default reply email:", 0, 0, 1, 1, kReplyGroup},
        {kReply, LControlKind::Edit, "", 0, 1, 1, 1, kReplyGroup},
    });
    // The SMTP details sit indented under their choice.
    Grid(kSendMethodGroup)->setColumnMinimumWidth(0, 24);
    AddButton(kHelp, "Help");
    SetInitialSize(720, 440);
}

void EmailSettingsDialog::OnInitDialog() {
    // Runs before the load on the next line, so whatever it applies is already part of the
    // settings read there.
    ApplyEmailDefaultsOnce();
    const EmailSendSettings settings = LoadEmailSendSettings(EmailSettingsDefaults::Dialog);
    // RadioOf gives 0 for EmailChoice::None, so the condition skips CheckItem when no method is
    // stored.
    if (int radio = RadioOf(ChoiceOfSettings(settings))) CheckItem(radio, true);
    SetItemText(kHost, settings.smtpHost);
    CheckItem(kAuthentication, settings.authOn);
    SetItemText(kUserName, settings.userName);
    SetItemText(kPassword, settings.password);
    CheckItem(kUseSsl, settings.useTls);
    CheckItem(kDownSend, settings.sendDirectIfDown);
    SetItemText(kReply, settings.replyTo);
    // Must follow the filling above, because it reads the SMTP radio and the authentication box to
    // decide what to enable.
    UpdateEnabling();
}

// The host, authentication, TLS and fallback controls follow the SMTP radio; the login fields need
// both SMTP and authentication. For example, SMTP ticked with authentication unticked enables the
// host but greys out the user name and password.
void EmailSettingsDialog::UpdateEnabling() {
    const bool smtp = IsItemChecked(kUseSmtp);
    for (int id : {kHostLabel, kHost, kAuthentication, kUseSsl, kDownSend}) EnableItem(id, smtp);
    const bool login = smtp && IsItemChecked(kAuthentication);
    for (int id : {kUserNameLabel, kUserName, kPasswordLabel, kPassword}) EnableItem(id, login);
}

void EmailSettingsDialog::OnControlChanged(int id) {
    // Only these four controls change which others apply; edits in the text fields need no
    // re-enabling.
    if (id == kUseSendMail || id == kSendDirect || id == kUseSmtp || id == kAuthentication) UpdateEnabling();
}

void EmailSettingsDialog::OnCommand(int id) {
    if (id == kHelp) OpenKnowledgeBaseArticle(kEmailSettingsArticle);
}

bool EmailSettingsDialog::OnOK() {
    EmailSendSettings settings;
    // The radios are tested in the order shown, and if none is ticked the choice is None.
    SetChoice(settings, IsItemChecked(kUseSendMail)  ? EmailChoice::SendMail
                        : IsItemChecked(kSendDirect) ? EmailChoice::Direct
                        : IsItemChecked(kUseSmtp)    ? EmailChoice::Smtp
                                                     : EmailChoice::None);
    settings.smtpHost = GetItemText(kHost);
    settings.authOn = IsItemChecked(kAuthentication);
    settings.userName = GetItemText(kUserName);
    settings.password = GetItemText(kPassword);
    settings.sendDirectIfDown = IsItemChecked(kDownSend);
    settings.useTls = IsItemChecked(kUseSsl);
    settings.replyTo = GetItemText(kReply);
    // A returned problem carries the field, message and title; the balloon appears at the matching
    // control, nothing is saved and returning false keeps the dialog open.
    if (auto problem = CheckEmailSendSettings(settings)) {
        ShowBalloon(ControlOf(problem->field), problem->message, problem->title);
        return false;
    }
    // Any reply other than 0 ("Save Anyway") goes back without saving and moves focus to the TLS
    // box, so the user can switch encryption on.
    if (PasswordWouldTravelUnencrypted(settings) &&
        MessageBox(kUnencryptedPasswordTitle, UnencryptedPasswordWarning(settings.smtpHost), {"Save Anyway", "Go Back"},
                   1) != 0) {
        SetFocusItem(kUseSsl);
        return false;
    }
    // errno is read right after the failed save, before any other call can overwrite it.
    if (!SaveEmailSendSettings(settings)) {
        MessageBox(kNotSavedTitle, NotSavedMessage("email settings", errno));
        return false;
    }
    // The settings are already saved here, so the missing-TLS message only informs, and the dialog
    // still closes with true.
    if (settings.useTls && !TlsLibrariesAvailable()) MessageBox(kTlsMissingTitle, kTlsMissingMessage);
    return true;
}

FaxSettingsDialog::FaxSettingsDialog(LWindow* parent) : LDialog(parent, "Fax Settings") {
    AddControls({
        {kIntro, LControlKind::Label,
         "To send faxes you need an electronic gateway to send direct from your PC using email protocols.  Click on "
         "the recommended gateways link below for more information.",
         0, 0, 1, 2, 0, kControlWrap},
        {kGatewayLabel, LControlKind::Label, "Gateway domain (after @):", 1, 0},
        {kGateway, LControlKind::Edit, "", 1, 1},
        {kGatewaysLink, LControlKind::Label, "", 2, 0, 1, 2},
    });
    // The link label shows rich text with an anchor to kFaxGatewaysPage; with external links
    // opened by Qt, a click goes to the system browser and the dialog handles no command for it.
    auto* link = static_cast<QLabel*>(GetItem(kGatewaysLink));
    link->setTextFormat(Qt::RichText);
    link->setText(
        QStringLiteral("<a href=\"%1\">Click here to see recommended gateways</a>").arg(ToQt(kFaxGatewaysPage)));
    link->setOpenExternalLinks(true);
    AddButton(kHelp, "Help");
    SetInitialSize(720, 201);
}

void FaxSettingsDialog::OnInitDialog() { SetItemText(kGateway, LoadFaxGateway()); }

void FaxSettingsDialog::OnCommand(int id) {
    if (id == kHelp) OpenHelpTopic("faxsettings");
}

bool FaxSettingsDialog::OnOK() {
    std::string domain;
    // NormalizeFaxGateway writes the cleaned domain into domain and returns false when it refuses
    // the entry; then only the balloon is shown and nothing is saved.
    if (!NormalizeFaxGateway(GetItemText(kGateway), &domain)) {
        ShowBalloon(kGateway, kFaxGatewayMessage);
        return false;
    }
    // As in the email dialog, errno is taken straight after the failed save.
    if (!SaveFaxGateway(domain)) {
        MessageBox(kNotSavedTitle, NotSavedMessage("fax settings", errno));
        return false;
    }
    return true;
}
