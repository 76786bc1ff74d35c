/*
 * Writes files so that a crash leaves either the old or the new content: content goes to a
 * temporary file in the target's own folder, is fsynced, then renamed over the target or placed
 * beside it, and the folder is fsynced. Lockers reopen the path until the descriptor they hold
 * under the lock is the file the path names now; readers reopen until the file they hold is still
 * linked. The read helpers bound memory by maxBytes. Cleanup keeps errno from the failing step, so
 * callers can turn it into words with SaveFailureCause.
 */
#include "store/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "store/Clock.h"

namespace {
// Example: "a/b/c" gives "a/b", "c" gives ".", and "/c" gives "/".
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The same device and inode mean the same file under any name; a different inode at the path means
// it was renamed over.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Temporary files start with "." so that folder walks never take them for data.
constexpr std::string_view kTemporaryPrefix = ".tmp-";
constexpr std::string_view kTemporaryPattern = "XXXXXX";  // mkostemp's six characters
}  // namespace

// write may take fewer bytes than offered, so the loop advances by what it wrote; EINTR retries,
// and any other error stops with write's errno.
bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

bool ReadAll(int fd, std::string& out, size_t maxBytes) {
    struct stat info;
    // A size of 0 (an empty file, a pipe, or a failed fstat) counts as unknown, so reading goes on
    // in 64 KiB steps until end of file.
    const bool known = fstat(fd, &info) == 0 && info.st_size > 0;
    return ReadAllOfSize(fd, known ? static_cast<uint64_t>(info.st_size) : 0, out, maxBytes);
}

