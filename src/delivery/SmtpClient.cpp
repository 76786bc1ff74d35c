/*
 * Sends a message over SMTP, either through the configured host or by direct delivery to each
 * recipient domain's mail exchanger. SendViaSmtp first checks that every address fits a command
 * line. It then connects to the configured host, trying the submission port and then the SMTP
 * port, and falls back to direct delivery only when sendDirectIfDown is set. SmtpDialogue runs
 * fixed steps in order, each returning kGoOn to continue or a result that ends the dialogue.
 * ReadReply gathers multi-line replies, and every time limit comes from the current
 * SmtpEnvironment.
 */
#include "delivery/SmtpClient.h"

#include "delivery/EmailAddress.h"
#include "delivery/MailExchanger.h"
#include "delivery/SmtpConnection.h"
#include "delivery/SmtpEnvironment.h"
#include "delivery/TlsLibrary.h"
#include "store/Base64.h"
#include "store/ProgressReporter.h"

#include <cstdio>
#include <optional>

namespace {

// Longer reply lines are cut at this size, though they are still read up to their newline; only
// their first characters are examined.
constexpr size_t kReplyLineLimit = 258;
// Cap on the reply text kept for error messages.
constexpr size_t kReplyTextLimit = 259;
constexpr size_t kReplyChunk = 512;
// A dialogue step ends the dialogue with its result or lets the next one follow.
using StepResult = std::optional<OperationResult>;
// The empty optional: a step returning it lets the next step run.
constexpr auto kGoOn = std::nullopt;
constexpr const char* kNotResponding = "Mail server not responding";
constexpr const char* kSenderCommand = "MAIL FROM:<";
constexpr const char* kRecipientCommand = "RCPT TO:<";
constexpr const char* kAddressEnd = ">\r\n";

const SmtpTimeLimits& Limits() { return CurrentSmtpEnvironment().limits; }

OperationResult Fail(ProgressReporter& process, const std::string& message) {
    process.ShowError(message);
    return OperationResult::Failed;
}

template <typename... Values>
std::string Format(const char* pattern, const Values&... values) {
    // The first call only measures. The second writes into a string of that length; size() + 1
    // leaves room for the terminating NUL that std::string keeps past its end. A negative length
    // gives an empty string.
    int length = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

// The leading decimal number of a reply line; 0 when there is none.
int LeadingNumber(const std::string& line) {
    int number = 0;
    // At most nine digits are read, so the number cannot overflow int. Example: "250-OK" gives
    // 250, and "abc" gives 0.
    for (size_t index = 0; index < line.size() && index < 9 && line[index] >= '0' && line[index] <= '9'; ++index)
        number = number * 10 + (line[index] - '0');
    return number;
}

// Keeps the text after the first colon of this chunk, or the whole chunk when it has none, and
// drops carriage returns until kReplyTextLimit is reached. The colon is sought in each chunk
// separately, so a reply split over two receives is cut in each part.
void AppendReplyText(const char* chunk, size_t length, std::string* text) {
    size_t start = 0;
    for (size_t index = 0; index < length; ++index)
        if (chunk[index] == ':') {
            start = index + 1;
            break;
        }
    for (size_t index = start; index < length && text->size() < kReplyTextLimit; ++index)
        if (chunk[index] != '\r') *text += chunk[index];
}

// Reads chunks until a line whose fourth character is not '-' ends the reply; its code is the
// number at the start of that last line. Bytes after that line in the same chunk are dropped.
// Example: "250-host\r\n250-STARTTLS\r\n250 OK\r\n" gives 250 and sets startTlsOffered.
OperationResult ReadReply(ProgressReporter& process, SmtpConnection& connection, int* code, std::string* text,
                          bool* startTlsOffered) {
    *code = 0;
    if (text) text->clear();
    if (startTlsOffered) *startTlsOffered = false;
    std::string line;
    char chunk[kReplyChunk];
    for (;;) {
        size_t received = 0;
        if (auto result = Receive(process, connection, chunk, sizeof chunk, &received, Limits().replyChunk);
            result != OperationResult::Done)
            return result;
        if (text) AppendReplyText(chunk, received, text);
        for (size_t index = 0; index < received; ++index) {
            if (chunk[index] != '\n') {
                if (line.size() < kReplyLineLimit) line += chunk[index];
                continue;
            }
            if (startTlsOffered && line.find("STARTTLS") != std::string::npos) *startTlsOffered = true;
            // A line shorter than four characters also ends the reply, with the code LeadingNumber
            // finds in it.
            if (line.size() < 4 || line[3] != '-') {
                *code = LeadingNumber(line);
                return OperationResult::Done;
            }
            line.clear();
        }
    }
}

// The envelope sender of a message to recipient: the job's sender, else the
// product at the configured host, else at the recipient's domain (empty when
// it has none).
std::string EnvelopeSenderOf(const SmtpSendJob& job, const std::string& recipient) {
    if (!job.sender.empty()) return job.sender;
    std::string domain = job.host.empty() ? AddressDomain(recipient) : job.host;
    return domain.empty() ? "" : "Stintwise@" + domain;
}

// The first address whose MAIL FROM or RCPT TO command would not fit in an
// SMTP command line; empty when every one fits.
std::string OversizedAddress(const SmtpSendJob& job) {
    // The sender is checked with each recipient because it can depend on that recipient's domain.
    for (const std::string& recipient : SplitAddressList(job.recipients)) {
        if (!FitsCommandLine(kRecipientCommand, recipient, kAddressEnd)) return recipient;
        std::string sender = EnvelopeSenderOf(job, recipient);
        if (!FitsCommandLine(kSenderCommand, sender, kAddressEnd)) return sender;
    }
    return "";
}

void ShowConnecting(ProgressReporter& process, const std::string& recipients) {
    process.SetStatusText("To: " + recipients, 0);
    process.SetStatusText("Connecting to server", 1);
    process.SetProgress(0);
}

// The SMTP dialogue on a connected socket, from the greeting to QUIT.
class SmtpDialogue {
public:
    // Sends HELO when there is no user name and EHLO otherwise. The command is stored so
    // Authenticate can repeat it after a 503 reply.
    SmtpDialogue(ProgressReporter& process, const SmtpSendJob& job, SmtpConnection& connection,
                 const std::string& serverName, bool viaConfiguredHost)
        : process_(process),
          job_(job),
          connection_(connection),
          serverName_(serverName),
          viaConfiguredHost_(viaConfiguredHost),
          helloCommand_((job.userName.empty() ? "HELO " : "EHLO ") + GetLocalHostName()) {}

    OperationResult Run() {
        process_.SetProgress(0.1);
        process_.SetStatusText("Connected to server", 1);
        using Step = StepResult (SmtpDialogue::*)();
        // The steps run in order. A step that has nothing to do, such as Authenticate without a
        // login, returns kGoOn.
        for (Step step :
             {&SmtpDialogue::Greeting, &SmtpDialogue::Hello, &SmtpDialogue::Authenticate, &SmtpDialogue::EnvelopeSender,
              &SmtpDialogue::Recipients, &SmtpDialogue::Data, &SmtpDialogue::Message, &SmtpDialogue::Terminate}) {
            if (auto result = (this->*step)(); result != kGoOn) return *result;
        }
        return OperationResult::Done;
    }

private:
    StepResult Send(const std::string& prefix, const std::string& argument = "", const std::string& suffix = "\r\n") {
        return Continue(SendCommand(process_, connection_, prefix, argument, suffix));
    }

    StepResult Reply(int* code, std::string* text = nullptr, bool* startTlsOffered = nullptr) {
        return Continue(ReadReply(process_, connection_, code, text, startTlsOffered));
    }

    // A failed exchange means the server stopped answering; a cancel ends the dialogue.
    StepResult Continue(OperationResult result) {
        // Fail shows the message and returns Failed, which becomes a set optional and ends the
        // dialogue.
        if (result == OperationResult::Failed) return Fail(process_, kNotResponding);
        if (result == OperationResult::Cancelled) return result;
        return kGoOn;
    }

    StepResult Exchange(const std::string& prefix, const std::string& argument, const std::string& suffix, int* code,
                        std::string* text = nullptr) {
        if (auto result = Send(prefix, argument, suffix); result != kGoOn) return result;
        return Reply(code, text);
    }
    StepResult Exchange(const std::string& command, int* code) { return Exchange(command, "", "\r\n", code); }

    StepResult Greeting() {
        int code = 0;
        // Reads directly rather than through Reply, so a failed read and a non-220 greeting show
        // the same message.
        OperationResult result = ReadReply(process_, connection_, &code, nullptr, nullptr);
        if (result == OperationResult::Cancelled) return result;
        if (result != OperationResult::Done || code != 220) return Fail(process_, kNotResponding);
        return kGoOn;
    }

    StepResult Hello() {
        int code = 0;
        bool startTlsOffered = false;
        if (auto result = Send(helloCommand_); result != kGoOn) return result;
        // STARTTLS is looked for in the reply only when a secure connection is wanted.
        if (auto result = Reply(&code, nullptr, job_.useTls ? &startTlsOffered : nullptr); result != kGoOn)
            return result;
        if (code == 504)
            return Fail(process_, Format("Mail host server error (HELO not accepted, error code 504) for destination "
                                         "email %s - usually this means the email address is not valid.",
                                         job_.recipients.c_str()));
        if (code != 250)
            return Fail(process_, Format("Mail host server error (HELO not accepted): %d emailto: %s", code,
                                         job_.recipients.c_str()));
        return job_.useTls && startTlsOffered ? StartEncryption() : kGoOn;
    }

    StepResult StartEncryption() {
        int code = 0;
        if (auto result = Exchange("STARTTLS", &code); result != kGoOn) return result;
        // A refused STARTTLS leaves the connection in the clear and the dialogue goes on;
        // Authenticate then withholds the password when useTls is set.
        if (code != 220) return kGoOn;
        std::string reason;
        OperationResult result = StartTls(process_, connection_, serverName_, &reason);
        if (result == OperationResult::Cancelled) return result;
        if (result == OperationResult::Failed)
            return Fail(process_,
                        Format("Unable to make a secure connection to mail server \"%s\": %s.%s", serverName_.c_str(),
                               reason.c_str(), WouldLogIn() ? " The password was not sent." : ""));
        encrypted_ = true;
        return kGoOn;
    }

    // One line however long: a credential wrapped over two lines would be
    // read as half a credential and a stray command.
    StepResult SendBase64Line(const std::string& text, int* code) {
        // Sent under the command time limit and read back through Reply, so a failure shows
        // kNotResponding.
        if (auto result = Continue(SendText(process_, connection_, EncodeBase64(text) + "\r\n", Limits().command));
            result != kGoOn)
            return result;
        return Reply(code);
    }

    // Only the configured server is logged in to, and only with a user name.
    bool WouldLogIn() const { return viaConfiguredHost_ && !job_.userName.empty(); }

    StepResult Authenticate() {
        if (!WouldLogIn()) return kGoOn;
        // With the secure connection asked for, the password never goes out in the clear.
        if (job_.useTls && !encrypted_)
            return Fail(process_, Format("The mail server \"%s\" offers no secure connection, so the password was "
                                         "not sent. Please check your Email Settings.",
                                         serverName_.c_str()));
        int code = 0;
        if (auto result = Exchange("AUTH LOGIN", &code); result != kGoOn) return result;
        // On 503, the hello is sent again and, if it gets 250, AUTH LOGIN is tried once more.
        if (code == 503) {
            if (auto result = Exchange(helloCommand_, &code); result != kGoOn) return result;
            if (code == 250)
                if (auto result = Exchange("AUTH LOGIN", &code); result != kGoOn) return result;
        }
        if (code == 530)
            return Fail(process_, "Encryption required for requested Email server. Please check your Email Settings.");
        // Any other code, or a refused user name below, skips the login and carries on
        // unauthenticated; later steps may then be refused.
        if (code != 334) return kGoOn;
        if (auto result = SendBase64Line(job_.userName, &code); result != kGoOn) return result;
        if (code != 334) return kGoOn;
        if (auto result = SendBase64Line(job_.password, &code); result != kGoOn) return result;
        if (code != 235) return Fail(process_, "Email authentication username or password not accepted");
        return kGoOn;
    }

    StepResult EnvelopeSender() {
        // The whole recipient list is passed, so without a sender or host the domain is taken from
        // that text.
        sender_ = EnvelopeSenderOf(job_, job_.recipients);
        if (sender_.empty()) return Fail(process_, "Invalid email address to send to");
        int code = 0;
        std::string text;
        if (auto result = Exchange(kSenderCommand, sender_, kAddressEnd, &code, &text); result != kGoOn) return result;
        if (code != 250)
            return Fail(process_, Format("Mail host server error (MAIL FROM not accepted). Please check your Email "
                                         "Settings.%s - (%d - %s)",
                                         sender_.c_str(), code, text.c_str()));
        return kGoOn;
    }

    StepResult Recipients() {
        int accepted = 0;
        for (const std::string& address : SplitAddressList(job_.recipients)) {
            int code = 0;
            if (auto result = Exchange(kRecipientCommand, address, kAddressEnd, &code); result != kGoOn) return result;
            // Refused recipients are skipped. The step fails only when not one recipient gets 250
            // or 251.
            if (code == 250 || code == 251) ++accepted;
        }
        if (accepted > 0) return kGoOn;
        // A cancel seen here is reported as a cancel rather than as the refusal message.
        if (process_.IsCancelled()) return OperationResult::Cancelled;
        return Fail(process_,
                    "Error while trying to send email. Email address may be wrong or your SMTP server may "
                    "require a username or password. Please check address again and see Email Settings.");
    }

    StepResult Data() {
        int code = 0;
        if (auto result = Exchange("DATA", &code); result != kGoOn) return result;
        if (code != 354) return Fail(process_, "Mail host server error (DATA not accepted)");
        return kGoOn;
    }

    StepResult Message() {
        // Writes the headers and body of the message, naming the envelope sender chosen earlier.
        OperationResult result = WriteMimeMessage(process_, job_, connection_, sender_);
        if (result == OperationResult::Failed) return Fail(process_, kNotResponding);
        if (result == OperationResult::Cancelled || process_.IsCancelled()) return OperationResult::Cancelled;
        return kGoOn;
    }

    StepResult Terminate() {
        int code = 0;
        // With the default suffix this sends CRLF "." CRLF, the line that ends the DATA section.
        if (auto result = Exchange("\r\n.", &code); result != kGoOn) return result;
        if (code == 250) {
            process_.SetProgress(0.95);
            process_.SetStatusText("Email sent", 1);
            // The message is accepted: the goodbye can neither fail nor cancel it.
            if (SendCommand(process_, connection_, "QUIT\r\n", "", "") == OperationResult::Done)
                static_cast<void>(ReadReply(process_, connection_, &code, nullptr, nullptr));
            return OperationResult::Done;
        }
        if (process_.IsCancelled()) return OperationResult::Cancelled;
        return Fail(process_, TerminatorRefusal(code));
    }

    std::string TerminatorRefusal(int code) const {
        const char* recipients = job_.recipients.c_str();
        const char* host = job_.host.c_str();
        switch (code) {
            case 552: return "The email exceeds the size limits set for this account.";
            case 554:
                return "The recipient's email server rejected this email because of an unspecified reason.  Try using "
                       "an "
                       "SMTP account for sending email to this address.";
            case 550:
                return Format(
                    "The recipient's email server does not allow email to be received in this manner.  Please use "
                    "an SMTP account for sending email to this address. emailto: %s mailhost: %s",
                    recipients, host);
            default:
                return Format(
                    "Mail host server error (data terminator not accepted) emailto: %s mailhost: %s error: %d",
                    recipients, host, code);
        }
    }

    ProgressReporter& process_;
    const SmtpSendJob& job_;
    SmtpConnection& connection_;
    const std::string serverName_;
    const bool viaConfiguredHost_;
    const std::string helloCommand_;
    std::string sender_;      // the envelope sender in use
    bool encrypted_ = false;  // STARTTLS succeeded
};

// Example: "mail.example.org:587" gives "mail.example.org", the name passed to StartTls.
std::string HostName(const std::string& hostText) { return hostText.substr(0, hostText.find(':')); }

OperationResult ConnectConfiguredHost(ProgressReporter& process, SmtpConnection& connection,
                                      const std::string& hostText) {
    const SmtpEnvironment& environment = CurrentSmtpEnvironment();
    HostAddress host = MakeHostAddress(hostText, environment.submissionPort);
    OperationResult result = ConnectAddressList(process, connection, host, environment.limits.connectConfiguredHost);
    // When the address uses the submission port, a failure is retried on the SMTP port under its
    // own time limit.
    if (result == OperationResult::Failed && host.port == environment.submissionPort) {
        host.port = environment.smtpPort;
        result = ConnectAddressList(process, connection, host, environment.limits.connectSecondPort);
    }
    return result;
}

// Direct delivery of the job to its one recipient.
OperationResult DeliverToExchanger(ProgressReporter& process, const SmtpSendJob& job) {
    ShowConnecting(process, job.recipients);
    // Here recipients holds one address; DeliverDirect splits longer lists first.
    std::string domain = AddressDomain(job.recipients);
    if (domain.empty()) return Fail(process, "Invalid email address to send to");
    MailExchanger exchanger = LookupMailExchanger(domain);
    SmtpConnection connection;
    OperationResult connected =
        ConnectAddress(process, connection, exchanger.address, exchanger.port, Limits().connectDirect);
    if (connected == OperationResult::Cancelled) return connected;
    if (connected == OperationResult::Failed) {
        // A configured host here means it was tried first and failed, so both servers are named.
        if (job.host.empty()) return Fail(process, Format("Unable to connect to mail server \"%s\".", domain.c_str()));
        return Fail(process, Format("Unable to connect to either mail server \"%s\" or the mail server at \"%s\".",
                                    job.host.c_str(), domain.c_str()));
    }
    // viaConfiguredHost is false, so no login is attempted; the exchanger's name is used for
    // STARTTLS.
    return SmtpDialogue(process, job, connection, exchanger.name, false).Run();
}

// Direct delivery makes one connection per recipient, one after the other;
// each message names only its own recipient.
OperationResult DeliverDirect(ProgressReporter& process, const SmtpSendJob& job) {
    std::vector<std::string> addresses = SplitAddressList(job.recipients);
    // A list of at most one address keeps the job as it is.
    if (addresses.size() <= 1) return DeliverToExchanger(process, job);
    OperationResult worst = OperationResult::Done;
    for (const std::string& address : addresses) {
        SmtpSendJob single = job;
        single.recipients = address;
        OperationResult result = DeliverToExchanger(process, single);
        if (result == OperationResult::Cancelled) return result;
        // A failure does not stop the remaining recipients, and each failure has shown its own
        // message. The result is Failed if any recipient failed, while a cancel ends the loop at
        // once.
        if (result == OperationResult::Failed) worst = result;
    }
    return worst;
}

}  // namespace

// Public form of ReadReply that gathers reply text but does not look for STARTTLS.
OperationResult ReadSmtpReply(ProgressReporter& process, SmtpConnection& connection, int* code, std::string* text) {
    return ReadReply(process, connection, code, text, nullptr);
}

// Public form of ReadReply that looks for STARTTLS but keeps no text.
OperationResult ReadEhloReply(ProgressReporter& process, SmtpConnection& connection, bool* startTlsOffered, int* code) {
    return ReadReply(process, connection, code, nullptr, startTlsOffered);
}

OperationResult SendViaSmtp(ProgressReporter& process, const SmtpSendJob& job) {
    // An empty list would give no addresses to check or to deliver to.
    if (job.recipients.empty()) return Fail(process, "No recipients listed to receive email.");
    if (std::string address = OversizedAddress(job); !address.empty())
        return Fail(process, Format("The email address \"%s\" is too long to be sent (%zu bytes): it does not fit "
                                    "in a command to the mail server.",
                                    address.c_str(), address.size()));
    ShowConnecting(process, job.recipients);
    if (job.host.empty()) return DeliverDirect(process, job);
    SmtpConnection connection;
    OperationResult connected = ConnectConfiguredHost(process, connection, job.host);
    if (connected == OperationResult::Done)
        return SmtpDialogue(process, job, connection, HostName(job.host), true).Run();
    if (connected == OperationResult::Cancelled) return connected;
    // Without the fallback setting, a configured host that cannot be reached ends the send without
    // direct delivery.
    if (!job.sendDirectIfDown)
        return Fail(process, Format("Unable to connect to mail server \"%s\" when sending an email to \"%s\".",
                                    job.host.c_str(), job.recipients.c_str()));
    return DeliverDirect(process, job);
}
