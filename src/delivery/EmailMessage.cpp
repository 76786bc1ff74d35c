#include "delivery/EmailMessage.h"

#include "delivery/Deadline.h"
#include "delivery/SigpipeGuard.h"
#include "delivery/SmtpConnection.h"
#include "delivery/SmtpEnvironment.h"
#include "store/Base64.h"
#include "store/LClock.h"
#include "store/LProcessInterface.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

constexpr size_t kHeaderTextLimit = 259;
constexpr size_t kHeaderBlockLimit = 2047;
constexpr size_t kBodyLineLimit = 700;
constexpr size_t kBase64ChunkBytes = 57;
constexpr const char* kBoundaryStem = "gc0p4Jq0M2Yt08jU534c";
constexpr const char* kMailer = "Stintwise www.orvanesoft.com/software";
constexpr const char* kTextPartHeaderWire = "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n";

int CommandLimit() { return CurrentSmtpEnvironment().limits.command; }

// A header value on one line: CR and LF would start a header of their own.
std::string OneLine(const std::string& text) {
    std::string line = text;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

std::string WireHeaderValue(const std::string& text) { return OneLine(text).substr(0, kHeaderTextLimit); }

// A file name inside a quoted header parameter.
std::string QuotedFileName(const std::string& path) {
    std::string quoted;
    for (char c : OneLine(AttachmentFileName(path))) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted;
}

bool EndsWithNoCase(const std::string& text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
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
    std::string name = QuotedFileName(path);
    std::string end = lineEnd;
    return end + "--" + boundary + end + "Content-Type: " + contentType + "; name=\"" + name + "\"" + end +
           "Content-Transfer-Encoding: base64" + end + "Content-Disposition: attachment; filename=\"" + name +
           "\"" + end + end;
}

double AttachmentProgressBase(size_t index, size_t count) { return 0.3 + 0.6 * index / count; }
double AttachmentProgressSpan(size_t count) { return 0.6 / count; }

// Sends one wire line of the body, a leading dot doubled.
int SendBodyLine(MailSink& sink, std::string_view text, bool withLineEnd) {
    std::string line;
    if (!text.empty() && text.front() == '.') line += '.';
    line.append(text);
    if (withLineEnd) line += "\r\n";
    if (line.empty()) return 0;
    return sink.Write(line, CurrentSmtpEnvironment().limits.bodyLine);
}

// Where a line longer than the limit is cut: after the last space among its
// first bytes, unless that space is the very first byte or there is none.
size_t WrapPoint(std::string_view segment) {
    size_t space = segment.substr(0, kBodyLineLimit).rfind(' ');
    return space == std::string_view::npos || space == 0 ? kBodyLineLimit : space + 1;
}

using FileCloser = decltype(&std::fclose);

std::unique_ptr<FILE, FileCloser> OpenForReading(const std::string& path, long long* size) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    struct stat status {};
    if (file && fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode)) {
        *size = status.st_size;
        return file;
    }
    return {nullptr, &std::fclose};
}

}  // namespace

FileDescriptorSink::FileDescriptorSink(LProcessInterface& process, int fd) : process_(process), fd_(fd) {
    int flags = fcntl(fd_, F_GETFL, 0);
    if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

int FileDescriptorSink::Write(const char* bytes, size_t length, int timeLimitMs) {
    if (failed_) return 2;
    Deadline deadline(timeLimitMs);
    size_t position = 0;
    SigpipeGuard guard;
    while (position < length) {
        ssize_t written = write(fd_, bytes + position, length - position);
        if (written > 0) {
            position += static_cast<size_t>(written);
            continue;
        }
        bool wouldBlock = written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        bool writable = false;
        if (!wouldBlock || deadline.Expired() || !WaitForSocket(fd_, true, deadline.NextStepMs(), &writable)) {
            failed_ = true;
            return 2;
        }
        if (process_.IsCancelled()) return 1;
    }
    return 0;
}

int ConnectionSink::Write(const char* bytes, size_t length, int timeLimitMs) {
    return SendAll(process_, connection_, bytes, length, timeLimitMs);
}

std::string AttachmentFileName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, kHeaderTextLimit);
}

std::string ChooseBoundary(const std::string& body) {
    std::string boundary;
    for (int counter = 0; counter <= 99; ++counter) {
        boundary = kBoundaryStem + std::to_string(counter);
        if (body.find(boundary) == std::string::npos) break;
    }
    return boundary;
}

std::string EncodeHeaderWord(const std::string& subject) {
    bool plain = std::none_of(subject.begin(), subject.end(), [](char c) { return static_cast<unsigned char>(c) & 0x80; });
    if (plain) return subject.substr(0, kHeaderTextLimit);
    static const char kHex[] = "0123456789ABCDEF";
    const std::string closing = "?=";
    std::string word = "=?utf-8?q?";
    for (size_t index = 0; index < subject.size(); ++index) {
        auto byte = static_cast<unsigned char>(subject[index]);
        // Stop before a character that would not fit with the closing "?=";
        // a UTF-8 character is kept whole.
        size_t characterEnd = index + 1;
        if (byte >= 0xC0)
            while (characterEnd < subject.size() && (static_cast<unsigned char>(subject[characterEnd]) & 0xC0) == 0x80)
                ++characterEnd;
        std::string piece;
        for (size_t at = index; at < characterEnd; ++at) {
            auto b = static_cast<unsigned char>(subject[at]);
            bool copied = b > 0x20 && b < 0x80 && b != '?' && b != '_' && b != '=';
            if (copied)
                piece += static_cast<char>(b);
            else
                piece += {'=', kHex[b >> 4], kHex[b & 15]};
        }
        if (word.size() + piece.size() + closing.size() > kHeaderTextLimit) break;
        word += piece;
        index = characterEnd - 1;
    }
    return word + closing;
}

