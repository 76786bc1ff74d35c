#pragma once

#include <string>

// A folder that is really read-only, even for root (tests run as root, which
// ignores permission bits): a small tmpfs mounted on the given existing empty
// folder, writable until MakeReadOnly, then remounted read-only. Unmounted on
// destruction. Needs the right to mount (CAP_SYS_ADMIN); without it Mounted()
// is false and the test should skip, giving Problem() as the reason.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::string& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Problem() const { return problem_; }
    bool MakeReadOnly();

private:
    std::string folder_;
    bool mounted_ = false;
    std::string problem_;
};
