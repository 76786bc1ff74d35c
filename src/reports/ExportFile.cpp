/*
 * Writes export files: Open creates the file, tries to lock it and truncates it; Write buffers
 * output, and Close flushes, syncs and reports any failure.
 */
#include "reports/ExportFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "store/FileLock.h"

namespace {
constexpr std::size_t kFlushSize = std::size_t{64} * 1024;
}

ExportFile::~ExportFile() { Close(); }

bool ExportFile::Open(const std::string& path, int lockBudgetMs) {
    Close();
    // Without O_TRUNC, nothing is truncated before the lock has been tried.
    fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return false;
    // The result is ignored; the file is written whether or not the lock was obtained.
    LockWithBudget(fd_, LockKind::Exclusive, lockBudgetMs);
    if (ftruncate(fd_, 0) != 0) failed_ = true;
    path_ = path;
    return true;
}

void ExportFile::Write(std::string_view bytes) {
    if (fd_ < 0) return;
    buffer_.append(bytes);
    // Output goes to the file in writes of 64 KiB or more.
    if (buffer_.size() >= kFlushSize) Flush();
}

bool ExportFile::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t written = write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A zero-byte or failed write drops the rest of the buffer; Close reports the failure.
        if (written <= 0) {
            failed_ = true;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return !failed_;
}

bool ExportFile::Close() {
    if (fd_ < 0) return false;
    Flush();
    if (fsync(fd_) != 0) failed_ = true;
    if (close(fd_) != 0) failed_ = true;
    fd_ = -1;
    bool ok = !failed_;
    // The failure flag is cleared so the object can be opened again.
    failed_ = false;
    return ok;
}

void ExportFile::Discard() {
    if (fd_ < 0) return;
    buffer_.clear();
    close(fd_);
    fd_ = -1;
    failed_ = false;
    unlink(path_.c_str());
}

bool IsFileLockedByAnotherProcess(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Only a lock held elsewhere (EWOULDBLOCK) counts; a missing or unreadable file returns false.
    bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}