bool ReadAllOfSize(int fd, uint64_t size, std::string& out, size_t maxBytes) {
    out.clear();
    if (size > maxBytes) {
        errno = EFBIG;
        return false;
    }
    const auto expected = static_cast<size_t>(size);
    for (;;) {
        const size_t had = out.size();
        // One byte more than the file holds: a read that stops short at the
        // expected size is the end, so small files cost a single read.
        size_t want = had < expected ? expected + 1 - had : 65536;
        // Caps a read at one byte past maxBytes, e.g. maxBytes 10 and had 0 allow 11, so an
        // oversized file shows up below without reading all of it.
        want = std::min(want, maxBytes - std::min(had, maxBytes) + 1);
        out.resize(had + want);
        ssize_t got = read(fd, out.data() + had, want);
        // Keeps only the bytes actually read; a failed read counts as zero bytes.
        out.resize(had + static_cast<size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (out.size() > maxBytes) {
            errno = EFBIG;
            return false;
        }
        // End of file, or a short read that lands exactly on the expected size.
        if (got == 0 || (out.size() == expected && static_cast<size_t>(got) < want)) return true;
    }
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadAll(fd, out, maxBytes);
    // close may change errno; the read's error is kept for the caller.
    int error = errno;
    close(fd);
    errno = error;
    return ok;
}

int RemoveAbandonedTemporaryFiles(const std::string& folder, int64_t minimumAgeSeconds) {
    namespace fs = std::filesystem;
    // A file whose modification time is at or before this instant is old enough to remove.
    const int64_t latest = static_cast<int64_t>(Clock::Now()) - minimumAgeSeconds;
    int removed = 0;
    std::error_code error;
    // Permission-denied folders are skipped; any other error ends the walk and returns the count
    // so far.
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Only names of exactly eleven characters that start with ".tmp-" match.
        if (name.size() != kTemporaryPrefix.size() + kTemporaryPattern.size() || name.rfind(kTemporaryPrefix, 0) != 0)
            continue;
        struct stat info;
        // lstat does not follow symbolic links, so only regular files themselves are removed.
        if (lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_mtime > latest) continue;
        if (unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool SyncFolderOf(const std::string& path) {
    // fsync on the folder's descriptor makes a rename or new entry in it durable.
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

std::string WriteTemporaryFile(const std::string& folder, std::string_view content, mode_t mode) {
    std::string temporary = folder + "/" + std::string(kTemporaryPrefix) + std::string(kTemporaryPattern);
    // mkostemp creates the file exclusively and writes the six random characters into temporary's
    // own buffer.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return {};
    // fchmod sets the exact mode whatever the umask; the fsync puts the content on disk before any
    // name can point at it.
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    int error = errno;
    // A close error counts only when every earlier step succeeded, so the first error is the one
    // reported.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    errno = error;
    if (ok) return temporary;
    RemoveKeepingError(temporary);
    return {};
}

void RemoveKeepingError(const std::string& path) {
    const int error = errno;
    unlink(path.c_str());
    errno = error;
}

bool PlaceWithoutReplacing(const std::string& from, const std::string& to) {
    // With RENAME_NOREPLACE the rename fails with EEXIST when `to` already exists.
    bool placed = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    if (!placed && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without RENAME_NOREPLACE: a hard link fails just the same on an existing name.
        placed = link(from.c_str(), to.c_str()) == 0;
        // The link succeeded, so the temporary name is dropped and only `to` remains.
        if (placed) unlink(from.c_str());
    }
    // Placement counts as done even when the folder sync fails.
    if (placed) SyncFolderOf(to);
    return placed;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
    // The temporary file sits in the target's folder, so the rename stays within one file system
    // and is atomic.
    const std::string temporary = WriteTemporaryFile(FolderOf(path), content, ModeForRewrite(path, mode));
    if (temporary.empty()) return false;
    // rename replaces the target in one step; readers see the old file or the new one.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        RemoveKeepingError(temporary);
        return false;
    }
    // The result of the folder sync does not change the return value.
    SyncFolderOf(path);
    return true;
}

std::string SaveFailureCause(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "no space is left on the disk";
        case EROFS:
        case EACCES:
        case EPERM: return "the folder is not writable";
        default: return std::strerror(error);
    }
}

std::string NotSavedMessage(const std::string& what, int error) {
    return "The " + what + " could not be saved: " + SaveFailureCause(error) + ".";
}

int OpenAndLockCurrent(const std::string& path, int flags, mode_t mode, LockKind kind, int budgetMs, bool* locked) {
    return OpenAndLockCurrentAt(AT_FDCWD, path, flags, mode, kind, budgetMs, locked);
}

int OpenAndLockCurrentAt(int folderFd, const std::string& path, int flags, mode_t mode, LockKind kind, int budgetMs,
                         bool* locked) {
    // Each retry means another process replaced the file in between; a bound
    // keeps a pathological stream of replacements from holding us forever.
    for (int attempt = 0;; ++attempt) {
        // Every attempt opens the path afresh, so a replacement file is picked up.
        int fd = openat(folderFd, path.c_str(), flags | O_CLOEXEC, mode);
        if (fd < 0) return -1;
        bool granted = LockWithBudget(fd, kind, budgetMs);
        struct stat opened, current;
        // The check runs only when the lock was granted; a path that no longer exists also counts
        // as replaced.
        bool replaced = granted && fstat(fd, &opened) == 0 &&
                        (fstatat(folderFd, path.c_str(), &current, 0) != 0 || !SameFile(opened, current));
        // After 100 retries, or when the lock was not granted, the descriptor is returned as it
        // is.
        if (!replaced || attempt >= 100) {
            if (locked) *locked = granted;
            return fd;
        }
        close(fd);
    }
}

int OpenForReading(int folderFd, const std::string& path, int budgetMs, uint64_t& size) {
    // A reader only needs a file that is still linked: files are replaced by
    // rename, never rewritten, so such a file read under the shared lock is
    // whole. (A writer needs exactly the file the path names: see above.)
    for (int attempt = 0;; ++attempt) {
        int fd = openat(folderFd, path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        bool granted = LockWithBudget(fd, LockKind::Shared, budgetMs);
        struct stat opened;
        const bool known = fstat(fd, &opened) == 0;
        // Another try happens only when the lock was granted and the file has no links left, that
        // is, it was removed or replaced while this process waited.
        if (!granted || !known || opened.st_nlink > 0 || attempt >= 100) {
            // The size is read under the lock, so it matches the content a reader will see.
            size = known && opened.st_size > 0 ? static_cast<uint64_t>(opened.st_size) : 0;
            return fd;
        }
        close(fd);
    }
}

bool MakeFolders(const std::string& path, mode_t mode) {
    struct stat info;
    // An existing path succeeds only when it is a folder.
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string parent = FolderOf(path);
    // Parents are made first; the final stat decides the result.
    if (parent != path && parent != "." && parent != "/") MakeFolders(parent, mode);
    // mkdir applies the umask, so chmod sets the exact mode afterwards.
    if (mkdir(path.c_str(), mode) == 0)
        chmod(path.c_str(), mode);
    else if (errno != EEXIST)
        return false;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
