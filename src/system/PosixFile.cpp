/*
 * Loops write until every byte is out, retrying interrupted calls and failing on errors or
 * zero-byte writes.
 */
#include "system/PosixFile.h"

#include <cerrno>
#include <unistd.h>

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}
