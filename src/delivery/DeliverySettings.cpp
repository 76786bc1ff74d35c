/*
 * Holds the rules that the email and fax settings share. These cover which send method the stored
 * flags name, the checks run before email settings are stored, and whether an SMTP password would
 * cross the network unencrypted. It also loads and saves the fax gateway and the remembered prompt
 * values through the settings store. CheckEmailSendSettings stops at the first problem found, so
 * the caller gets one field at a time.
 */
#include "delivery/DeliverySettings.h"

#include "delivery/EmailAddress.h"
#include "delivery/TlsLibrary.h"
#include "store/SettingKeys.h"

#include <arpa/inet.h>

#include <algorithm>

const char* const kTlsMissingTitle = "Secure Connection";
const char* const kTlsMissingMessage =
    "The TLS libraries (libssl) could not be found, so email cannot be sent over a secure connection. "
    "Install the libssl3 package to use SSL/TLS.";
const char* const kUnencryptedPasswordTitle = "Password Not Protected";
const char* const kFaxGatewayMessage =
    "Please enter the domain of your fax gateway. If your gateway's fax address is "
    "[FaxNumber]@fax.example.com, enter only fax.example.com.";

EmailChoice ChoiceOfSettings(const EmailSendSettings& settings) {
    // If several flags are set, direct delivery wins over SMTP, and SMTP over SendMail.
    if (settings.sendDirect) return EmailChoice::Direct;
    if (settings.useSmtpHost) return EmailChoice::Smtp;
    if (settings.useSendMail) return EmailChoice::SendMail;
    return EmailChoice::None;
}

void SetChoice(EmailSendSettings& settings, EmailChoice choice) {
    // Exactly one flag ends up true, or none for EmailChoice::None.
    settings.useSendMail = choice == EmailChoice::SendMail;
    settings.useSmtpHost = choice == EmailChoice::Smtp;
    settings.sendDirect = choice == EmailChoice::Direct;
}

std::optional<EmailSettingsProblem> CheckEmailSendSettings(const EmailSendSettings& settings) {
    const EmailChoice choice = ChoiceOfSettings(settings);
    const bool replyRequired = choice == EmailChoice::Smtp || choice == EmailChoice::Direct;
    if (replyRequired && settings.replyTo.empty())
        return EmailSettingsProblem{
            EmailSettingsField::ReplyTo, "Reply Email Required",
            "If you choose SMTP you must enter a valid reply-to email address. Enter your email address."};
    // An empty reply address is accepted only where none is required. It is
    // the sender of every message, so a list would fail every send.
    if (!settings.replyTo.empty() && IsValidEmailList(settings.replyTo) && !IsValidEmailAddress(settings.replyTo))
        return EmailSettingsProblem{EmailSettingsField::ReplyTo, "",
                                    "The reply-to address is the sender of every email: enter one address only, not "
                                    "a list."};
    if (!settings.replyTo.empty() && !IsValidEmailAddress(settings.replyTo))
        return EmailSettingsProblem{EmailSettingsField::ReplyTo, "", "Please enter a valid reply-to email address."};
    // Direct delivery, SendMail and no choice need nothing beyond the reply address checks.
    if (choice != EmailChoice::Smtp) return std::nullopt;
    if (settings.smtpHost.empty())
        return EmailSettingsProblem{EmailSettingsField::SmtpHost, "Mail host required",
                                    "If you choose SMTP you must enter an SMTP mail host.\n"
                                    "Please contact your ISP if you don't know what your SMTP mail host is."};
    // The user name and password are required only when authentication is on.
    if (!settings.authOn) return std::nullopt;
    if (settings.userName.empty())
        return EmailSettingsProblem{EmailSettingsField::UserName, "User Name Required",
                                    "If your SMTP server requires authentication,\n"
                                    "you must enter an SMTP username to connect to your server."};
    if (settings.password.empty())
        return EmailSettingsProblem{EmailSettingsField::Password, "Password Required",
                                    "If your SMTP server requires authentication,\n"
                                    "you must enter a valid SMTP password to connect to your server."};
    return std::nullopt;
}

bool IsLoopbackHost(const std::string& hostText) {
    // The port is cut off at the first ':'; text without one is used whole.
    const std::string name = hostText.substr(0, hostText.find(':'));
    // The size test demands at least one character before ".localhost", so ".localhost" alone is
    // not loopback.
    if (name == "localhost" || (name.size() > 10 && name.ends_with(".localhost"))) return true;
    in_addr address{};
    return inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool PasswordWouldTravelUnencrypted(const EmailSendSettings& settings) {
    return ChoiceOfSettings(settings) == EmailChoice::Smtp && settings.authOn && !settings.useTls &&
           !IsLoopbackHost(settings.smtpHost);
}

std::string UnencryptedPasswordWarning(const std::string& hostText) {
    return "Without a secure connection your SMTP password travels unencrypted to \"" + hostText +
           "\", where anyone on the network between can read it. Tick \"Use secure connection (SSL/TLS) if "
           "available\" unless the server offers no secure connection.";
}

bool TlsLibrariesAvailable() {
    std::string libraryName;
    // The library name that is found is not used here.
    return FindTlsLibraries(&libraryName);
}

std::string LoadFaxGateway() { return ReadSetting(SettingKeys::kFaxGateway); }

bool SaveFaxGateway(const std::string& domain) { return WriteSetting(SettingKeys::kFaxGateway, domain); }

bool NormalizeFaxGateway(const std::string& text, std::string* domain) {
    const std::size_t first = text.find_first_not_of(' ');
    // Only spaces are trimmed, and text made only of spaces is refused.
    if (first == std::string::npos) return false;
    std::string candidate = text.substr(first, text.find_last_not_of(' ') - first + 1);
    // For example, " @a.b " becomes "a.b". "@" alone leaves nothing and "ab" has no dot, so both
    // are refused.
    if (candidate[0] == '@') candidate.erase(0, 1);
    if (candidate.empty() || candidate.find('.') == std::string::npos) return false;
    *domain = candidate;
    return true;
}

std::optional<std::string> CheckFaxNumber(const std::string& number) {
    if (number.empty()) return "Please enter the fax number";
    // Anything but ASCII digits, such as "+" or a space, is refused.
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "Please enter only numbers as the fax number.";
    return std::nullopt;
}

RememberedEmail LoadRememberedEmail() {
    // Both keys are read from one snapshot.
    const SettingsSnapshot settings;
    return {ReadSetting(settings, SettingKeys::kReportEmail), ReadSetting(settings, SettingKeys::kRememberReportEmail)};
}

void SaveRememberedEmail(const std::string& addresses, bool remember) {
    // Both keys are set in one change, and the address list is blanked when remember is false.
    SettingsChange()
        .Set(SettingKeys::kReportEmail, remember ? addresses : "")
        .Set(SettingKeys::kRememberReportEmail, remember)
        .Write();
}

std::string LoadRememberedFaxNumber() { return ReadSetting(SettingKeys::kReportFax); }

void SaveRememberedFaxNumber(const std::string& number) { WriteSetting(SettingKeys::kReportFax, number); }
