/*
 * Writes a whole buffer through write() and fsyncs a folder so its new or renamed entries last.
 */
#include "store/FileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes also counts as failure, so the loop cannot spin.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}
