#include "store/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }
}  // namespace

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
    out.clear();
    struct stat info;
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        out.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (out.size() + static_cast<size_t>(got) > maxBytes) {
            errno = EFBIG;
            return false;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
}

bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadAll(fd, out, maxBytes);
    int error = errno;
    close(fd);
    errno = error;
    return ok;
}

bool SyncFolderOf(const std::string& path) {
    int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
    // The temporary name starts with "." so that folder walks never take it for data.
    std::string temporary = FolderOf(path) + "/.tmp-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
}

int OpenAndLockCurrent(const std::string& path, int flags, mode_t mode, LockKind kind, int budgetMs,
                       bool* locked) {
    // Each retry means another process replaced the file in between; a bound
    // keeps a pathological stream of replacements from holding us forever.
    for (int attempt = 0;; ++attempt) {
        int fd = open(path.c_str(), flags | O_CLOEXEC, mode);
        if (fd < 0) return -1;
        bool granted = LockWithBudget(fd, kind, budgetMs);
        struct stat opened, current;
        bool replaced = granted && fstat(fd, &opened) == 0 &&
                        (stat(path.c_str(), &current) != 0 || !SameFile(opened, current));
        if (!replaced || attempt >= 100) {
            if (locked) *locked = granted;
            return fd;
        }
        close(fd);
    }
}

bool MakeFolders(const std::string& path, mode_t mode) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string parent = FolderOf(path);
    if (parent != path && parent != "." && parent != "/") MakeFolders(parent, mode);
    if (mkdir(path.c_str(), mode) == 0)
        chmod(path.c_str(), mode);
    else if (errno != EEXIST)
        return false;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
