#pragma once

#include <ctime>

// The one source of "now" for the whole program; reading it also follows a
// change of the system time zone (at most once a second). Tests fix it (and advance it)
// so that time-dependent logic runs without sleeps; the program uses the
// system clock.
class Clock {
public:
    static std::time_t Now();

    // While set, Now() returns this value instead of the system time.
    static void SetForTesting(std::time_t now);
    static void AdvanceForTesting(std::time_t seconds);
    static void UseSystemClock();
};
