#pragma once

#include <cstdint>
#include <string>

// Buffered line reader for day files. Lines end at CR, LF or CR LF; empty
// lines are skipped; a line is handed out cut to 8,191 bytes, together with
// the byte range the whole line takes in the source, so that a rewrite can copy
// long lines intact. A UTF-8 byte-order mark is skipped; a file that starts
// with FF FE is UTF-16 little-endian and is converted into a temporary UTF-8
// file in the cache folder, which becomes the source and is deleted with the
// reader.
class TextLineFile {
public:
    static constexpr std::size_t kMaxLineBytes = 8191;

    TextLineFile() = default;
    ~TextLineFile();
    TextLineFile(const TextLineFile&) = delete;
    TextLineFile& operator=(const TextLineFile&) = delete;

    // Reads from fd (positioned anywhere; the reader uses its own offsets).
    // The caller keeps owning fd and must keep it open while reading.
    void Attach(int fd, const std::string& cacheFolder);
    // Forgets the source and deletes a converted temporary file.
    void Detach();

    struct Line {
        std::string text;          // at most kMaxLineBytes
        uint64_t sourceBegin = 0;  // byte range of the whole line in Source()
        uint64_t sourceEnd = 0;
    };
    // The next non-empty line; false at the end of the source.
    bool NextLine(Line& line);

    // The descriptor the lines come from: the attached file, or the converted
    // temporary file.
    int Source() const { return source_; }

private:
    bool Fill();
    bool ConvertUtf16(int fd, const std::string& cacheFolder);
    char ReadUpToLineEnd(Line& line, bool& started);
    void SkipLineFeedAfterReturn();

    int source_ = -1;
    int converted_ = -1;
    std::string convertedPath_;
    uint64_t offset_ = 0;  // source offset of buffer_[0]
    char buffer_[8192];
    std::size_t length_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;  // the last read came short: the source has no more
};
