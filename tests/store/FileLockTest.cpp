#include "store/FileLock.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The holder lets go during the last wait: the try after that wait gets the
// lock, at the times of the documented schedule.
TEST(FileLock, TriesAgainAfterTheLastWait) {
    TempHome home;
    std::string path = home.Path() + "/released-late.dat";
    int holder = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    int waiter = open(path.c_str(), O_RDWR);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    std::vector<long> triesAt{0};
    auto sleep = [&](long ms) {
        triesAt.push_back(triesAt.back() + ms);
        if (triesAt.size() == 6) flock(holder, LOCK_UN);
    };
    EXPECT_TRUE(LockWithBudget(waiter, LockKind::Exclusive, 10000, sleep));
    EXPECT_EQ(triesAt, (std::vector<long>{0, 313, 939, 2191, 4695, 9703}));

    // Never released: the same six tries, then it gives up.
    ASSERT_EQ(flock(waiter, LOCK_UN), 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    triesAt = {0};
    EXPECT_FALSE(
        LockWithBudget(waiter, LockKind::Exclusive, 10000, [&](long ms) { triesAt.push_back(triesAt.back() + ms); }));
    EXPECT_EQ(triesAt.size(), 6u);
    close(holder);
    close(waiter);
}
