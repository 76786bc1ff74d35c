#include "system/Restore.h"

#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "system/Backup.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string TrimmedFolder(std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string RestoreNotePath(const std::string& dataFolder) { return dataFolder + ".restoring"; }

// The marks a restore writes: into the data it keeps aside (before moving it)
// and into the data folder it makes. Each holds the token of the note, so
// that only folders this restore made or moved are ever removed or moved
// back. The restore's copy never brings such a file in from a backup.
constexpr const char* kKeptMarkName = ".stintwise-restore-kept";
constexpr const char* kMadeMarkName = ".stintwise-restore-made";
constexpr const char* kCommitted = "committed";
constexpr size_t kTokenBytes = 16;

std::string NewToken() {
    unsigned char bytes[kTokenBytes] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0)
            got += static_cast<size_t>(n);
        else if (errno != EINTR)
            break;
    }
    // Without the random source, the time and the process make a token that no stray note holds.
    if (got < sizeof bytes) {
        const auto seed = static_cast<uint64_t>(Clock::Now()) * 1000003u + static_cast<uint64_t>(getpid());
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>((seed >> (8 * (i % 8))) ^ i);
    }
    static const char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        token += kHex[byte >> 4];
        token += kHex[byte & 15];
    }
    return token;
}

bool IsToken(const std::string& text) {
    return text.size() == 2 * kTokenBytes && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// What a note says: the token, the folder the data was moved to (empty when
// there was no data) and whether the restored data was committed.
struct RestoreNote {
    std::string token;
    std::string aside;
    bool committed = false;
};

std::string FormatNote(const RestoreNote& note) {
    return note.token + "\n" + note.aside + "\n" + (note.committed ? kCommitted : "") + "\n";
}

// A note this program wrote: a token, then an aside folder beside the data
// folder named by a number (or none), then the commit word or nothing.
// Anything else is somebody else's file.
bool ParseNote(const std::string& text, const std::string& dataFolder, RestoreNote* note) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start != text.size() || lines.size() != 3 || !IsToken(lines[0])) return false;
    if (!lines[2].empty() && lines[2] != kCommitted) return false;
    const fs::path aside(lines[1]);
    const std::string name = aside.filename().string();
    if (!lines[1].empty() && (aside.parent_path() != fs::path(dataFolder).parent_path() || name.empty() ||
                              name.find_first_not_of("0123456789") != std::string::npos))
        return false;
    *note = {lines[0], lines[1], !lines[2].empty()};
    return true;
}

// Writes, fsyncs and closes a new file (replacing one of the same name).
bool WriteDurably(const std::string& path, const std::string& content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, content) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// The note is replaced through "<note>.new", a name of its own that the next
// start removes, so that a kill mid-write leaves nothing behind.
std::string NoteDraftPath(const std::string& notePath) { return notePath + ".new"; }

bool WriteNote(const std::string& path, const RestoreNote& note) {
    const std::string draft = NoteDraftPath(path);
    if (!WriteDurably(draft, FormatNote(note)) || std::rename(draft.c_str(), path.c_str()) != 0) {
        unlink(draft.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

void RemoveNote(const std::string& note) {
    if (unlink(note.c_str()) == 0) SyncFolderOf(note);
}

std::string ReadMark(const std::string& folder, const char* name) {
    std::string content;
    return ReadWholeFile(folder + "/" + name, content, 256) ? content : std::string("-");
}

// folder holds the mark `name` with this token: the restore made or moved it.
bool HasMark(const std::string& folder, const char* name, const std::string& token) {
    return ReadMark(folder, name) == token;
}

// A folder the restore made that was killed while it wrote the mark: it holds
// nothing but the mark, cut short (a beginning of the token).
bool HoldsOnlyCutMark(const std::string& folder, const char* name, const std::string& token) {
    const std::string mark = ReadMark(folder, name);
    if (mark.size() >= token.size() || token.compare(0, mark.size(), mark) != 0) return false;
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    return !error && it != end && it->path().filename() == name && ++it == end;
}

bool WriteMark(const std::string& folder, const char* name, const std::string& token) {
    const std::string path = folder + "/" + name;
    return WriteDurably(path, token) && SyncFolderOf(path);
}

void RemoveMark(const std::string& folder, const char* name) {
    const std::string path = folder + "/" + name;
    if (unlink(path.c_str()) == 0) SyncFolderOf(path);
}

// Removes a folder that holds the mark `name`, the mark last, so that a
// removal killed half-way is recognised and finished by the next start.
void RemoveMarkedTree(const std::string& folder, const char* name) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() != name) RemoveTree(it->path().string());
    }
    unlink((folder + "/" + name).c_str());
    rmdir(folder.c_str());
}

