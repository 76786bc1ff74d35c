#pragma once

#include "delivery/EmailMessage.h"
#include "delivery/SmtpClient.h"

#include <string>

class ProgressReporter;

// The email settings of section "Email" in the settings store.
struct EmailSendSettings {
    bool useSendMail = false;      // "UseSendMail": the local mail tool
    bool useSmtpHost = true;       // "UseSMTPHost": the configured SMTP server
    bool sendDirect = false;       // "SendDirect": the settings dialog's direct-delivery choice
    std::string smtpHost;          // "MailSMTPHost": name, optionally ":port"
    bool authOn = false;           // "SMTPAuthOn"
    std::string userName;          // "SMTPUserName"
    std::string password;          // "SMTPPassword" (hidden)
    bool sendDirectIfDown = true;  // "SMTPDownSend"
    bool useTls = false;           // "UseSSL"
    std::string replyTo;           // "ReplyToEmail": the sender of every message
};

// The sender and the settings dialog read missing keys with different
// defaults ("UseSMTPHost" and "SMTPDownSend" are on for the sender, off for
// the dialog).
enum class EmailSettingsDefaults { Sender, Dialog };
EmailSendSettings LoadEmailSendSettings(EmailSettingsDefaults defaults = EmailSettingsDefaults::Sender);
// Stores every key of the settings, and "SetViewed" = 1, as confirming the
// email settings dialog does.
// Returns whether every value is on disk (errno tells why not).
bool SaveEmailSendSettings(const EmailSendSettings& settings);

// The one-time email defaults: on first use "DefaultsSet" is set. The system
// mail preferences they would be copied from have no Linux form, so the SMTP
// host and reply address are left as they are.
void ApplyEmailDefaultsOnce();

enum class SendMethod { LocalMailTool, SmtpServer, Direct };
// "UseSendMail" gives the mail tool, else "UseSMTPHost" the server, else direct.
SendMethod ChooseSendMethod(const EmailSendSettings& settings);
// The job for SendViaSmtp: the server with its login (only with
// authentication on), or direct delivery (no host, fall-back on, no TLS).
SmtpSendJob MakeSmtpSendJob(const EmailMessage& message, const EmailSendSettings& settings);

// Sends the message by the configured method. An empty sender is taken from
// "ReplyToEmail"; a sender that is a list of addresses is refused. The
// recipient list may separate addresses with "," or ";".
// Failed with the message shown.
OperationResult SendEmail(ProgressReporter& process, const EmailMessage& message);

// Faxes a PDF as an email to <number>@<gateway> ("Gateway" of section "Fax");
// spaces, ",", ".", "(" and ")" are removed from the number.
OperationResult SendFaxViaGateway(ProgressReporter& process, const std::string& faxNumber, const std::string& pdfPath);
