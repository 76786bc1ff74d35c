/*
 * Loads and saves the email settings, picks a send method and hands a message to the local mail
 * tool or to SMTP. SendEmail reads the settings first, rewrites the recipient list, fills an empty
 * sender from the reply-to setting and refuses a sender that is a list, and only then dispatches.
 * MakeSmtpSendJob copies the message into the job and adds server fields only for the SMTP server
 * method. SendFaxViaGateway builds a fixed message and sends it through SendEmail like any other
 * email.
 */
#include "delivery/EmailSender.h"

#include "delivery/DeliverySettings.h"
#include "delivery/EmailAddress.h"
#include "delivery/Sendmail.h"
#include "store/ProgressReporter.h"
#include "store/SettingKeys.h"

#include <algorithm>

namespace {

// Addresses are joined with "," and no space, so {"a@x", "b@y"} gives "a@x,b@y". An empty vector
// gives an empty string.
std::string JoinAddresses(const std::vector<std::string>& addresses) {
    std::string list;
    for (const std::string& address : addresses) list += (list.empty() ? "" : ",") + address;
    return list;
}

// The settings dialog reads the keys that the sender reads as on when unset as off.
FlagSettingKey WithDefaultsOf(FlagSettingKey key, EmailSettingsDefaults defaults) {
    // Only the key's default changes; for Sender the key is used as declared.
    if (defaults == EmailSettingsDefaults::Dialog) key.defaultValue = SettingKeys::kEmailDialogDefault;
    return key;
}

std::string CleanFaxNumber(const std::string& number) {
    std::string clean = number;
    // Only these five characters go, so "(0221) 12.34" becomes "02211234" while "+" and "-" stay.
    std::erase_if(clean, [](char c) { return c == ' ' || c == ',' || c == '.' || c == '(' || c == ')'; });
    return clean;
}

}  // namespace

EmailSendSettings LoadEmailSendSettings(EmailSettingsDefaults defaults) {
    using namespace SettingKeys;
    // Every key but the password is read from this one snapshot.
    const SettingsSnapshot stored;
    EmailSendSettings settings;
    settings.useSendMail = ReadSetting(stored, kUseSendMail);
    settings.useSmtpHost = ReadSetting(stored, WithDefaultsOf(kUseSmtpHost, defaults));
    settings.sendDirect = ReadSetting(stored, kSendDirect);
    settings.smtpHost = ReadSetting(stored, kSmtpHost);
    settings.authOn = ReadSetting(stored, kSmtpAuthOn);
    settings.userName = ReadSetting(stored, kSmtpUserName);
    // The password is read through the key-only overload, not from the snapshot.
    settings.password = ReadSetting(kSmtpPassword);
    settings.sendDirectIfDown = ReadSetting(stored, WithDefaultsOf(kSendDirectIfDown, defaults));
    settings.useTls = ReadSetting(stored, kUseTls);
    settings.replyTo = ReadSetting(stored, kReplyTo);
    return settings;
}

// "SendDirect" is stored here, although ChooseSendMethod never reads it.
bool SaveEmailSendSettings(const EmailSendSettings& settings) {
    using namespace SettingKeys;
    // All of them or, when the write fails (errno telling why), none.
    return SettingsChange()
        .Set(kUseSendMail, settings.useSendMail)
        .Set(kUseSmtpHost, settings.useSmtpHost)
        .Set(kSendDirect, settings.sendDirect)
        .Set(kSmtpHost, settings.smtpHost)
        .Set(kSmtpAuthOn, settings.authOn)
        .Set(kSmtpUserName, settings.userName)
        .Set(kSmtpPassword, settings.password)
        .Set(kSendDirectIfDown, settings.sendDirectIfDown)
        .Set(kReplyTo, settings.replyTo)
        .Set(kEmailSettingsViewed, true)
        .Set(kUseTls, settings.useTls)
        .Write();
}

void ApplyEmailDefaultsOnce() {
    // Once the flag is set this returns at once; nothing besides the flag is written.
    if (ReadSetting(SettingKeys::kEmailDefaultsSet)) return;
    WriteSetting(SettingKeys::kEmailDefaultsSet, true);
}

SendMethod ChooseSendMethod(const EmailSendSettings& settings) {
    // "UseSendMail" wins over "UseSMTPHost". Direct is chosen whenever both are off, whatever
    // "SendDirect" holds.
    if (settings.useSendMail) return SendMethod::LocalMailTool;
    return settings.useSmtpHost ? SendMethod::SmtpServer : SendMethod::Direct;
}

SmtpSendJob MakeSmtpSendJob(const EmailMessage& message, const EmailSendSettings& settings) {
    SmtpSendJob job;
    // Assigns the message's fields into the job's EmailMessage base; the job's own fields keep
    // their defaults.
    static_cast<EmailMessage&>(job) = message;
    // For direct delivery (and the mail tool) the host stays empty and the fall-back is forced on.
    if (ChooseSendMethod(settings) != SendMethod::SmtpServer) {
        job.sendDirectIfDown = true;
        return job;
    }
    job.host = settings.smtpHost;
    // With authentication off, a stored user name and password are not passed on.
    if (settings.authOn) {
        job.userName = settings.userName;
        job.password = settings.password;
    }
    job.sendDirectIfDown = settings.sendDirectIfDown;
    job.useTls = settings.useTls;
    return job;
}

OperationResult SendEmail(ProgressReporter& process, const EmailMessage& request) {
    EmailSendSettings settings = LoadEmailSendSettings();
    EmailMessage message = request;
    // Splitting and joining again turns a ";"-separated list into a ","-separated one, so
    // "a@x;b@y" is sent as "a@x,b@y".
    message.recipients = JoinAddresses(SplitAddressList(request.recipients));
    if (message.sender.empty()) message.sender = settings.replyTo;
    process.SetStatusText("To: " + message.recipients, 0);
    process.SetStatusText("Preparing message", 1);
    // Stored before lists were refused, a list would fail every send at MAIL FROM.
    if (SplitAddressList(message.sender).size() > 1) {
        process.ShowError("The reply-to address \"" + message.sender +
                          "\" is a list, but the sender of an email is one address. Please enter only your own "
                          "address in Email Settings.");
        return OperationResult::Failed;
    }
    // Both paths get the rewritten message; only the SMTP path also gets the server settings.
    if (ChooseSendMethod(settings) == SendMethod::LocalMailTool) return SendViaSendmail(process, message);
    return SendViaSmtp(process, MakeSmtpSendJob(message, settings));
}

OperationResult SendFaxViaGateway(ProgressReporter& process, const std::string& faxNumber, const std::string& pdfPath) {
    process.SetStatusText("Sending Fax...", 0);
    process.SetStatusText(faxNumber, 1);
    std::string gateway = LoadFaxGateway();
    // Without a gateway there is no address to send to, so the fax is refused before anything is
    // sent.
    if (gateway.empty()) {
        process.ShowError("Fax gateway server has not been set.");
        return OperationResult::Failed;
    }
    EmailMessage fax;
    fax.recipients = CleanFaxNumber(faxNumber) + "@" + gateway;
    fax.subject = "Stintwise Time Sheet AutoFax";
    fax.body = "Automated fax by: Stintwise Time Sheet";
    fax.attachments.push_back(pdfPath);
    // The sender comes from "ReplyToEmail" and the method from the settings, as for any email.
    return SendEmail(process, fax);
}
