#include "store/LClock.h"

#include <gtest/gtest.h>

TEST(Clock, FixedTimeAdvancesOnlyWhenTold) {
    LClock::SetForTesting(1'700'000'000);
    EXPECT_EQ(LClock::Now(), 1'700'000'000);
    LClock::AdvanceForTesting(90);
    EXPECT_EQ(LClock::Now(), 1'700'000'090);
    LClock::UseSystemClock();
    EXPECT_GT(LClock::Now(), 1'700'000'090);
}
