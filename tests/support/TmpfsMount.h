#pragma once

#include <string>

// A small tmpfs mounted on an existing empty folder for one test: a place that
// fills up (its size is fixed) or that is really read-only, even for root
// (tests run as root, which ignores permission bits), after MakeReadOnly.
// Unmounted on destruction, so declare it after the TempHome it lives in.
// Needs the right to mount (CAP_SYS_ADMIN); without it Mounted() is false and
// the test should skip, giving Problem() as the reason.
class TmpfsMount {
public:
    explicit TmpfsMount(const std::string& folder, const std::string& size = "1m");
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    bool MakeReadOnly();

private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};
