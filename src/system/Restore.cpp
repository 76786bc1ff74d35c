#include "system/Restore.h"

#include "store/AtomicFile.h"
#include "store/LClock.h"
#include "store/SettingsStore.h"
#include "system/Backup.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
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

void RemoveNote(const std::string& note) {
    if (unlink(note.c_str()) == 0) SyncFolderOf(note);
}

// Removes the partly restored data folder and moves the kept data (when there
// was any: `aside` not empty) back in its place.
bool PutDataBack(const std::string& dataFolder, const std::string& aside) {
    RemoveTree(dataFolder);
    if (aside.empty()) return true;
    if (std::rename(aside.c_str(), dataFolder.c_str()) != 0) return false;
    SyncFolderOf(dataFolder);
    return true;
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
    SetFlagSetting("Settings", "TaskActive", false);
    SetSetting("Settings", "CurrentTask", "");
}

}  // namespace

std::string TimeSheetOwnerQuestion(const std::string& folderName) {
    std::string question = RestoreText::kTimeSheetsQuestion;
    return question.replace(question.find("%s"), 2, folderName);
}

std::string AdoptTimeSheets(const std::string& dataFolder, const std::string& userFolderName, LRestoreInterface& ui) {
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

bool RestoreData(const std::string& dataFolder, const std::string& userFolderName, LRestoreInterface& ui) {
    std::string backupFolder;
    if (!ui.ConfirmRestore() || !ui.ChooseBackupFolder(&backupFolder)) return false;
    if (!IsBackupFolder(backupFolder)) {
        ui.ShowMessage(RestoreText::kInvalidTitle, RestoreText::kInvalid);
        return false;
    }
    LRestoreSafeguard safeguard(dataFolder);
    bool restored = safeguard.Begin() && ui.CopyFolderTree(backupFolder, dataFolder) == 0;
    if (restored) {
        safeguard.Commit();
        ForgetCurrentTask();
        AdoptTimeSheets(dataFolder, userFolderName, ui);
        ui.ShowMessage(RestoreText::kSuccessTitle, RestoreText::kSuccess);
    } else {
        safeguard.Rollback();
        ui.ShowMessage(RestoreText::kFailedTitle, RestoreText::kFailed);
    }
    DeleteBackupMarker(dataFolder);
    return restored;
}

LRestoreSafeguard::LRestoreSafeguard(std::string dataFolder)
    : dataFolder_(TrimmedFolder(std::move(dataFolder))), note_(RestoreNotePath(dataFolder_)) {}

LRestoreSafeguard::~LRestoreSafeguard() { Rollback(); }

bool LRestoreSafeguard::Begin() {
    std::string parent = fs::path(dataFolder_).parent_path().string();
    hadData_ = Exists(dataFolder_);
    if (hadData_) {
        // Named by the current time; a later second when that name is taken.
        for (std::time_t name = LClock::Now();; ++name) {
            aside_ = parent + "/" + std::to_string(name);
            if (!Exists(aside_)) break;
        }
    }
    // The note goes first: whatever instant a kill comes, the next start
    // knows whether data was moved aside and where.
    if (!MakeFolders(parent, 0777) || !ReplaceFileAtomically(note_, hadData_ ? aside_ : "", 0666)) return false;
    if (hadData_ && std::rename(dataFolder_.c_str(), aside_.c_str()) != 0) {
        RemoveNote(note_);
        return false;
    }
    active_ = true;
    if (mkdir(dataFolder_.c_str(), 0777) == 0) return true;
    Rollback();
    return false;
}

void LRestoreSafeguard::Commit() {
    if (!active_) return;
    RemoveNote(note_);  // from here on the restored data stays
    if (hadData_) RemoveTree(aside_);
    active_ = false;
}

bool LRestoreSafeguard::Rollback() {
    if (!active_) return true;
    if (!PutDataBack(dataFolder_, hadData_ ? aside_ : "")) return false;
    RemoveNote(note_);
    active_ = false;
    return true;
}

bool RecoverInterruptedRestore(const std::string& dataFolder) {
    const std::string folder = TrimmedFolder(dataFolder);
    const std::string note = RestoreNotePath(folder);
    std::string aside;
    if (!ReadWholeFile(note, aside, 4096)) return false;
    // Only a folder beside the data folder named as the restore names it is
    // ever moved; any other note is left alone.
    const fs::path asidePath(aside);
    const std::string asideName = asidePath.filename().string();
    if (!aside.empty() && (asidePath.parent_path() != fs::path(folder).parent_path() || asideName.empty() ||
                           asideName.find_first_not_of("0123456789") != std::string::npos))
        return false;
    // A kill before the data was moved aside, or after it was moved back,
    // left the data as it was: only the note remains.
    const bool undo = aside.empty() || Exists(aside);
    if (undo && !PutDataBack(folder, aside)) return false;
    RemoveNote(note);
    return undo;
}
