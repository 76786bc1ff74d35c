/*
 * Keeps the program's data writable by its owner only. A rewrite takes the old file's mode without
 * write access for group and others, a sweep strips that access from a whole folder tree, and
 * private folders are made or narrowed to 0700.
 */
#include "store/FileModes.h"

#include <filesystem>
#include <sys/stat.h>

#include "store/AtomicFile.h"

namespace {
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

void NarrowTo(const std::string& path, mode_t current, mode_t keep) {
    // chmod runs only when a bit outside keep is set; masking with 07777 drops the file-type bits
    // of st_mode. For example, 0666 narrowed by ~022 becomes 0644.
    if ((current & ~keep & 07777) != 0) chmod(path.c_str(), current & keep & 07777);
}
}  // namespace

mode_t ModeForRewrite(const std::string& path, mode_t newFileMode) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return newFileMode;
    return info.st_mode & 07777 & ~kOthersWrite;
}

void RemoveOthersWriteAccess(const std::string& folder) {
    namespace fs = std::filesystem;
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || (info.st_mode & kOthersWrite) == 0) return;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        struct stat entry {};
        if (lstat(it->path().c_str(), &entry) == 0 && !S_ISLNK(entry.st_mode))
            NarrowTo(it->path().string(), entry.st_mode, ~kOthersWrite);
    }
    // The top folder last: until then the next start would look again.
    NarrowTo(folder, info.st_mode, ~kOthersWrite);
}

bool MakePrivateFolder(const std::string& path) {
    if (!MakeFolders(path, kPrivateFolderMode)) return false;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) NarrowTo(path, info.st_mode, kPrivateFolderMode);
    return true;
}
