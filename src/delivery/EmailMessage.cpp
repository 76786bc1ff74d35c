/*
 * Builds a MIME email from an EmailMessage and writes it out in one of two ways: to a file
 * descriptor with LF line ends, or over an SMTP connection with CR LF line ends. Both paths write
 * through a MailSink. FileDescriptorSink writes non-blocking with a per-write deadline and
 * remembers its first failure, while ConnectionSink hands bytes to SendAll. Headers come from the
 * folding and encoding helpers; the body is written as text and each attachment as a base64 part,
 * with boundaries chosen not to occur in the body. On the SMTP path, progress moves from 0.2 for
 * the text to 0.3 through 0.9 over the attachments, and a cancel ends the message early.
 */
#include "delivery/EmailMessage.h"

#include "delivery/Deadline.h"
#include "delivery/EmailAddress.h"
#include "delivery/SigpipeGuard.h"
#include "delivery/SmtpConnection.h"
#include "delivery/SmtpEnvironment.h"
#include "store/Base64.h"
#include "store/Clock.h"
#include "store/ProgressReporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

// AttachmentFileName cuts attachment names to this many bytes.
constexpr size_t kFileNameLimit = 259;
// Header lines are folded before they would pass this many characters.
constexpr size_t kFoldWidth = 78;
// "Subject: " and one encoded word stay within the 76 characters that a line
// holding encoded words may have.
constexpr size_t kEncodedWordLimit = 66;
// The longest run of plain text without a space that is sent as it stands:
// a longer one could not be folded.
constexpr size_t kUnfoldableRun = kFoldWidth - 10;
// Encoded file name text per line of a continued parameter.
constexpr size_t kParameterSegment = 60;
// WrapPoint splits body lines longer than this many bytes.
constexpr size_t kBodyLineLimit = 700;
// 57 bytes encode to 76 base64 characters, so each chunk makes one line.
constexpr size_t kBase64ChunkBytes = 57;
// ChooseBoundary appends a number from 0 to 99 to this stem.
constexpr const char* kBoundaryStem = "gc0p4Jq0M2Yt08jU534c";
constexpr const char* kMailer = "Stintwise www.orvanesoft.com/software";
constexpr const char* kTextPartHeaderWire = "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n";

// The time limit, in milliseconds, given to header, part and base64 writes.
int CommandLimit() { return CurrentSmtpEnvironment().limits.command; }

// A header value on one line: CR and LF would start a header of their own.
std::string OneLine(const std::string& text) {
    std::string line = text;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

// "=C3" or "%C3": a byte in upper-case hexadecimal after its mark.
std::string Escaped(char mark, unsigned char byte) {
    static const char kHex[] = "0123456789ABCDEF";
    // The high nibble picks the first digit and the low nibble the second: 0xC3 gives "C3".
    return {mark, kHex[byte >> 4], kHex[byte & 15]};
}

bool IsAscii(const std::string& text) {
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) & 0x80; });
}

