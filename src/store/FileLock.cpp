/*
 * Takes flock locks without blocking, retrying on a doubling sleep schedule within a time budget;
 * the sleeping can be replaced.
 */
#include "store/FileLock.h"

#include <cerrno>
#include <sys/file.h>
#include <time.h>

namespace {
void SleepMs(long ms) {
    timespec left{ms / 1000, (ms % 1000) * 1'000'000L};
    // nanosleep stores the time still left in `left`, so an interrupted sleep resumes only for the
    // remainder.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
}  // namespace

bool LockWithBudget(int fd, LockKind kind, int budgetMs) { return LockWithBudget(fd, kind, budgetMs, SleepMs); }

bool LockWithBudget(int fd, LockKind kind, int budgetMs, const std::function<void(long ms)>& sleep) {
    const int operation = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    long wait = budgetMs / 32 + 1;
    for (;;) {
        if (flock(fd, operation) == 0) return true;
        // An interrupted try is waited on like a busy lock.
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        // The try after the last wait is the one that ends the attempt.
        if (wait <= 0) return false;
        sleep(wait);
        wait = budgetMs <= 2 * wait ? 0 : 2 * wait;
    }
}

void Unlock(int fd) { flock(fd, LOCK_UN); }
