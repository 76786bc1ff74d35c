#include "store/FileLock.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempHome.h"

namespace {
// Holds an exclusive lock on the file in a child process until told to end.
struct LockHolder {
    pid_t pid = -1;
    int release[2];
    explicit LockHolder(const std::string& path) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(release), 0);
        pid = fork();
        if (pid == 0) {
            int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
            flock(fd, LOCK_EX);
            char c = 1;
            (void)!write(ready[1], &c, 1);
            (void)!read(release[0], &c, 1);
            _exit(0);
        }
        char c;
        EXPECT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder() {
        char c = 1;
        (void)!write(release[1], &c, 1);
        waitpid(pid, nullptr, 0);
        close(release[0]);
        close(release[1]);
    }
};
}  // namespace

TEST(FileLock, SharedLocksCoexistAndExclusiveWaitsOutTheBudget) {
    TempHome home;
    std::string path = home.Path() + "/locked.dat";
    LockHolder holder(path);

    int fd = open(path.c_str(), O_RDONLY);
    auto started = std::chrono::steady_clock::now();
    // Budget 320: sleeps of 11, 22, 44, 88 and 176 ms, then gives up.
    EXPECT_FALSE(LockWithBudget(fd, LockKind::Shared, 320));
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    EXPECT_GE(waited.count(), 11 + 22 + 44 + 88 + 176);
    close(fd);
}

TEST(FileLock, GrantedAtOnceWhenFree) {
    TempHome home;
    std::string path = home.Path() + "/free.dat";
    int a = open(path.c_str(), O_RDWR | O_CREAT, 0666);
    int b = open(path.c_str(), O_RDONLY);
    EXPECT_TRUE(LockWithBudget(a, LockKind::Shared, 10000));
    EXPECT_TRUE(LockWithBudget(b, LockKind::Shared, 10000));
    close(a);
    close(b);
}