// Moves the kept data back into the place of the data folder (which must be
// free) and takes its mark away.
bool MoveKeptDataBack(const std::string& dataFolder, const std::string& aside) {
    if (std::rename(aside.c_str(), dataFolder.c_str()) != 0) return false;
    SyncFolderOf(dataFolder);
    RemoveMark(dataFolder, kKeptMarkName);
    return true;
}

// The folder a data folder path stands for: a symbolic link is followed (to
// its target's path, even when the target is missing), so that a restore
// replaces the target's contents and keeps the link.
std::string ResolvedDataFolder(const std::string& folder) {
    fs::path path(TrimmedFolder(folder));
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) break;
        const fs::path target = fs::read_symlink(path, error);
        if (error) break;
        path = target.is_absolute() ? target : (path.parent_path() / target).lexically_normal();
    }
    return TrimmedFolder(path.string());
}

// The folders of "TimeSheets" other than the user's own, in directory order.
std::vector<std::string> OtherUsersFolders(const std::string& timeSheets, const std::string& userFolderName) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(timeSheets, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name != userFolderName && it->is_directory(error) && !it->is_symlink(error)) names.push_back(name);
    }
    return names;
}

// The task IDs of the replaced data mean other tasks (or none) in the
// restored data: a period still running there could only be recorded on the
// wrong task.
void ForgetCurrentTask() {
    SettingsChange().Set(SettingKeys::kTaskActive, false).Set(SettingKeys::kCurrentTask, "").Write();
}

}  // namespace

std::string TimeSheetOwnerQuestion(const std::string& folderName) {
    std::string question = RestoreText::kTimeSheetsQuestion;
    return question.replace(question.find("%s"), 2, folderName);
}

std::string AdoptTimeSheets(const std::string& dataFolder, const std::string& userFolderName, RestoreQuestions& ui) {
    if (userFolderName.empty()) return "";  // no user folder to give them to
    std::string timeSheets = dataFolder + "/TimeSheets";
    for (const std::string& name : OtherUsersFolders(timeSheets, userFolderName)) {
        if (!ui.ConfirmTimeSheetOwner(name)) continue;
        std::string mine = timeSheets + "/" + userFolderName;
        if (!Exists(mine)) std::rename((timeSheets + "/" + name).c_str(), mine.c_str());
        return name;
    }
    return "";
}

bool RestoreData(const std::string& dataFolder, const std::string& userFolderName, RestoreQuestions& ui) {
    std::string backupFolder;
    if (!ui.ConfirmRestore() || !ui.ChooseBackupFolder(&backupFolder)) return false;
    if (!IsBackupFolder(backupFolder) || !HoldsRecordLists(backupFolder)) {
        ui.ShowMessage(RestoreText::kInvalidTitle, RestoreText::kInvalid);
        return false;
    }
    RestoreSafeguard safeguard(dataFolder);
    bool restored =
        safeguard.Begin() && ui.CopyFolderTree(backupFolder, safeguard.DataFolder()) == OperationResult::Done;
    if (restored) {
        safeguard.Commit();
        ForgetCurrentTask();
        AdoptTimeSheets(safeguard.DataFolder(), userFolderName, ui);
        ui.ShowMessage(RestoreText::kSuccessTitle, RestoreText::kSuccess);
    } else {
        safeguard.Rollback();
        ui.ShowMessage(RestoreText::kFailedTitle, RestoreText::kFailed);
    }
    DeleteBackupMarker(safeguard.DataFolder());
    return restored;
}

