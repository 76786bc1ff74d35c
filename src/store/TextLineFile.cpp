#include "store/TextLineFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/FileLock.h"
#include "store/Utf8.h"

namespace {
constexpr int kConvertedLockBudgetMs = 500;

// UTF-16 little-endian to UTF-8, a chunk at a time. Surrogate pairs become one
// character, a lone surrogate becomes U+FFFD, and a last odd byte is dropped.
class Utf16Decoder {
public:
    void Feed(const unsigned char* data, std::size_t size, std::string& out) {
        for (std::size_t i = 0; i < size; ++i) {
            if (!haveLowByte_) {
                lowByte_ = data[i];
                haveLowByte_ = true;
                continue;
            }
            haveLowByte_ = false;
            Unit(static_cast<char16_t>(lowByte_ | (data[i] << 8)), out);
        }
    }
    void Finish(std::string& out) {
        if (pendingHigh_) AppendUtf8(out, 0xFFFD);
        pendingHigh_ = 0;
    }

private:
    void Unit(char16_t unit, std::string& out) {
        if (unit >= 0xDC00 && unit <= 0xDFFF && pendingHigh_) {
            AppendUtf8(out, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00));
            pendingHigh_ = 0;
            return;
        }
        Finish(out);
        if (unit >= 0xD800 && unit <= 0xDBFF)
            pendingHigh_ = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            AppendUtf8(out, 0xFFFD);
        else
            AppendUtf8(out, unit);
    }

    unsigned char lowByte_ = 0;
    bool haveLowByte_ = false;
    char16_t pendingHigh_ = 0;
};
}  // namespace

TextLineFile::~TextLineFile() { Detach(); }

void TextLineFile::Detach() {
    if (converted_ >= 0) close(converted_);
    if (!convertedPath_.empty()) unlink(convertedPath_.c_str());
    converted_ = source_ = -1;
    convertedPath_.clear();
}

void TextLineFile::Attach(int fd, const std::string& cacheFolder) {
    Detach();
    source_ = fd;
    offset_ = 0;
    length_ = position_ = 0;
    atEnd_ = false;
    // The byte-order mark is looked for in the first buffer, which the lines then come from.
    if (!Fill()) return;
    const auto* mark = reinterpret_cast<const unsigned char*>(buffer_);
    if (length_ >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        position_ = 3;
    } else if (length_ >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        length_ = 0;
        atEnd_ = false;
        if (!ConvertUtf16(fd, cacheFolder)) source_ = -1;
    }
}

bool TextLineFile::ConvertUtf16(int fd, const std::string& cacheFolder) {
    std::string pattern = cacheFolder + "/0XXXXXX";
    int out = mkstemp(pattern.data());
    if (out < 0) return false;
    convertedPath_ = pattern;
    fchmod(out, kPrivateFileMode);

    Utf16Decoder decoder;
    unsigned char chunk[2048];
    std::string utf8;
    off_t at = 2;
    bool ok = true;
    for (;;) {
        ssize_t n = pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += n;
        utf8.clear();
        decoder.Feed(chunk, static_cast<std::size_t>(n), utf8);
        ok = ok && WriteAll(out, utf8);
    }
    utf8.clear();
    decoder.Finish(utf8);
    ok = ok && WriteAll(out, utf8);
    close(out);
    if (!ok) return false;

    converted_ = open(convertedPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (converted_ < 0) return false;
    LockWithBudget(converted_, LockKind::Shared, kConvertedLockBudgetMs);
    source_ = converted_;
    return true;
}

bool TextLineFile::Fill() {
    offset_ += length_;
    length_ = position_ = 0;
    if (source_ < 0 || atEnd_) return false;
    for (;;) {
        ssize_t n = pread(source_, buffer_, sizeof buffer_, static_cast<off_t>(offset_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        length_ = static_cast<std::size_t>(n);
        // A short read of a regular file is its end (writers append under the
        // exclusive lock, which readers exclude): no read is spent on finding it.
        atEnd_ = length_ < sizeof buffer_;
        return true;
    }
}

// Appends the bytes up to the next line end to line.text (at most
// kMaxLineBytes of them) and reads past the line end. Returns the line end
// read, '\n' or '\r', or 0 when the source ended first; `started` tells
// whether there was anything left to read.
char TextLineFile::ReadUpToLineEnd(Line& line, bool& started) {
    for (;;) {
        if (position_ == length_ && !Fill()) return 0;
        if (!started) {
            line.sourceBegin = offset_ + position_;
            started = true;
        }
        const char* begin = buffer_ + position_;
        std::size_t available = length_ - position_;
        const char* stop = static_cast<const char*>(std::memchr(begin, '\n', available));
        const char* cr = static_cast<const char*>(std::memchr(begin, '\r', stop ? stop - begin : available));
        if (cr) stop = cr;
        std::size_t take = stop ? static_cast<std::size_t>(stop - begin) : available;
        std::size_t room = kMaxLineBytes - line.text.size();
        line.text.append(begin, take < room ? take : room);
        position_ += take;
        line.sourceEnd = offset_ + position_;
        if (stop) {
            ++position_;
            return *stop;
        }
    }
}

// CR LF counts as one line end.
void TextLineFile::SkipLineFeedAfterReturn() {
    if ((position_ < length_ || Fill()) && buffer_[position_] == '\n') ++position_;
}

bool TextLineFile::NextLine(Line& line) {
    for (;;) {
        line.text.clear();
        bool started = false;
        const char lineEnd = ReadUpToLineEnd(line, started);
        if (lineEnd == '\r') SkipLineFeedAfterReturn();
        if (!started) return false;
        if (line.sourceEnd > line.sourceBegin) return true;
        if (lineEnd == 0) return false;
    }
}
