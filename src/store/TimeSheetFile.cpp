#include "store/TimeSheetFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/FileLock.h"

namespace {
constexpr int kDayFileLockBudgetMs = 5000;

std::string CutText(std::string_view text) { return std::string(text.substr(0, kMaxEntryTextBytes)); }

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

int32_t ParseDuration(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

void AppendQuoted(std::string& line, std::string_view text) {
    line += '"';
    for (char c : text.substr(0, kMaxEntryTextBytes)) {
        if (c == '"')
            line += "\"\"";
        else
            line += IsBlank(c) ? ' ' : c;
    }
    line += '"';
}

// The first `c` at or after `from`; npos when there is none. Fields are a
// few bytes long, where a plain loop beats a library call.
std::size_t FindByte(std::string_view line, char c, std::size_t from) {
    for (std::size_t i = from; i < line.size(); ++i)
        if (line[i] == c) return i;
    return std::string_view::npos;
}

// Reads one field starting at `at` into value (cut to the text limit) and
// moves `at` past the comma that ends it. Reuses value's storage: readers
// parse tens of thousands of lines per report.
void NextField(std::string_view line, std::size_t& at, std::string& value) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    value.clear();
    if (at < line.size() && line[at] == '"') {
        ++at;
        for (;;) {
            std::size_t quote = FindByte(line, '"', at);
            value.append(line.substr(at, quote == std::string_view::npos ? std::string_view::npos : quote - at));
            if (quote == std::string_view::npos) {
                at = line.size();
                break;
            }
            at = quote + 1;
            if (at < line.size() && line[at] == '"') {
                value += '"';
                ++at;
                continue;
            }
            break;
        }
        std::size_t comma = FindByte(line, ',', at);
        at = comma == std::string_view::npos ? line.size() : comma + 1;
    } else {
        std::size_t comma = FindByte(line, ',', at);
        std::size_t end = comma == std::string_view::npos ? line.size() : comma;
        while (end > at && IsBlank(line[end - 1])) --end;
        value.assign(line.substr(at, end - at));
        at = comma == std::string_view::npos ? line.size() : comma + 1;
    }
    if (value.size() > kMaxEntryTextBytes) value.resize(kMaxEntryTextBytes);
}

std::string ParentFolder(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Opens (creating) the day file to change it, with its exclusive lock (after
// the budget without it). A rewrite renames a new file over the day file; a
// process that waited for the lock of the old one opens the path again instead
// of writing to a file that is gone.
int OpenDayFileToChange(const std::string& path, bool create = true) {
    return OpenAndLockCurrent(path, O_RDWR | (create ? O_CREAT : 0), kPrivateFileMode, LockKind::Exclusive,
                              kDayFileLockBudgetMs);
}

bool EntryMatchesLine(const TimeSheetEntry& stored, const TimeSheetEntry& line) {
    return line.date == stored.date && line.user == stored.user && line.task == stored.task &&
           line.start == stored.start && line.duration == stored.duration && line.notes == stored.notes;
}

// Appends a byte range of the source to out.
bool CopyRange(int source, uint64_t begin, uint64_t end, std::string& out) {
    char block[32768];
    while (begin < end) {
        std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(end - begin, sizeof block));
        ssize_t n = pread(source, block, want, static_cast<off_t>(begin));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out.append(block, static_cast<std::size_t>(n));
        begin += static_cast<uint64_t>(n);
    }
    return true;
}

// The day file's lines except the first one equal to `stored` (when given),
// each ended by LF and copied whole (also beyond the reader's line limit).
// Sets `removed` when a line was left out.
bool ContentWithout(int dayFile, const std::string& cacheFolder, const TimeSheetEntry* stored, std::string& content,
                    bool& removed) {
    TextLineFile lines;
    lines.Attach(dayFile, cacheFolder);
    TextLineFile::Line line;
    removed = false;
    while (lines.NextLine(line)) {
        if (stored && !removed && EntryMatchesLine(*stored, ParseEntryLine(line.text))) {
            removed = true;
            continue;
        }
        if (!CopyRange(lines.Source(), line.sourceBegin, line.sourceEnd, content)) return false;
        content += '\n';
    }
    return true;
}

// A rewritten file must read back as 8-bit text: content whose first line
// happens to begin with the bytes of a UTF-16 or UTF-8 byte-order mark (left
// by another program further down the file) starts with an empty line, which
// readers skip, rather than be taken for UTF-16 or lose three bytes.
void KeepEightBitForm(std::string& content) {
    if (content.starts_with("\xFF\xFE") || content.starts_with("\xEF\xBB\xBF")) content.insert(0, "\n");
}
}  // namespace

std::string TimeSheetUserFolderName(std::string_view user) {
    std::string name;
    for (char c : user) {
        if (static_cast<unsigned char>(c) < 32 || std::strchr("\"*/:<>?\\|", c)) continue;
        name += c;
    }
    return CutText(name);
}

std::string DayFilePath(const TimeSheetFolders& folders, std::string_view user, std::string_view date) {
    std::string name = TimeSheetUserFolderName(user);
    if (name.empty() || date.empty()) return {};
    return JoinPath(JoinPath(folders.root, name), std::string(date) + ".csv");
}

std::string FormatEntryLine(const TimeSheetEntry& entry) {
    std::string line;
    for (const std::string* text : {&entry.date, &entry.user, &entry.task, &entry.start}) {
        AppendQuoted(line, *text);
        line += ',';
    }
    line += std::to_string(entry.duration);
    line += ',';
    AppendQuoted(line, entry.notes);
    line += "\r\n";
    return line;
}

void ParseEntryLine(std::string_view line, TimeSheetEntry& entry) {
    line = line.substr(0, TextLineFile::kMaxLineBytes);
    std::size_t at = 0;
    NextField(line, at, entry.date);
    NextField(line, at, entry.user);
    NextField(line, at, entry.task);
    NextField(line, at, entry.start);
    std::string duration;
    NextField(line, at, duration);
    entry.duration = ParseDuration(duration);
    NextField(line, at, entry.notes);
}

TimeSheetEntry ParseEntryLine(std::string_view line) {
    TimeSheetEntry entry;
    ParseEntryLine(line, entry);
    return entry;
}

TimeSheetEntry EntryAsStored(const TimeSheetEntry& entry) {
    std::string line = FormatEntryLine(entry);
    line.resize(line.size() - 2);
    return ParseEntryLine(line);
}

bool AppendEntry(const TimeSheetFolders& folders, const TimeSheetEntry& entry) {
    DayFileChange change;
    return change.Open(folders, entry.user, entry.date) && change.Append(entry);
}

bool DeleteEntry(const TimeSheetFolders& folders, const TimeSheetEntry& entry) {
    DayFileChange change;
    bool removed = false;
    return change.Open(folders, entry.user, entry.date) && change.Rewrite(&entry, nullptr, removed) && removed;
}

DayFileChange::~DayFileChange() {
    if (fd_ >= 0) close(fd_);
}

bool DayFileChange::Open(const TimeSheetFolders& folders, std::string_view user, std::string_view date,
                         bool createWhenMissing) {
    path_ = DayFilePath(folders, user, date);
    if (path_.empty()) return false;
    cache_ = folders.cache;
    user_ = user;
    date_ = date;
    if (createWhenMissing) MakeFolders(ParentFolder(path_), kPrivateFolderMode);
    existed_ = access(path_.c_str(), F_OK) == 0;
    fd_ = OpenDayFileToChange(path_, createWhenMissing);
    return fd_ >= 0;
}

std::vector<TimeSheetEntry> DayFileChange::Entries() {
    std::vector<TimeSheetEntry> entries;
    TextLineFile lines;
    lines.Attach(fd_, cache_);
    for (TextLineFile::Line line; lines.NextLine(line);) entries.push_back(ParseEntryLine(line.text));
    return entries;
}

bool DayFileChange::IsUtf16() const {
    unsigned char mark[2] = {0, 0};
    return pread(fd_, mark, 2, 0) == 2 && mark[0] == 0xFF && mark[1] == 0xFE;
}

bool DayFileChange::Append(const TimeSheetEntry& entry) {
    if (fd_ < 0 || written_) return false;
    // A file another program saved as UTF-16 takes no 8-bit line: it is
    // turned into the program's own form with the entry at its end.
    if (IsUtf16()) {
        bool removed = false;
        return Rewrite(nullptr, &entry, removed);
    }
    written_ = true;
    std::string line = FormatEntryLine(entry);
    // A last line that another program left without a line end would
    // otherwise run into the new one.
    off_t size = lseek(fd_, 0, SEEK_END);
    char last = '\n';
    if (size > 0 && pread(fd_, &last, 1, size - 1) == 1 && last != '\n' && last != '\r') line.insert(0, "\r\n");
    bool ok = WriteAll(fd_, line) && fsync(fd_) == 0;
    if (!existed_) SyncFolderOf(path_);
    return ok;
}

bool DayFileChange::Rewrite(const TimeSheetEntry* removed, const TimeSheetEntry* added, bool& removedFound) {
    removedFound = false;
    if (fd_ < 0 || written_) return false;
    written_ = true;
    // The new content is renamed over the day file while the lock is held, so
    // a kill at any moment leaves either the old or the new file.
    std::string content;
    const TimeSheetEntry stored = removed ? EntryAsStored(*removed) : TimeSheetEntry{};
    if (!ContentWithout(fd_, cache_, removed ? &stored : nullptr, content, removedFound)) return false;
    if (added) content += FormatEntryLine(*added);
    KeepEightBitForm(content);
    return ReplaceFileAtomically(path_, content, kPrivateFileMode);
}

namespace {
constexpr char kMoveNotePrefix[] = ".entry-move-";

int CountEqual(const std::vector<TimeSheetEntry>& entries, const TimeSheetEntry& entry) {
    const TimeSheetEntry stored = EntryAsStored(entry);
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [&](const TimeSheetEntry& line) { return EntryMatchesLine(stored, line); }));
}

