// stint mail settings, stint mail send: the email and fax settings dialogs'
// keys, checks and messages, and one message sent the way reports are sent.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "cli/CliCommand.h"
#include "cli/ConsoleProcess.h"
#include "cli/JsonWriter.h"
#include "delivery/DeliverySettings.h"
#include "delivery/EmailAddress.h"
#include "delivery/EmailSender.h"
#include "store/AtomicFile.h"

namespace {

// These are the method names that the settings display prints. The trailing return only serves a
// value outside the three enumerators.
const char* MethodName(SendMethod method) {
    switch (method) {
        case SendMethod::LocalMailTool: return "sendmail";
        case SendMethod::SmtpServer: return "smtp";
        case SendMethod::Direct: return "direct";
    }
    return "";
}

const char* OnOff(bool on) { return on ? "on" : "off"; }

// What sending would use now (the sender's view of the keys); never the password.
int ShowMailSettings(bool json) {
    // The method shown is the one ChooseSendMethod picks from the loaded settings. For the
    // password, only whether it is empty is reported.
    const EmailSendSettings settings = LoadEmailSendSettings();
    const char* method = MethodName(ChooseSendMethod(settings));
    const std::string gateway = LoadFaxGateway();
    if (json) {
        JsonWriter out;
        out.BeginObject()
            .Field("method", std::string(method))
            .Field("smtp_host", settings.smtpHost)
            .Field("authentication", settings.authOn)
            .Field("user_name", settings.userName)
            .Field("password_set", !settings.password.empty())
            .Field("tls", settings.useTls)
            .Field("down_send", settings.sendDirectIfDown)
            .Field("reply_to", settings.replyTo)
            .Field("fax_gateway", gateway)
            .EndObject();
        std::puts(out.Text().c_str());
        return kCliDone;
    }
    std::printf(
        "send method: %s\nSMTP mail host: %s\nauthentication: %s\nuser name: %s\npassword: %s\n"
        "secure connection: %s\nsend directly if server is down: %s\nreply-to: %s\nfax gateway: %s\n",
        method, settings.smtpHost.c_str(), OnOff(settings.authOn), settings.userName.c_str(),
        settings.password.empty() ? "not set" : "set", OnOff(settings.useTls), OnOff(settings.sendDirectIfDown),
        settings.replyTo.c_str(), gateway.c_str());
    return kCliDone;
}

// "on" or "off" into *flag; false for anything else.
bool ParseOnOff(const std::string& text, bool* flag) {
    // On refusal *flag is left untouched, and the caller stops with a usage error before anything
    // is saved.
    if (text != "on" && text != "off") return false;
    *flag = text == "on";
    return true;
}

// Drops a trailing CR so that a password piped from a CR LF file does not end with it. At end of
// input the password is empty.
std::string ReadPasswordLine() {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Puts the email options given into the settings (all but --tls and --down-send,
// which are read where they are checked).
void ApplyEmailOptions(const CliArgs& args, EmailSendSettings& settings) {
    // The three method options are never combined here, because MailSettings refuses more than one
    // before calling this.
    if (args.Has("sendmail")) SetChoice(settings, EmailChoice::SendMail);
    if (args.Has("direct")) SetChoice(settings, EmailChoice::Direct);
    if (args.Has("smtp")) {
        SetChoice(settings, EmailChoice::Smtp);
        settings.smtpHost = args.Value("smtp");
    }
    // --no-auth only clears the flag; any stored user name and password stay in the settings.
    if (args.Has("no-auth")) settings.authOn = false;
    if (args.Has("auth")) {
        settings.authOn = true;
        settings.userName = args.Value("auth");
    }
    // stdin is read only when --password-stdin is given, so changing other settings never waits
    // for input.
    if (args.Has("password-stdin")) settings.password = ReadPasswordLine();
    if (args.Has("reply-to")) settings.replyTo = args.Value("reply-to");
}

int MailSettings(const CliCommand& command, const CliArgs& args) {
    // Any of these options means that the whole set of email keys is checked and saved.
    // --fax-gateway alone leaves the email keys as they are.
    const bool changesEmail = args.Has("sendmail") || args.Has("smtp") || args.Has("direct") || args.Has("auth") ||
                              args.Has("no-auth") || args.Has("password-stdin") || args.Has("tls") ||
                              args.Has("down-send") || args.Has("reply-to");
    const bool changesFax = args.Has("fax-gateway");
    // Runs before both showing and changing settings, so either path reads the store after this
    // call.
    ApplyEmailDefaultsOnce();
    if (!changesEmail && !changesFax) return ShowMailSettings(args.json);

    // Each bool adds 0 or 1, so the sum is the number of method options given; for example, --smtp
    // with --direct gives 2.
    if (args.Has("sendmail") + args.Has("smtp") + args.Has("direct") > 1)
        return UsageError(command, "give only one of --sendmail, --smtp and --direct");
    if (args.Has("no-auth") && (args.Has("auth") || args.Has("password-stdin")))
        return UsageError(command, "--no-auth cannot be given with --auth or --password-stdin");
    // These are loaded with EmailSettingsDefaults::Dialog, unlike the plain load used for showing.
    EmailSendSettings settings = LoadEmailSendSettings(EmailSettingsDefaults::Dialog);
    // Both on/off values are parsed before ApplyEmailOptions, so a bad value stops before the
    // password is read from stdin.
    if (args.Has("tls") && !ParseOnOff(args.Value("tls"), &settings.useTls))
        return UsageError(command, "--tls takes on or off");
    if (args.Has("down-send") && !ParseOnOff(args.Value("down-send"), &settings.sendDirectIfDown))
        return UsageError(command, "--down-send takes on or off");

    ApplyEmailOptions(args, settings);

    std::string gateway;
    // The gateway is checked before the email settings are saved, so a bad gateway changes
    // nothing. A failing fax save at the end comes after the email settings were already written.
    if (changesFax && !NormalizeFaxGateway(args.Value("fax-gateway"), &gateway)) return Refuse(kFaxGatewayMessage);
    if (changesEmail) {
        // The checks run before saving. The two warnings below print only after a successful save
        // and do not change the result.
        if (auto problem = CheckEmailSendSettings(settings)) return Refuse(problem->message);
        // errno is read right after the failed save, so the message reports that failure.
        if (!SaveEmailSendSettings(settings)) return Refuse(NotSavedMessage("email settings", errno));
        if (PasswordWouldTravelUnencrypted(settings))
            std::fprintf(stderr, "%s\n", UnencryptedPasswordWarning(settings.smtpHost).c_str());
        if (settings.useTls && !TlsLibrariesAvailable()) std::fprintf(stderr, "%s\n", kTlsMissingMessage);
    }
    if (changesFax && !SaveFaxGateway(gateway)) return Refuse(NotSavedMessage("fax settings", errno));
    return kCliDone;
}

// True only for a regular file that this process may read; a missing path or a directory fails.
bool IsReadableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

// Recipients and every attachment are checked before SendEmail is called, so one unreadable path
// stops the whole message.
int MailSend(const CliCommand& command, const CliArgs& args) {
    if (!args.Has("to")) return UsageError(command, "--to is required");
    EmailMessage message;
    message.recipients = args.Value("to");
    if (!IsValidEmailList(message.recipients)) return Refuse("Please enter a valid email address");
    message.subject = args.Value("subject");
    message.body = args.Value("body");
    for (const std::string& path : args.Values("attach")) {
        if (!IsReadableFile(path)) return Refuse("Cannot read the file to attach: " + path);
        message.attachments.push_back(path);
    }
    ApplyEmailDefaultsOnce();
    ConsoleProcess console;
    // The ConsoleProcess makes Ctrl+C cancel the sending. Any result other than Done or Cancelled
    // returns kCliRefused without a message here.
    switch (SendEmail(console, message)) {
        case OperationResult::Done: return kCliDone;
        case OperationResult::Cancelled: return Refuse("Cancelled.");
        default: return kCliRefused;
    }
}

// --tls and --down-send take a value, while the method choices, --no-auth and --password-stdin are
// flags. --attach can be repeated and is read with Values.
const CliRegistration registration({
    {{"mail", "settings"},
     "[--sendmail | --smtp HOST[:PORT] | --direct] [--auth USER --password-stdin | --no-auth] [--tls on|off] "
     "[--down-send on|off] [--reply-to ADDRESS] [--fax-gateway DOMAIN]",
     "Show the email and fax settings (never the password), or change them with the settings dialogs' checks "
     "(the password is read from the first line of stdin).",
     0,
     0,
     {"smtp", "auth", "tls", "down-send", "reply-to", "fax-gateway"},
     {"sendmail", "direct", "no-auth", "password-stdin"},
     MailSettings},
    {{"mail", "send"},
     "--to LIST [--subject TEXT] [--body TEXT] [--attach FILE]...",
     "Send one email by the configured method, printing its progress.",
     0,
     0,
     {"to", "subject", "body", "attach"},
     {},
     MailSend},
});

}  // namespace
