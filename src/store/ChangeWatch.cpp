/*
 * Detects changes to watched paths by comparing stat stamps. Watch records a stamp per path;
 * Changed takes fresh stamps, stores them and reports a change when any differs or when the
 * previous look came too close to a stamp's time to be sure.
 */
#include "store/ChangeWatch.h"

#include <algorithm>
#include <sys/stat.h>
#include <time.h>

namespace {
// Longer than a kernel clock step (1 to 10 ms) with room to spare.
constexpr long long kClockStepNanoseconds = 30'000'000;

// Nanoseconds since the epoch fit easily in a long long.
long long Nanoseconds(long long seconds, long long nanoseconds) { return seconds * 1'000'000'000LL + nanoseconds; }

struct timespec Now() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}
}  // namespace

ChangeWatch::Stamp ChangeWatch::StampOf(const std::string& path) {
    struct stat status {};
    Stamp stamp;
    // A missing path keeps the default stamp, so appearing and vanishing show as a change of
    // exists.
    if (stat(path.c_str(), &status) != 0) return stamp;
    stamp.exists = true;
    stamp.changeSeconds = status.st_ctim.tv_sec;
    stamp.changeNanoseconds = status.st_ctim.tv_nsec;
    stamp.modifySeconds = status.st_mtim.tv_sec;
    stamp.modifyNanoseconds = status.st_mtim.tv_nsec;
    stamp.size = status.st_size;
    stamp.inode = status.st_ino;
    return stamp;
}

void ChangeWatch::Watch(std::vector<std::string> paths) {
    paths_ = std::move(paths);
    stamps_.clear();
    for (const std::string& path : paths_) stamps_.push_back(StampOf(path));
    // Watch can be unsure too, so the first Changed reports a change made within 30 ms before
    // Watch.
    unsure_ = TooCloseToTell(Now());
}

bool ChangeWatch::TooCloseToTell(const struct timespec& look) const {
    const long long lookTime = Nanoseconds(look.tv_sec, look.tv_nsec);
    for (const Stamp& stamp : stamps_) {
        if (!stamp.exists) continue;
        const long long latest = std::max(Nanoseconds(stamp.changeSeconds, stamp.changeNanoseconds),
                                          Nanoseconds(stamp.modifySeconds, stamp.modifyNanoseconds));
        // Example: a look at time t and a modification at t - 10 ms lie within the 30 ms step, so
        // this returns true.
        if (latest > lookTime - kClockStepNanoseconds) return true;
    }
    return false;
}

bool ChangeWatch::Changed() {
    // The time is taken before the stats, so a change stamped during them still falls within the
    // step and is counted next time.
    const struct timespec look = Now();
    bool changed = unsure_;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        Stamp now = StampOf(paths_[i]);
        if (now == stamps_[i]) continue;
        stamps_[i] = now;
        changed = true;
    }
    // Judged against the newly stored stamps.
    unsure_ = TooCloseToTell(look);
    return changed;
}