// What a move note holds: both entries, and how many lines equal to each
// their files held before the move, which tells afterwards which step is done.
struct MoveNote {
    TimeSheetEntry old;
    TimeSheetEntry moved;
    int oldCount = 0;
    int movedCount = 0;
};

std::string MoveNoteText(const MoveNote& note) {
    return FormatEntryLine(note.old) + FormatEntryLine(note.moved) + std::to_string(note.oldCount) + " " +
           std::to_string(note.movedCount) + "\n";
}

bool ReadMoveNote(const std::string& path, MoveNote& note) {
    std::string text;
    if (!ReadWholeFile(path, text, 1 << 16)) return false;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.size() != 3) return false;
    note.old = ParseEntryLine(lines[0]);
    note.moved = ParseEntryLine(lines[1]);
    return std::sscanf(lines[2].c_str(), "%d %d", &note.oldCount, &note.movedCount) == 2;
}

// The step of a move that the counts show as not done yet is done now.
bool CompleteMove(DayFileChange& from, DayFileChange& to, const MoveNote& note) {
    bool removed = false;
    if (CountEqual(to.Entries(), note.moved) == note.movedCount && !to.Rewrite(nullptr, &note.moved, removed))
        return false;
    return CountEqual(from.Entries(), note.old) != note.oldCount || from.Rewrite(&note.old, nullptr, removed);
}

