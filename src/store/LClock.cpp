/*
 * Gives the current time from the system clock, or a fixed time that can be advanced once tests
 * set one, until UseSystemClock.
 */
#include "store/LClock.h"

#include <atomic>

namespace {
std::atomic<bool> g_fixed{false};
std::atomic<std::time_t> g_now{0};
}  // namespace

std::time_t LClock::Now() { return g_fixed ? g_now.load() : std::time(nullptr); }

void LClock::SetForTesting(std::time_t now) {
    g_now = now;
    g_fixed = true;
}

void LClock::AdvanceForTesting(std::time_t seconds) { g_now += seconds; }

void LClock::UseSystemClock() { g_fixed = false; }