bool HoldsRecordLists(const std::string& folder) {
    for (const char* list : {"Accounts", "Tasks", "Options"}) {
        struct stat info {};
        if (lstat((folder + "/" + list).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    }
    return true;
}

OperationResult ProcessRestoreFolderTree(ProgressReporter& process, const std::string& source,
                                         const std::string& destination) {
    FolderCopyRules rules;
    rules.copyLinks = false;
    rules.folderMode = kPrivateFolderMode;
    rules.fileModes = kPrivateFileMode;
    // The backup marker stays out too: a restore killed after its copy would leave it in the data.
    rules.skip = [](const std::string& name) {
        return name == kKeptMarkName || name == kMadeMarkName || name == kBackupMarkerName;
    };
    return ProcessCopyFolderTreeWith(process, source, destination, rules);
}

RestoreSafeguard::RestoreSafeguard(const std::string& dataFolder)
    : dataFolder_(ResolvedDataFolder(dataFolder)), note_(RestoreNotePath(dataFolder_)) {}

RestoreSafeguard::~RestoreSafeguard() { Rollback(); }

bool RestoreSafeguard::Begin() {
    std::string parent = fs::path(dataFolder_).parent_path().string();
    hadData_ = Exists(dataFolder_);
    if (hadData_) {
        // Named by the current time; a later second when that name is taken.
        for (std::time_t name = Clock::Now();; ++name) {
            aside_ = parent + "/" + std::to_string(name);
            if (!Exists(aside_)) break;
        }
    }
    token_ = NewToken();
    // The note goes first: whatever instant a kill comes, the next start
    // knows the token and where the data went; the marks tell it which
    // folders this restore moved and made.
    if (!MakeFolders(parent, kPrivateFolderMode) || !WriteNote(note_, {token_, hadData_ ? aside_ : "", false}))
        return false;
    if (hadData_ &&
        (!WriteMark(dataFolder_, kKeptMarkName, token_) || std::rename(dataFolder_.c_str(), aside_.c_str()) != 0)) {
        RemoveMark(dataFolder_, kKeptMarkName);
        RemoveNote(note_);
        return false;
    }
    active_ = true;
    if (mkdir(dataFolder_.c_str(), kPrivateFolderMode) == 0 && WriteMark(dataFolder_, kMadeMarkName, token_))
        return true;
    Rollback();
    return false;
}

void RestoreSafeguard::Commit() {
    if (!active_) return;
    // From the rewritten note on the restored data stays; what follows is clean-up
    // that the next start finishes when this process is killed.
    WriteNote(note_, {token_, hadData_ ? aside_ : "", true});
    RemoveMark(dataFolder_, kMadeMarkName);
    if (hadData_) RemoveMarkedTree(aside_, kKeptMarkName);
    RemoveNote(note_);
    active_ = false;
}

bool RestoreSafeguard::Rollback() {
    if (!active_) return true;
    // A data folder made meanwhile by someone else (the program makes a
    // missing one) is removed only when empty.
    if (HasMark(dataFolder_, kMadeMarkName, token_))
        RemoveMarkedTree(dataFolder_, kMadeMarkName);
    else
        rmdir(dataFolder_.c_str());
    if (hadData_ && !MoveKeptDataBack(dataFolder_, aside_)) return false;
    RemoveNote(note_);
    active_ = false;
    return true;
}

bool RecoverInterruptedRestore(const std::string& dataFolder) {
    const std::string folder = ResolvedDataFolder(dataFolder);
    const std::string notePath = RestoreNotePath(folder);
    std::string text;
    RestoreNote note;
    // An empty, unreadable or foreign note moves and removes nothing.
    unlink(NoteDraftPath(notePath).c_str());
    if (!ReadWholeFile(notePath, text, 4096) || !ParseNote(text, folder, &note)) return false;
    const bool keptAside = !note.aside.empty() && HasMark(note.aside, kKeptMarkName, note.token);
    if (note.committed) {
        RemoveMark(folder, kMadeMarkName);
        // Without its mark the aside folder is empty: its removal was killed just before the end.
        if (keptAside)
            RemoveMarkedTree(note.aside, kKeptMarkName);
        else if (!note.aside.empty())
            rmdir(note.aside.c_str());
        RemoveNote(notePath);
        return false;
    }
    bool undone = false;
    if (HasMark(folder, kMadeMarkName, note.token) || HoldsOnlyCutMark(folder, kMadeMarkName, note.token)) {
        RemoveMarkedTree(folder, kMadeMarkName);
        undone = true;
    }
    if (keptAside) {
        // A data folder made by someone else in the meantime (the start-up
        // makes a missing one) is taken away only when empty; otherwise
        // everything stays, note included, for the next start.
        if (Exists(folder) && rmdir(folder.c_str()) != 0) return undone;
        if (!MoveKeptDataBack(folder, note.aside)) return undone;
        undone = true;
    } else {
        RemoveMark(folder, kKeptMarkName);  // killed before the data was moved
    }
    RemoveNote(notePath);
    return undone;
}