// Opens the two day files of a move, the earlier date first, as every mover
// does, so that two movers never wait for each other.
bool OpenInDateOrder(const TimeSheetFolders& folders, const MoveNote& note, DayFileChange& from, DayFileChange& to) {
    if (note.old.date < note.moved.date)
        return from.Open(folders, note.old.user, note.old.date) && to.Open(folders, note.moved.user, note.moved.date);
    return to.Open(folders, note.moved.user, note.moved.date) && from.Open(folders, note.old.user, note.old.date);
}
}  // namespace

bool MoveEntry(DayFileChange& from, DayFileChange& to, const TimeSheetEntry& old, const TimeSheetEntry& moved) {
    static int moves = 0;
    const MoveNote note{old, moved, CountEqual(from.Entries(), old), CountEqual(to.Entries(), moved)};
    const std::string notePath =
        JoinPath(ParentFolder(from.Path()), kMoveNotePrefix + std::to_string(getpid()) + "-" +
                                                std::to_string(std::time(nullptr)) + "-" + std::to_string(++moves));
    if (!ReplaceFileAtomically(notePath, MoveNoteText(note), kPrivateFileMode)) return false;
    bool removed = false;
    if (!to.Rewrite(nullptr, &moved, removed)) {
        unlink(notePath.c_str());  // nothing was changed
        return false;
    }
    // When the old file cannot be written, the note stays and the next start removes the old entry.
    if (!from.Rewrite(&old, nullptr, removed)) return false;
    unlink(notePath.c_str());
    SyncFolderOf(notePath);
    return true;
}

