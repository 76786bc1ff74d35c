#pragma once

// ChangeWatch: tells whether files or folders changed since the last look,
// by their status stamps (change and modification times to the nanosecond,
// size, inode number). A folder's times change whenever a file in it is
// added, removed or replaced by rename, which is how records and settings are
// saved; a file's when it is written in place (a day file grows by appends).
// One stat per path per look, so a window can look once a second and re-read
// its data only when something changed.
//
//     ChangeWatch records;
//     records.Watch({store.accounts.Folder(), store.tasks.Folder()});
//     ... every second:
//     if (records.Changed()) ReloadLists();
#include <string>
#include <sys/types.h>
#include <vector>

class ChangeWatch {
public:
    // Watches these paths from now on: the next Changed() compares with their state now.
    void Watch(std::vector<std::string> paths);
    const std::vector<std::string>& Paths() const { return paths_; }
    // True when a path appeared, vanished or changed since the last look; takes the new state.
    // File times advance in steps of the kernel's clock tick, so a change made
    // in the same step as the last look may leave the time as it was: while a
    // path's time is that close to the last look, the next look counts as a
    // change too.
    bool Changed();

private:
    struct Stamp {
        bool exists = false;
        long long changeSeconds = 0, changeNanoseconds = 0;
        long long modifySeconds = 0, modifyNanoseconds = 0;
        off_t size = 0;
        ino_t inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::string& path);

    // Whether a stamp's time lies within a clock step of the look.
    bool TooCloseToTell(const struct timespec& look) const;

    std::vector<std::string> paths_;
    std::vector<Stamp> stamps_;
    bool unsure_ = false;  // the last look could not tell
};
