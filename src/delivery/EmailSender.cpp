#include "delivery/EmailSender.h"

#include "delivery/DeliverySettings.h"
#include "delivery/EmailAddress.h"
#include "delivery/Sendmail.h"
#include "store/ProgressReporter.h"
#include "store/SettingsStore.h"

#include <algorithm>

namespace {

constexpr const char* kEmail = "Email";

std::string JoinAddresses(const std::vector<std::string>& addresses) {
    std::string list;
    for (const std::string& address : addresses) list += (list.empty() ? "" : ",") + address;
    return list;
}

std::string CleanFaxNumber(const std::string& number) {
    std::string clean = number;
    std::erase_if(clean, [](char c) { return c == ' ' || c == ',' || c == '.' || c == '(' || c == ')'; });
    return clean;
}

}  // namespace

EmailSendSettings LoadEmailSendSettings(EmailSettingsDefaults defaults) {
    const bool forSender = defaults == EmailSettingsDefaults::Sender;
    EmailSendSettings settings;
    settings.useSendMail = GetFlagSetting(kEmail, "UseSendMail", false);
    settings.useSmtpHost = GetFlagSetting(kEmail, "UseSMTPHost", forSender);
    settings.sendDirect = GetFlagSetting(kEmail, "SendDirect", false);
    settings.smtpHost = GetSetting(kEmail, "MailSMTPHost", "");
    settings.authOn = GetFlagSetting(kEmail, "SMTPAuthOn", false);
    settings.userName = GetSetting(kEmail, "SMTPUserName", "");
    settings.password = GetHiddenSetting(kEmail, "SMTPPassword", "");
    settings.sendDirectIfDown = GetFlagSetting(kEmail, "SMTPDownSend", forSender);
    settings.useTls = GetFlagSetting(kEmail, "UseSSL", false);
    settings.replyTo = GetSetting(kEmail, "ReplyToEmail", "");
    return settings;
}

bool SaveEmailSendSettings(const EmailSendSettings& settings) {
    // Stops at the first write that fails, errno telling why.
    return SetFlagSetting(kEmail, "UseSendMail", settings.useSendMail) &&
           SetFlagSetting(kEmail, "UseSMTPHost", settings.useSmtpHost) &&
           SetFlagSetting(kEmail, "SendDirect", settings.sendDirect) &&
           SetSetting(kEmail, "MailSMTPHost", settings.smtpHost) &&
           SetFlagSetting(kEmail, "SMTPAuthOn", settings.authOn) &&
           SetSetting(kEmail, "SMTPUserName", settings.userName) &&
           SetHiddenSetting(kEmail, "SMTPPassword", settings.password) &&
           SetFlagSetting(kEmail, "SMTPDownSend", settings.sendDirectIfDown) &&
           SetSetting(kEmail, "ReplyToEmail", settings.replyTo) && SetFlagSetting(kEmail, "SetViewed", true) &&
           SetFlagSetting(kEmail, "UseSSL", settings.useTls);
}

void ApplyEmailDefaultsOnce() {
    if (GetFlagSetting(kEmail, "DefaultsSet", false)) return;
    SetFlagSetting(kEmail, "DefaultsSet", true);
}

SendMethod ChooseSendMethod(const EmailSendSettings& settings) {
    if (settings.useSendMail) return SendMethod::LocalMailTool;
    return settings.useSmtpHost ? SendMethod::SmtpServer : SendMethod::Direct;
}

SmtpSendJob MakeSmtpSendJob(const EmailMessage& message, const EmailSendSettings& settings) {
    SmtpSendJob job;
    static_cast<EmailMessage&>(job) = message;
    if (ChooseSendMethod(settings) != SendMethod::SmtpServer) {
        job.sendDirectIfDown = true;
        return job;
    }
    job.host = settings.smtpHost;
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
    if (ChooseSendMethod(settings) == SendMethod::LocalMailTool) return SendViaSendmail(process, message);
    return SendViaSmtp(process, MakeSmtpSendJob(message, settings));
}

OperationResult SendFaxViaGateway(ProgressReporter& process, const std::string& faxNumber,
                                  const std::string& pdfPath) {
    process.SetStatusText("Sending Fax...", 0);
    process.SetStatusText(faxNumber, 1);
    std::string gateway = LoadFaxGateway();
    if (gateway.empty()) {
        process.ShowError("Fax gateway server has not been set.");
        return OperationResult::Failed;
    }
    EmailMessage fax;
    fax.recipients = CleanFaxNumber(faxNumber) + "@" + gateway;
    fax.subject = "Stintwise Time Sheet AutoFax";
    fax.body = "Automated fax by: Stintwise Time Sheet";
    fax.attachments.push_back(pdfPath);
    return SendEmail(process, fax);
}
