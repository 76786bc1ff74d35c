/*
 * Copies folder trees with progress and cancel reporting, and builds backups of the data folder on
 * top of that. FolderTreeCopy walks one tree recursively: a failing entry is counted and the walk
 * goes on, while a cancel stops it at once and is passed up. ProcessCopyFolderTreeWith checks both
 * folders, runs the copy, flushes the destination file system and reports the failures. For a
 * backup, PrepareBackupFolder checks and creates a dated folder. ProcessBackUpData then puts a
 * marker file in the data folder for the duration of the copy, so that the marker travels into the
 * backup.
 */
#include "system/Backup.h"

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A trailing slash leaves filename() empty, so "/a/b/" falls back to the parent's name and gives
// "b".
std::string LastComponent(const std::string& path) {
    std::string name = fs::path(path).lexically_normal().filename().string();
    return name.empty() ? fs::path(path).lexically_normal().parent_path().filename().string() : name;
}

// One copy run: the process to report to and the entries that failed.
class FolderTreeCopy {
public:
    // Both are held by reference, so the reporter and the rules must outlive the copy.
    FolderTreeCopy(ProgressReporter& process, const FolderCopyRules& rules) : process_(process), rules_(rules) {}

    // Done or Cancelled; failures are counted, not returned.
    OperationResult CopyFolder(const std::string& source, const std::string& destination) {
        std::vector<std::string> names;
        // An unreadable folder counts as one failure and is skipped, with Done returned so the
        // copy goes on.
        if (!ReadNames(source, &names)) {
            Fail(source, errno);
            return OperationResult::Done;
        }
        std::string folderName = LastComponent(source);
        process_.SetStatusText(folderName, 1);
        for (const std::string& name : names) {
            // Cancellation is checked before each entry, so a cancel leaves the entries already
            // copied in place.
            if (process_.IsCancelled()) return OperationResult::Cancelled;
            OperationResult result = CopyEntry(source + "/" + name, destination + "/" + name);
            if (result != OperationResult::Done) return result;
            process_.SetStatusText(folderName, 1);
        }
        return OperationResult::Done;
    }

    int FailureCount() const { return failures_; }
    // Example: with three failures it gives: Could not copy 3 items. The first was "/x/y"
    // (Permission denied).
    std::string FailureMessage() const {
        return "Could not copy " + std::to_string(failures_) + (failures_ == 1 ? " item" : " items") +
               ". The first was " + firstFailure_ + ".";
    }
    void Fail(const std::string& path, int error) {
        // Every failure is counted, but only the first one's path and errno text is kept.
        if (failures_++ == 0) firstFailure_ = "\"" + path + "\" (" + std::strerror(error) + ")";
    }

private:
    static bool ReadNames(const std::string& folder, std::vector<std::string>* names) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return false;
        while (const dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names->push_back(name);
        }
        closedir(dir);
        return true;
    }

    OperationResult CopyEntry(const std::string& source, const std::string& destination) {
        if (rules_.skip && rules_.skip(fs::path(source).filename().string())) return OperationResult::Done;
        struct stat info {};
        // lstat keeps symbolic links from being followed, so a link to a folder is never walked
        // into.
        if (lstat(source.c_str(), &info) != 0) {
            Fail(source, errno);
            return OperationResult::Done;
        }
        if (S_ISDIR(info.st_mode)) {
            // An existing folder at the destination is reused and merged into. A file of that name
            // makes the mkdir fail, and this entry is recorded as failed.
            if (mkdir(destination.c_str(), rules_.folderMode) != 0 && !(errno == EEXIST && IsFolder(destination))) {
                Fail(destination, errno);
                return OperationResult::Done;
            }
            return CopyFolder(source, destination);
        }
        if (S_ISLNK(info.st_mode) && !rules_.copyLinks) return OperationResult::Done;
        if (!S_ISLNK(info.st_mode) && !S_ISREG(info.st_mode)) return OperationResult::Done;  // sockets, pipes, devices
        if (!RemoveExistingFile(destination)) {
            Fail(destination, errno);
            return OperationResult::Done;
        }
        bool copied = S_ISLNK(info.st_mode) ? CopyLink(source, destination)
                                            : CopyFile(source, destination, info.st_mode & rules_.fileModes);
        if (!copied) Fail(source, errno);
        return OperationResult::Done;
    }

    // A file or link of the same name is replaced; a folder of that name stays
    // (and the copy onto it fails).
    static bool RemoveExistingFile(const std::string& path) {
        struct stat info {};
        // A missing path counts as removed. A folder is left for CopyFile's O_EXCL open to fail
        // on.
        if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return true;
        return unlink(path.c_str()) == 0;
    }

    static bool CopyLink(const std::string& source, const std::string& destination) {
        std::error_code error;
        fs::path target = fs::read_symlink(source, error);
        if (error) {
            errno = error.value();
            return false;
        }
        // The link gets the same target text, so a relative target stays relative to the new
        // place.
        return symlink(target.c_str(), destination.c_str()) == 0;
    }

    static bool CopyFile(const std::string& source, const std::string& destination, mode_t mode) {
        int in = open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) return false;
        // O_EXCL and O_NOFOLLOW mean the copy never writes through an existing file or link.
        // RemoveExistingFile has already cleared that path.
        int out = open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        bool ok = out >= 0;
        char buffer[65536];
        while (ok) {
            ssize_t got = read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            ok = WriteAll(out, std::string_view(buffer, static_cast<size_t>(got)));
        }
        // errno is saved around the closes so the caller's Fail reports the read, write or open
        // error, not a close result.
        int savedErrno = errno;
        if (out >= 0 && close(out) != 0) ok = false;
        close(in);
        errno = savedErrno;
        return ok;
    }

    ProgressReporter& process_;
    const FolderCopyRules& rules_;
    int failures_ = 0;
    std::string firstFailure_;
};

