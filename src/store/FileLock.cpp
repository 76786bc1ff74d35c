#include "store/FileLock.h"

#include <cerrno>
#include <sys/file.h>
#include <time.h>

namespace {
void SleepMs(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
}  // namespace

bool LockWithBudget(int fd, LockKind kind, int budgetMs) {
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    long wait = budgetMs / 32 + 1;
    for (;;) {
        if (flock(fd, operation) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        SleepMs(wait);
        if (budgetMs <= 2 * wait) return false;
        wait *= 2;
    }
}

void Unlock(int fd) { flock(fd, LOCK_UN); }