// Where the UTF-8 character that starts at index ends.
size_t CharacterEnd(const std::string& text, size_t index) {
    size_t end = index + 1;
    // Only a lead byte of 0xC0 or above takes its continuation bytes along; ASCII and stray
    // continuation bytes end after one byte. For example, "é" (C3 A9) at index 0 ends at 2.
    if (static_cast<unsigned char>(text[index]) >= 0xC0)
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return end;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        pieces.push_back(text.substr(start, end - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// "Name: " and the items joined by separator, folded before an item that would
// take the line past kFoldWidth, never inside an item. A fold keeps the
// separator without its trailing space, then the line end and one space, so
// that unfolding gives the unfolded text back.
std::string FoldedHeader(const std::string& name, const std::vector<std::string>& items, const std::string& separator,
                         const std::string& lineEnd) {
    std::string header = name + ": ";
    size_t lineLength = header.size();
    // This is the separator with its trailing spaces removed. "," stays ",", while " " becomes
    // empty, so a folded subject keeps its space as the new line's leading space.
    std::string foldSeparator = separator.substr(0, separator.find_last_not_of(' ') + 1);
    for (size_t index = 0; index < items.size(); ++index) {
        const std::string& item = items[index];
        // Room is kept for the separator that a fold after this item would leave.
        if (index > 0 && !item.empty() &&
            lineLength + separator.size() + item.size() + foldSeparator.size() > kFoldWidth) {
            header += foldSeparator + lineEnd + " ";
            // An item longer than the width still goes whole onto its own line.
            lineLength = 1;
        } else if (index > 0) {
            header += separator;
            lineLength += separator.size();
        }
        header += item;
        lineLength += item.size();
    }
    return header + lineEnd;
}

std::string ToHeader(const std::string& recipients, const std::string& lineEnd) {
    // CR and LF are removed before splitting, and the addresses are rejoined with ",", so ";"
    // separators become "," in the header.
    return FoldedHeader("To", SplitAddressList(OneLine(recipients)), ",", lineEnd);
}

std::string FromHeader(const std::string& sender, const std::string& lineEnd) {
    return "From: " + OneLine(sender) + lineEnd;
}

std::string SubjectHeader(const std::string& subject, const std::string& lineEnd) {
    // Encoded words are joined by single spaces and contain none themselves, so each one becomes
    // one fold item.
    return FoldedHeader("Subject", SplitAt(EncodeHeaderWord(OneLine(subject)), ' '), " ", lineEnd);
}

// Plain text that a header can carry as it stands: ASCII, foldable, and
// nothing a reader would take for an encoded word.
bool NeedsNoEncoding(const std::string& text) {
    // Text containing "=?" is encoded so a reader cannot mistake it for an encoded word.
    if (!IsAscii(text) || text.find("=?") != std::string::npos) return false;
    std::vector<std::string> runs = SplitAt(text, ' ');
    // A run of more than 68 characters without a space could not be folded within the width, so it
    // forces encoding.
    return std::none_of(runs.begin(), runs.end(), [](const std::string& run) { return run.size() > kUnfoldableRun; });
}

// A file name as a MIME parameter: quoted when it is plain ASCII; otherwise
// UTF-8 in percent form (RFC 2231), continued over folded lines when long.
std::string FileNameParameter(const std::string& attribute, const std::string& fileName, const std::string& lineEnd) {
    if (IsAscii(fileName)) {
        std::string quoted;
        for (char c : fileName) {
            // Backslash and quote are escaped inside the quoted string.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return attribute + "=\"" + quoted + "\"";
    }
    std::string encoded = "utf-8''";
    for (char c : fileName) {
        auto byte = static_cast<unsigned char>(c);
        // Letters, digits and the listed ASCII marks are kept as they are. Every other byte,
        // including all bytes of 0x80 and above, becomes "%XX".
        if (std::isalnum(byte) || (byte < 0x80 && std::strchr("!#$&+-.^_`|~", c)))
            encoded += c;
        else
            encoded += Escaped('%', byte);
    }
    // Up to 60 encoded characters fit in a single name*= parameter. Longer ones become name*0*=,
    // name*1*= and so on, joined by ";" and a folded line.
    if (encoded.size() <= kParameterSegment) return attribute + "*=" + encoded;
    std::string parameter;
    for (size_t index = 0, part = 0; index < encoded.size(); ++part) {
        size_t length = std::min(kParameterSegment, encoded.size() - index);
        // A segment never ends inside a "%XX".
        if (index + length < encoded.size()) {
            // If the 60th character of a segment is '%', the segment shrinks to 59 so the escape
            // starts the next one; if the 59th is '%', it shrinks to 58.
            if (encoded[index + length - 1] == '%')
                length -= 1;
            else if (encoded[index + length - 2] == '%')
                length -= 2;
        }
        if (part > 0) parameter += ";" + lineEnd + " ";
        parameter += attribute + "*" + std::to_string(part) + "*=" + encoded.substr(index, length);
        index += length;
    }
    return parameter;
}

bool EndsWithNoCase(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    // ending must be lower case, because each character of text is lowered before the comparison.
    return std::equal(ending.begin(), ending.end(), text.end() - static_cast<long>(ending.size()),
                      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

const char* WireContentType(const std::string& path) {
    if (EndsWithNoCase(path, ".wav")) return "audio/wav";
    if (EndsWithNoCase(path, ".mp3")) return "audio/mpeg";
    return "application/octet-stream";
}

std::string PartHeader(const std::string& boundary, const char* contentType, const std::string& path,
                       const char* lineEnd) {
    std::string name = OneLine(AttachmentFileName(path));
    std::string end = lineEnd;
    // The part starts with a line end, so its delimiter begins a fresh line even when the previous
    // text ended without one. The name is given both as name and as filename.
    return end + "--" + boundary + end + "Content-Type: " + contentType + "; " + FileNameParameter("name", name, end) +
           end + "Content-Transfer-Encoding: base64" + end + "Content-Disposition: attachment; " +
           FileNameParameter("filename", name, end) + end + end;
}

double AttachmentProgressBase(size_t index, size_t count) {
    // Attachments share the range 0.3 to 0.9: with three, the second starts at 0.5 and spans 0.2.
    return 0.3 + 0.6 * static_cast<double>(index) / static_cast<double>(count);
}
double AttachmentProgressSpan(size_t count) { return 0.6 / static_cast<double>(count); }

// Sends one wire line of the body, a leading dot doubled.
OperationResult SendBodyLine(MailSink& sink, std::string_view text, bool withLineEnd) {
    std::string line;
    // A line starting with "." gets a second one, so the server cannot take a lone "." line for
    // the end of the data.
    if (!text.empty() && text.front() == '.') line += '.';
    line.append(text);
    if (withLineEnd) line += "\r\n";
    // An empty final segment without a line end sends nothing.
    if (line.empty()) return OperationResult::Done;
    return sink.Write(line, CurrentSmtpEnvironment().limits.bodyLine);
}

// Where a line longer than the limit is cut: after the last space among its
// first bytes, unless that space is the very first byte or there is none.
size_t WrapPoint(std::string_view segment) {
    size_t space = segment.substr(0, kBodyLineLimit).rfind(' ');
    // The space stays on the first line: a space at byte 650 gives a cut at 651. With no space, or
    // one only at byte 0, the cut falls at exactly 700 bytes.
    return space == std::string_view::npos || space == 0 ? kBodyLineLimit : space + 1;
}

using FileCloser = decltype(&std::fclose);

std::unique_ptr<FILE, FileCloser> OpenForReading(const std::string& path, long long* size) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    struct stat status {};
    // Only a regular file is accepted, so a directory or device counts as unreadable; *size is set
    // only on success.
    if (file && fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
        *size = status.st_size;
        return file;
    }
    return {nullptr, &std::fclose};
}

}  // namespace

FileDescriptorSink::FileDescriptorSink(ProgressReporter& process, int fd) : process_(process), fd_(fd) {
    int flags = fcntl(fd_, F_GETFL, 0);
    // Non-blocking writes let a full pipe be waited on under the deadline instead of blocking. If
    // the flags cannot be read, the mode is left as it is.
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

OperationResult FileDescriptorSink::Write(const char* bytes, size_t length, int timeLimitMs) {
    // A failure is sticky: every later write fails at once, which lets WriteMailToPipe ignore
    // results and check Failed at the end.
    if (failed_) return OperationResult::Failed;
    Deadline deadline(timeLimitMs);
    size_t position = 0;
    SigpipeGuard guard;
    while (position < length) {
        ssize_t written = write(fd_, bytes + position, length - position);
        if (written > 0) {
            position += static_cast<size_t>(written);
            continue;
        }
        // Zero bytes written, or an error other than EAGAIN, EWOULDBLOCK or EINTR, fails the sink.
        // A write that would block waits for writability in steps no longer than the poll step,
        // until the deadline runs out.
        bool wouldBlock = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        bool writable = false;
        if (!wouldBlock || deadline.Expired() || !WaitForSocket(fd_, true, deadline.NextStepMs(), &writable)) {
            failed_ = true;
            return OperationResult::Failed;
        }
        // Cancel is checked after each wait and does not mark the sink as failed.
        if (process_.IsCancelled()) return OperationResult::Cancelled;
    }
    return OperationResult::Done;
}

OperationResult ConnectionSink::Write(const char* bytes, size_t length, int timeLimitMs) {
    return SendAll(process_, connection_, bytes, length, timeLimitMs);
}

std::string AttachmentFileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() <= kFileNameLimit) return name;
    size_t cut = kFileNameLimit;  // never inside a UTF-8 character
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

std::string ChooseBoundary(const std::string& body) {
    std::string boundary;
    // The first stem plus number not found in the body is used; if all 100 occur, the last one
    // tried is returned.
    for (int counter = 0; counter <= 99; ++counter) {
        boundary = kBoundaryStem + std::to_string(counter);
        if (body.find(boundary) == std::string::npos) break;
    }
    return boundary;
}

std::string EncodeHeaderWord(const std::string& subject) {
    if (NeedsNoEncoding(subject)) return subject;
    const std::string opening = "=?utf-8?q?", closing = "?=";
    std::string words, word;
    auto closeWord = [&] {
        words += (words.empty() ? "" : " ") + opening + word + closing;
        word.clear();
    };
    for (size_t index = 0; index < subject.size();) {
        // A word holds whole UTF-8 characters only.
        size_t characterEnd = CharacterEnd(subject, index);
        std::string piece;
        for (; index < characterEnd; ++index) {
            auto b = static_cast<unsigned char>(subject[index]);
            // Printable ASCII other than "?", "_" and "=" is copied. Space, control bytes and
            // bytes of 0x80 and above become "=XX", so a space is "=20".
            bool copied = b > 0x20 && b < 0x80 && b != '?' && b != '_' && b != '=';
            if (copied)
                piece += static_cast<char>(b);
            else
                piece += Escaped('=', b);
        }
        // A new word starts when the next character would take the word past 66 characters,
        // counting "=?utf-8?q?" and "?="; "é" adds "=C3=A9", six characters.
        if (!word.empty() && opening.size() + word.size() + piece.size() + closing.size() > kEncodedWordLimit)
            closeWord();
        word += piece;
    }
    closeWord();
    return words;
}

std::string FormatDateHeader(std::time_t moment) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&moment, &local);
    // tm_gmtoff is seconds east of UTC, so an offset of 3600 prints "+0100" and one of -19800
    // prints "-0530".
    long west = -local.tm_gmtoff;
    char sign = west <= 0 ? '+' : '-';
    long offset = west <= 0 ? -west : west;
    char text[64];
    // The modulo keeps the table indices inside the arrays.
    std::snprintf(text, sizeof text, "%s, %.2d %s 20%.2d %.2d:%.2d:%.2d %c%.2ld%.2ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year % 100, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, offset / 3600, (offset / 60) % 60);
    return text;
}

OperationResult WriteBodyText(ProgressReporter&, MailSink& sink, const std::string& body) {
    size_t position = 0;
    while (position < body.size()) {
        size_t lineFeed = body.find('\n', position);
        bool hasLineEnd = lineFeed != std::string::npos;
        size_t end = hasLineEnd ? lineFeed : body.size();
        // A CR before the LF is dropped, so LF and CR LF bodies both go out with CR LF. For
        // example, "a\r\nb" sends "a\r\n" and then "b" with no line end.
        if (hasLineEnd && end > position && body[end - 1] == '\r') --end;
        std::string_view segment(body.data() + position, end - position);
        while (segment.size() > kBodyLineLimit) {
            size_t cut = WrapPoint(segment);
            if (auto result = SendBodyLine(sink, segment.substr(0, cut), true); result != OperationResult::Done)
                return result;
            segment.remove_prefix(cut);
        }
        if (auto result = SendBodyLine(sink, segment, hasLineEnd); result != OperationResult::Done) return result;
        position = hasLineEnd ? lineFeed + 1 : body.size();
    }
    return OperationResult::Done;
}

OperationResult WriteBase64File(ProgressReporter& process, MailSink& sink, const std::string& path, double progressBase,
                                double progressSpan) {
    long long size = 0;
    auto file = OpenForReading(path, &size);
    // An unreadable file is reported but returns Done. The part header is already written, so the
    // message goes on with an empty part.
    if (!file) {
        process.ShowError("The file \"" + path + "\" could not be read; it is sent as an empty attachment.");
        return OperationResult::Done;
    }
    unsigned char chunk[kBase64ChunkBytes];
    long long done = 0;
    while (size_t count = std::fread(chunk, 1, sizeof chunk, file.get())) {
        // Each chunk of up to 57 bytes becomes one base64 line of up to 76 characters plus CR LF.
        std::string line = EncodeBase64(std::string_view(reinterpret_cast<char*>(chunk), count)) + "\r\n";
        if (auto result = sink.Write(line, CommandLimit()); result != OperationResult::Done) return result;
        done += static_cast<long long>(count);
        if (process.IsCancelled()) return OperationResult::Cancelled;
        // Progress is set only for a non-empty file, and it is capped at the end of this
        // attachment's span.
        if (size > 0) process.SetProgress(progressBase + progressSpan * std::min(1.0, double(done) / double(size)));
    }
    if (std::ferror(file.get()))
        process.ShowError("The file \"" + path + "\" could not be read completely; the attachment is cut short.");
    return OperationResult::Done;
}

OperationResult WriteMailToPipe(ProgressReporter& process, const EmailMessage& message, int fd) {
    FileDescriptorSink sink(process, fd);
    const int limit = CommandLimit();
    const bool multipart = !message.attachments.empty();
    // The boundary is chosen only when there are attachments, since only then is it needed.
    const std::string boundary = multipart ? ChooseBoundary(message.body) : "";
    // Without a sender the mail tool writes the user's own From line.
    std::string head = "Mime-Version: 1.0\n";
    if (!message.sender.empty()) head += FromHeader(message.sender, "\n");
    head += ToHeader(message.recipients, "\n") + SubjectHeader(message.subject, "\n");
    if (multipart) head += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n";
    // Headers and body use plain LF on this path, and no Date header or dot-doubling is added.
    head += "Content-Type: text/plain; charset=\"utf-8\"\n\n";
    // A failed write is remembered by the sink and answered at the end; only a
    // cancel during an attachment ends the message early.
    static_cast<void>(sink.Write(head, limit));
    // The body goes out unchanged, without line wrapping.
    static_cast<void>(sink.Write(message.body, CurrentSmtpEnvironment().limits.bodyLine));
    const size_t count = message.attachments.size();
    for (size_t index = 0; index < count; ++index) {
        const std::string& path = message.attachments[index];
        // Parts on this path are always labelled application/octet-stream.
        static_cast<void>(sink.Write(PartHeader(boundary, "application/octet-stream", path, "\n"), limit));
        auto result =
            WriteBase64File(process, sink, path, AttachmentProgressBase(index, count), AttachmentProgressSpan(count));
        if (result == OperationResult::Cancelled) return result;
    }
    if (multipart) static_cast<void>(sink.Write("\n--" + boundary + "--\n", limit));
    // Reports a failure from any of the ignored writes above.
    return sink.Failed() ? OperationResult::Failed : OperationResult::Done;
}

OperationResult WriteMimeMessage(ProgressReporter& process, const EmailMessage& message, SmtpConnection& connection,
                                 const std::string& fromAddress) {
    ConnectionSink sink(process, connection);
    const int limit = CommandLimit();
    // Each step below returns at the first result other than Done.
    process.SetProgress(0.2);
    process.SetStatusText("Sending Message Text", 1);
    std::string header = "MIME-Version: 1.0\r\n" + FromHeader(fromAddress, "\r\n") +
                         ToHeader(message.recipients, "\r\n") + SubjectHeader(message.subject, "\r\n") +
                         "Date: " + FormatDateHeader(Clock::Now()) + "\r\nX-Mailer: " + kMailer + "\r\n";
    if (auto result = sink.Write(header, limit); result != OperationResult::Done) return result;
    const size_t count = message.attachments.size();
    const std::string boundary = count ? ChooseBoundary(message.body) : "";
    if (count) {
        std::string multipartHeader =
            "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
        if (auto result = sink.Write(multipartHeader, limit); result != OperationResult::Done) return result;
    }
    if (auto result = sink.Write(kTextPartHeaderWire, limit); result != OperationResult::Done) return result;
    if (auto result = WriteBodyText(process, sink, message.body); result != OperationResult::Done) return result;
    // Without attachments the message ends after the body, with no multipart delimiter.
    if (!count) return OperationResult::Done;
    process.SetProgress(0.3);
    process.SetStatusText("Sending Message Attachment(s)", 1);
    for (size_t index = 0; index < count; ++index) {
        const std::string& path = message.attachments[index];
        if (auto result = sink.Write(PartHeader(boundary, WireContentType(path), path, "\r\n"), limit);
            result != OperationResult::Done)
            return result;
        auto result =
            WriteBase64File(process, sink, path, AttachmentProgressBase(index, count), AttachmentProgressSpan(count));
        if (result != OperationResult::Done) return result;
    }
    // The closing delimiter ends the multipart body, and its write result is the method's result.
    return sink.Write("\r\n--" + boundary + "--\r\n", limit);
}
