#include "store/Clock.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "tracking/EntryRules.h"

TEST(Clock, FixedTimeAdvancesOnlyWhenTold) {
    Clock::SetForTesting(1'700'000'000);
    EXPECT_EQ(Clock::Now(), 1'700'000'000);
    Clock::AdvanceForTesting(90);
    EXPECT_EQ(Clock::Now(), 1'700'000'090);
    Clock::UseSystemClock();
    EXPECT_GT(Clock::Now(), 1'700'000'090);
}

// A time zone changed while the program runs (the user travels) is followed
// from the next second on, without a restart.
TEST(Clock, FollowsAChangedTimeZone) {
    const char* old = std::getenv("TZ");
    const std::string previous = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t instant = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    Clock::SetForTesting(instant);
    EXPECT_EQ(LocalSecondsOfDay(instant), 22 * 3600 + 13 * 60 + 20);

    setenv("TZ", "Asia/Tokyo", 1);  // no tzset: as when the system's zone changes
    Clock::AdvanceForTesting(1);
    Clock::Now();
    EXPECT_EQ(LocalDateOf(instant), (CalendarDate{2023, 11, 15}));
    EXPECT_EQ(LocalSecondsOfDay(instant), 7 * 3600 + 13 * 60 + 20);

    Clock::UseSystemClock();
    if (old)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
