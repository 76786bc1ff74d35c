/*
 * Holds an flock from a forked child: the parent blocks on the ready pipe until the child has the
 * lock, and the destructor writes to the release pipe so the child exits, then reaps it.
 */
#include "LockHolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

LockHolder::LockHolder(const std::string& path, bool exclusive) {
    int ready[2];
    if (pipe(ready) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
        flock(fd, exclusive ? LOCK_EX : LOCK_SH);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(release_[0], &c, 1);
        _exit(0);
    }
    char c;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
}

LockHolder::~LockHolder() {
    char c = 1;
    (void)!write(release_[1], &c, 1);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    close(release_[0]);
    close(release_[1]);
}