int FinishInterruptedMoves(const TimeSheetFolders& folders, std::string_view user) {
    const std::string name = TimeSheetUserFolderName(user);
    if (name.empty()) return 0;
    const std::string folder = JoinPath(folders.root, name);
    std::vector<std::string> notes;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* item = readdir(dir))
            if (std::string_view(item->d_name).starts_with(kMoveNotePrefix))
                notes.push_back(JoinPath(folder, item->d_name));
        closedir(dir);
    }
    int completed = 0;
    for (const std::string& notePath : notes) {
        MoveNote note;
        if (!ReadMoveNote(notePath, note)) continue;
        DayFileChange from, to;
        if (!OpenInDateOrder(folders, note, from, to)) continue;
        // A mover still at work holds both locks and removes its note before it lets them go.
        if (access(notePath.c_str(), F_OK) != 0) continue;
        if (!CompleteMove(from, to, note)) continue;
        unlink(notePath.c_str());
        SyncFolderOf(notePath);
        ++completed;
    }
    return completed;
}

DayFileReader::~DayFileReader() {
    Close();
    if (folderFd_ >= 0) close(folderFd_);
}

void DayFileReader::Close() {
    lines_.Detach();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void DayFileReader::ReadDay(const TimeSheetFolders& folders, std::string_view user, std::string_view date) {
    Close();
    std::string path = DayFilePath(folders, user, date);
    if (path.empty()) return;
    fd_ = OpenInUserFolder(path);
    if (fd_ >= 0) lines_.Attach(fd_, folders.cache);
}

// Reports read day after day of one user: the user's folder stays open and
// each day file is opened relative to it, which spares the walk down the path.
int DayFileReader::OpenInUserFolder(const std::string& path) {
    const std::string folder = ParentFolder(path);
    if (folder != folderPath_) {
        if (folderFd_ >= 0) close(folderFd_);
        folderPath_ = folder;
        folderFd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    uint64_t size = 0;
    if (folderFd_ < 0) return OpenForReading(AT_FDCWD, path, kDayFileLockBudgetMs, size);
    return OpenForReading(folderFd_, path.substr(folder.size() + 1), kDayFileLockBudgetMs, size);
}

bool DayFileReader::NextEntry(TimeSheetEntry& entry) {
    if (fd_ < 0) return false;
    if (!lines_.NextLine(line_)) {
        Close();
        return false;
    }
    ParseEntryLine(line_.text, entry);
    return true;
}

std::vector<TimeSheetEntry> ReadDayEntries(const TimeSheetFolders& folders, std::string_view user,
                                           std::string_view date) {
    std::vector<TimeSheetEntry> entries;
    DayFileReader reader;
    reader.ReadDay(folders, user, date);
    TimeSheetEntry entry;
    while (reader.NextEntry(entry)) entries.push_back(entry);
    return entries;
}

namespace {
// The user's folder, or a name no folder has when the user gives none.
std::string UserFolder(const TimeSheetFolders& folders, std::string_view user) {
    std::string name = TimeSheetUserFolderName(user);
    return name.empty() ? std::string() : JoinPath(folders.root, name);
}
}  // namespace

TimeSheetWalk::TimeSheetWalk(const TimeSheetFolders& folders, std::string_view user)
    : FolderIterator(UserFolder(folders, user), "*.csv") {}

bool TimeSheetWalk::NextDay(std::string& day) {
    std::string name;
    return NextDay(day, name);
}

bool TimeSheetWalk::NextDay(std::string& day, std::string& fileName) {
    if (Folder().empty()) return false;
    if (!Next(fileName)) return false;
    day = fileName.substr(0, fileName.rfind('.'));
    return true;
}
