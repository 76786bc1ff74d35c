#include "store/Clock.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::time_t> g_now{0};

// The system time zone can change while the program runs (a user who
// travels, a new /etc/localtime); localtime_r keeps the zone it read first.
// Every conversion follows a reading of the clock, so the zone is read again
// here whenever the second has changed: at most once a second.
void FollowTimeZone(std::time_t now) {
    static std::atomic<std::time_t> lastRead{0};
    if (lastRead.exchange(now) != now) tzset();
}
}  // namespace

std::time_t Clock::Now() {
    const std::time_t now = g_fixed ? g_now.load() : std::time(nullptr);
    FollowTimeZone(now);
    return now;
}

void Clock::SetForTesting(std::time_t now) {
    g_now = now;
    g_fixed = true;
}

void Clock::AdvanceForTesting(std::time_t seconds) { g_now += seconds; }

void Clock::UseSystemClock() { g_fixed = false; }