// Whether inner is folder or lies inside it (both existing folders).
bool IsSameOrInside(const std::string& inner, const std::string& folder) {
    std::error_code error;
    fs::path a = fs::canonical(inner, error);
    if (error) return false;
    fs::path b = fs::canonical(folder, error);
    if (error) return false;
    // The paths are compared component by component after resolving links. Folder /d contains
    // /d/x, but not /dx.
    auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end();
}

// The copied data reaches the disk before the copy reports success (a restore
// deletes the data it replaces right after).
void SyncFileSystemOf(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    syncfs(fd);
    close(fd);
}

}  // namespace

bool WriteBackupMarker(const std::string& dataFolder) {
    std::string path = dataFolder + "/" + kBackupMarkerName;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The marker holds one space, and it counts as written only when both the write and the close
    // succeed.
    bool ok = WriteAll(fd, " ");
    return close(fd) == 0 && ok;
}

void DeleteBackupMarker(const std::string& dataFolder) { unlink((dataFolder + "/" + kBackupMarkerName).c_str()); }

bool IsBackupFolder(const std::string& folder) {
    struct stat info {};
    return stat((folder + "/" + kBackupMarkerName).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string BackupFolderName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char name[64];
    // The name carries only the local date, so every backup made on one day goes into the same
    // folder.
    std::snprintf(name, sizeof name, "Stintwise-Backup-%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return name;
}

std::string DefaultBackupPlace(const std::string& loginName) {
    std::string media = "/media/" + loginName;
    return !loginName.empty() && IsFolder(media) ? media : DefaultBackupFolder();
}

std::string DefaultBackupFolder() { return HomeFolder(); }

std::string BackupCheckMessage(BackupCheck check) {
    switch (check) {
        case BackupCheck::kNoFolder: return "Please select the folder you want to back up to.";
        case BackupCheck::kNoDrive: return "Please select the drive you want to back up to.";
        case BackupCheck::kNotWritable:
            return "Cannot write to the destination folder. Please check you have write access.";
        case BackupCheck::kInsideData:
            return "The destination folder lies inside the data folder, which cannot hold its own backup. Please "
                   "select "
                   "a folder outside \"" +
                   ApplicationDataFolder() + "\".";
        case BackupCheck::kOk: break;
    }
    return "";
}

BackupCheck PrepareBackupFolder(BackupChoice choice, const std::string& destination, std::time_t when,
                                std::string* backupFolder) {
    // The choice decides only which message an empty destination gets.
    if (destination.empty())
        return choice == BackupChoice::kNetworkFolder ? BackupCheck::kNoFolder : BackupCheck::kNoDrive;
    // Checked before anything is made there: a backup folder left inside the
    // data would be copied into every later backup.
    if (IsSameOrInside(destination, ApplicationDataFolder())) return BackupCheck::kInsideData;
    // The test file's name includes the thread id, so concurrent checks do not collide. It is
    // removed straight after.
    std::string testFile = destination + "/" + std::to_string(gettid()) + "__wt";
    int fd = open(testFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return BackupCheck::kNotWritable;
    close(fd);
    unlink(testFile.c_str());

    *backupFolder = destination + "/" + BackupFolderName(when);
    // An existing folder of that name is accepted, so a second backup on the same day reuses it.
    if (mkdir(backupFolder->c_str(), 0777) != 0 && !IsFolder(*backupFolder)) return BackupCheck::kNotWritable;
    return BackupCheck::kOk;
}

OperationResult ProcessCopyFolderTree(ProgressReporter& process, const std::string& source,
                                      const std::string& destination) {
    return ProcessCopyFolderTreeWith(process, source, destination, FolderCopyRules());
}

OperationResult ProcessCopyFolderTreeWith(ProgressReporter& process, const std::string& source,
                                          const std::string& destination, const FolderCopyRules& rules) {
    process.BeginProgress();
    process.SetStatusText("Copy folder...", 0);
    // The message names source when source is missing, else destination.
    if (!IsFolder(source) || !IsFolder(destination)) {
        process.ShowError("The folder \"" + (IsFolder(source) ? destination : source) + "\" cannot be found.");
        return OperationResult::Failed;
    }
    if (IsSameOrInside(destination, source)) {
        process.ShowError("The folder \"" + source + "\" cannot be copied into itself.");
        return OperationResult::Failed;
    }
    FolderTreeCopy copy(process, rules);
    OperationResult result = copy.CopyFolder(source, destination);
    if (result != OperationResult::Done) return result;
    // The flush runs only on Done, and it comes before failures are reported, so even a partly
    // failed copy reaches the disk.
    SyncFileSystemOf(destination);
    if (copy.FailureCount() == 0) return OperationResult::Done;
    process.ShowError(copy.FailureMessage());
    return OperationResult::Failed;
}

OperationResult ProcessBackUpData(ProgressReporter& process, const std::string& dataFolder,
                                  const std::string& backupFolder) {
    const bool wasBackup = IsBackupFolder(backupFolder);  // an earlier backup of the same day
    // The marker is written into the data folder before the copy so it is copied along, and it is
    // removed from the data folder whatever the result.
    WriteBackupMarker(dataFolder);
    const OperationResult result = ProcessCopyFolderTree(process, dataFolder, backupFolder);
    DeleteBackupMarker(dataFolder);
    if (result != OperationResult::Done) {
        // A partial first backup must not pass for one that can be restored.
        if (!wasBackup) DeleteBackupMarker(backupFolder);
        return result;
    }
    // The marker normally arrives with the copy. It is written here only when it is still missing,
    // for example after the first WriteBackupMarker failed.
    if (IsBackupFolder(backupFolder)) return OperationResult::Done;
    if (WriteBackupMarker(backupFolder)) return OperationResult::Done;
    process.ShowError("The folder \"" + backupFolder + "\" cannot be marked as a backup folder (" +
                      std::strerror(errno) + ").");
    return OperationResult::Failed;
}

// The current Clock::Now value is stored as an int under the kLastBackup setting.
void RecordLastBackup() { WriteSetting(SettingKeys::kLastBackup, static_cast<int>(Clock::Now())); }
