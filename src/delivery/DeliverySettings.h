#pragma once

#include "delivery/EmailSender.h"

#include <optional>
#include <string>

// The rules that the email and fax settings dialogs, the two send prompts and
// `stint mail settings` share: which send method the settings name, what must
// hold before they are stored, and the remembered prompt values.

// The send method as the settings dialog shows and stores it: one of three
// exclusive choices, or none when no key names one.
enum class EmailChoice { None, SendMail, Direct, Smtp };
// "SendDirect" first, then "UseSMTPHost", then "UseSendMail".
EmailChoice ChoiceOfSettings(const EmailSendSettings& settings);
// Sets "UseSendMail", "UseSMTPHost" and "SendDirect" from the choice.
void SetChoice(EmailSendSettings& settings, EmailChoice choice);

enum class EmailSettingsField { ReplyTo, SmtpHost, UserName, Password };
struct EmailSettingsProblem {
    EmailSettingsField field;
    std::string title;  // may be empty
    std::string message;
};
// The checks made before the email settings are stored, in the dialog's
// order: the reply address (required with SMTP and direct delivery, one
// valid address whenever given, never a list), the SMTP host, and with authentication the user name and
// the password. nullopt when the settings may be stored.
std::optional<EmailSettingsProblem> CheckEmailSendSettings(const EmailSendSettings& settings);

// Whether the host text ("name" or "name:port") names this machine:
// "localhost", a name under ".localhost" or an address in 127.0.0.0/8.
bool IsLoopbackHost(const std::string& hostText);
// Whether the settings would send the SMTP password without encryption to
// another machine: SMTP with authentication, no secure connection, and a
// host that is not on the loopback interface.
bool PasswordWouldTravelUnencrypted(const EmailSendSettings& settings);
// The warning given before such settings are stored.
std::string UnencryptedPasswordWarning(const std::string& hostText);
extern const char* const kUnencryptedPasswordTitle;

// Shown after storing settings that ask for SSL/TLS when the TLS libraries
// cannot be found; the settings are kept.
extern const char* const kTlsMissingTitle;
extern const char* const kTlsMissingMessage;
// Whether the TLS libraries that "UseSSL" needs can be loaded.
bool TlsLibrariesAvailable();

// "Gateway" of section "Fax".
std::string LoadFaxGateway();
// Returns whether it is on disk (errno tells why not).
bool SaveFaxGateway(const std::string& domain);
// The gateway domain as stored: spaces around it and a leading "@" removed.
// False (and *domain untouched) when what remains is empty or has no ".".
bool NormalizeFaxGateway(const std::string& text, std::string* domain);
// Why a gateway was refused, with an example address.
extern const char* const kFaxGatewayMessage;

// The fax prompt's check: nullopt for a number of digits only, else the message.
std::optional<std::string> CheckFaxNumber(const std::string& number);

// What the email prompt and the fax prompt remember in section "Settings".
struct RememberedEmail {
    std::string addresses;  // "ReportEmail"
    bool remember = true;   // "CheckSaveEmailBox"
};
RememberedEmail LoadRememberedEmail();
// Keeps the list when the box is ticked, forgets it ("") when not.
void SaveRememberedEmail(const std::string& addresses, bool remember);
std::string LoadRememberedFaxNumber();  // "ReportFax"
void SaveRememberedFaxNumber(const std::string& number);