std::string FormatDateHeader(std::time_t moment) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&moment, &local);
    long west = -local.tm_gmtoff;
    char sign = west <= 0 ? '+' : '-';
    long offset = west <= 0 ? -west : west;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %.2d %s 20%.2d %.2d:%.2d:%.2d %c%.2ld%.2ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year % 100, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, offset / 3600, (offset / 60) % 60);
    return text;
}

int WriteBodyText(LProcessInterface&, MailSink& sink, const std::string& body) {
    size_t position = 0;
    while (position < body.size()) {
        size_t lineFeed = body.find('\n', position);
        bool hasLineEnd = lineFeed != std::string::npos;
        size_t end = hasLineEnd ? lineFeed : body.size();
        if (hasLineEnd && end > position && body[end - 1] == '\r') --end;
        std::string_view segment(body.data() + position, end - position);
        while (segment.size() > kBodyLineLimit) {
            size_t cut = WrapPoint(segment);
            if (int result = SendBodyLine(sink, segment.substr(0, cut), true)) return result;
            segment.remove_prefix(cut);
        }
        if (int result = SendBodyLine(sink, segment, hasLineEnd)) return result;
        position = hasLineEnd ? lineFeed + 1 : body.size();
    }
    return 0;
}

int WriteBase64File(LProcessInterface& process, MailSink& sink, const std::string& path, double progressBase,
                    double progressSpan) {
    long long size = 0;
    auto file = OpenForReading(path, &size);
    if (!file) {
        process.ShowError("The file \"" + path + "\" could not be read; it is sent as an empty attachment.");
        return 0;
    }
    unsigned char chunk[kBase64ChunkBytes];
    long long done = 0;
    while (size_t count = std::fread(chunk, 1, sizeof chunk, file.get())) {
        std::string line = EncodeBase64(std::string_view(reinterpret_cast<char*>(chunk), count)) + "\r\n";
        if (int result = sink.Write(line, CommandLimit())) return result;
        done += static_cast<long long>(count);
        if (process.IsCancelled()) return 1;
        if (size > 0) process.SetProgress(progressBase + progressSpan * std::min(1.0, double(done) / double(size)));
    }
    if (std::ferror(file.get()))
        process.ShowError("The file \"" + path + "\" could not be read completely; the attachment is cut short.");
    return 0;
}

int WriteMailToPipe(LProcessInterface& process, const EmailMessage& message, int fd) {
    FileDescriptorSink sink(process, fd);
    const int limit = CommandLimit();
    const bool multipart = !message.attachments.empty();
    const std::string boundary = multipart ? ChooseBoundary(message.body) : "";
    std::string head = "Mime-Version: 1.0\nFrom: " + OneLine(message.sender) + "\nTo: " + OneLine(message.recipients) +
                       "\nSubject: " + OneLine(message.subject) + "\n";
    if (multipart) head += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n";
    head += "Content-Type: text/plain; charset=\"utf-8\"\n\n";
    sink.Write(head, limit);
    sink.Write(message.body, CurrentSmtpEnvironment().limits.bodyLine);
    const size_t count = message.attachments.size();
    for (size_t index = 0; index < count; ++index) {
        const std::string& path = message.attachments[index];
        sink.Write(PartHeader(boundary, "application/octet-stream", path, "\n"), limit);
        int result = WriteBase64File(process, sink, path, AttachmentProgressBase(index, count),
                                     AttachmentProgressSpan(count));
        if (result == 1) return 1;
    }
    if (multipart) sink.Write("\n--" + boundary + "--\n", limit);
    return sink.Failed() ? 2 : 0;
}

int WriteMimeMessage(LProcessInterface& process, const EmailMessage& message, SmtpConnection& connection,
                     const std::string& fromAddress) {
    ConnectionSink sink(process, connection);
    const int limit = CommandLimit();
    process.SetProgress(0.2);
    process.SetStatusText("Sending Message Text", 1);
    std::string header = "MIME-Version: 1.0\r\nFrom: " + WireHeaderValue(fromAddress) + "\r\nTo: " +
                         WireHeaderValue(message.recipients) + "\r\nSubject: " +
                         EncodeHeaderWord(WireHeaderValue(message.subject)) + "\r\nDate: " +
                         FormatDateHeader(LClock::Now()) + "\r\nX-Mailer: " + kMailer + "\r\n";
    if (int result = sink.Write(header.substr(0, kHeaderBlockLimit), limit)) return result;
    const size_t count = message.attachments.size();
    const std::string boundary = count ? ChooseBoundary(message.body) : "";
    if (count) {
        std::string multipartHeader = "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
        if (int result = sink.Write(multipartHeader, limit)) return result;
    }
    if (int result = sink.Write(kTextPartHeaderWire, limit)) return result;
    if (int result = WriteBodyText(process, sink, message.body)) return result;
    if (!count) return 0;
    process.SetProgress(0.3);
    process.SetStatusText("Sending Message Attachment(s)", 1);
    for (size_t index = 0; index < count; ++index) {
        const std::string& path = message.attachments[index];
        if (int result = sink.Write(PartHeader(boundary, WireContentType(path), path, "\r\n"), limit)) return result;
        int result = WriteBase64File(process, sink, path, AttachmentProgressBase(index, count),
                                     AttachmentProgressSpan(count));
        if (result) return result;
    }
    return sink.Write("\r\n--" + boundary + "--\r\n", limit);
}
