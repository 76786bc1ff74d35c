#pragma once

#include <sys/types.h>

#include <string>

// A real second process that holds an flock on a file (creating it when
// missing) from construction until destruction.
class LockHolder {
public:
    explicit LockHolder(const std::string& path, bool exclusive = true);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
};
