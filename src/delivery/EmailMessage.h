#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "store/OperationResult.h"

class ProgressReporter;
struct SmtpConnection;

// One email: UTF-8 texts owned by the message.
struct EmailMessage {
    std::string recipients;  // addresses separated by "," (no display names)
    std::string sender;      // From and envelope sender; may be empty
    std::string subject;
    std::string body;                      // plain text, lines separated by CR LF (a bare LF also ends a line)
    std::vector<std::string> attachments;  // file paths, in order
};

// Where a builder writes: the pipe of the local mail tool or an SMTP
// connection.
class MailSink {
public:
    virtual ~MailSink() = default;
    virtual OperationResult Write(const char* bytes, size_t length, int timeLimitMs) = 0;
    OperationResult Write(const std::string& text, int timeLimitMs) {
        return Write(text.data(), text.size(), timeLimitMs);
    }
};

// Writes to a file descriptor (a pipe), switched to non-blocking mode so that
// a reader that stops reading is waited for in poll steps with a cancel check
// and the time limit. A reader that has gone away makes the write fail
// instead of raising SIGPIPE.
class FileDescriptorSink : public MailSink {
public:
    FileDescriptorSink(ProgressReporter& process, int fd);
    using MailSink::Write;
    OperationResult Write(const char* bytes, size_t length, int timeLimitMs) override;
    bool Failed() const { return failed_; }

private:
    ProgressReporter& process_;
    int fd_;
    bool failed_ = false;
};

// Writes through an SMTP connection with its timed send.
class ConnectionSink : public MailSink {
public:
    ConnectionSink(ProgressReporter& process, SmtpConnection& connection)
        : process_(process), connection_(connection) {}
    using MailSink::Write;
    OperationResult Write(const char* bytes, size_t length, int timeLimitMs) override;

private:
    ProgressReporter& process_;
    SmtpConnection& connection_;
};

// The message with LF line ends for the local mail tool (started so that a
// lone dot is text); without a sender there is no From line (the tool writes
// the user's own). Cancelled during an attachment, Failed when the pipe
// could not take the message (no message shown).
OperationResult WriteMailToPipe(ProgressReporter& process, const EmailMessage& message, int fd);

// The message with CR LF line ends after the server accepted DATA, without
// the terminating dot line. fromAddress is the envelope sender in use.
// Failed when a send failed (no message shown).
OperationResult WriteMimeMessage(ProgressReporter& process, const EmailMessage& message, SmtpConnection& connection,
                                 const std::string& fromAddress);

// The subject as it goes into the header, before folding: unchanged when it
// is plain ASCII that can be folded, else "=?utf-8?q?...?=" words (RFC 2047)
// separated by spaces, each of whole UTF-8 characters and at most 66
// characters long, in which every byte outside 0x21..0x7f and "?", "_", "="
// is written as =XX. Nothing is cut.
std::string EncodeHeaderWord(const std::string& subject);
// "Sun, 05 Mar 2026 14:07:09 +0100" in local time.
std::string FormatDateHeader(std::time_t moment);
// The first "gc0p4Jq0M2Yt08jU534c<n>" (n from 0 to 99) not found in the body.
std::string ChooseBoundary(const std::string& body);
// The body in lines of at most 700 bytes with CR LF ends and dot transparency.
OperationResult WriteBodyText(ProgressReporter& process, MailSink& sink, const std::string& body);
// The file in base64 lines of 76 characters with CR LF, read in 57-byte
// chunks; progress runs from progressBase over progressSpan. A file that
// cannot be read gives no lines (reported through the process) and Done.
OperationResult WriteBase64File(ProgressReporter& process, MailSink& sink, const std::string& path, double progressBase,
                                double progressSpan);

// The part of a path after its last "/" or "\", at most 259 bytes (never cut
// inside a UTF-8 character).
std::string AttachmentFileName(const std::string& path);
