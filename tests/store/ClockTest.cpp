#include "store/LClock.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "tracking/EntryRules.h"

TEST(Clock, FixedTimeAdvancesOnlyWhenTold) {
    LClock::SetForTesting(1'700'000'000);
    EXPECT_EQ(LClock::Now(), 1'700'000'000);
    LClock::AdvanceForTesting(90);
    EXPECT_EQ(LClock::Now(), 1'700'000'090);
    LClock::UseSystemClock();
    EXPECT_GT(LClock::Now(), 1'700'000'090);
}

// A time zone changed while the program runs (the user travels) is followed
// from the next second on, without a restart.
TEST(Clock, FollowsAChangedTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string previous = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t instant = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    LClock::SetForTesting(instant);
    EXPECT_EQ(LocalSecondsOfDay(instant), 22 * 3600 + 13 * 60 + 20);

    setenv("TZ", "Asia/Tokyo", 1);  // no tzset: as when the system's zone changes
    LClock::AdvanceForTesting(1);
    LClock::Now();
    EXPECT_EQ(LocalDateOf(instant), (LCalendarDate{2023, 11, 15}));
    EXPECT_EQ(LocalSecondsOfDay(instant), 7 * 3600 + 13 * 60 + 20);

    LClock::UseSystemClock();
    if (old) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
