/*
 * Tests period presets, month lengths, period confirmation and remembered dates. The fixture
 * clears remembered dates before and after each test because ConfirmPeriodDates stores confirmed
 * dates that InitialPeriodDays later returns. Teardown also puts the clock back to the system
 * clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "reports/ReportPeriod.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"

namespace {
// Runs a test body in a time zone, restoring UTC afterwards.
class InTimeZone {
public:
    // A TZ change takes effect for local-time conversions only after tzset; the destructor sets
    // UTC, not whatever zone was set before.
    explicit InTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~InTimeZone() {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

// Noon is the default hour, so the moment lies well away from midnight and any daylight-saving
// shift.
std::time_t Local(int y, int mo, int d, int h = 12, int mi = 0, int s = 0) { return LocalTimeOf({y, mo, d}, h, mi, s); }

class ReportPeriodTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetRememberedDates(); }
    void TearDown() override {
        ForgetRememberedDates();
        Clock::UseSystemClock();
    }
};
}  // namespace

TEST_F(ReportPeriodTest, PresetsSelectTheirDays) {
    struct Case {
        CalendarDay today;
        int preset;
        CalendarDay first;
        CalendarDay last;
    } cases[] = {
        {{2026, 3, 15}, kPresetToday, {2026, 3, 15}, {2026, 3, 15}},
        {{2026, 3, 15}, kPresetThisMonth, {2026, 3, 1}, {2026, 3, 15}},
        {{2024, 3, 15}, kPresetLastMonth, {2024, 2, 1}, {2024, 2, 29}},
        {{2026, 3, 15}, kPresetLastMonth, {2026, 2, 1}, {2026, 2, 28}},
        {{2026, 1, 10}, kPresetLastMonth, {2025, 12, 1}, {2025, 12, 31}},
        {{2026, 5, 31}, kPresetLastMonth, {2026, 4, 1}, {2026, 4, 30}},
        {{2026, 6, 20}, kPresetThisYear, {2026, 1, 1}, {2026, 12, 31}},
        {{2026, 6, 20}, kPresetLastYear, {2025, 1, 1}, {2025, 12, 31}},
    };
    // Last month is always a whole calendar month: from 2024-03-15 it ends on February 29, from
    // January it is December of the year before, and from May 31 it ends on April 30. This year
    // runs to December 31, but This month stops at today.
    for (const Case& c : cases) {
        DayRange range;
        ASSERT_TRUE(PresetDays(c.preset, Local(c.today.year, c.today.month, c.today.day), &range));
        EXPECT_EQ(range.first, c.first) << DayText(c.today) << " preset " << c.preset;
        EXPECT_EQ(range.last, c.last) << DayText(c.today) << " preset " << c.preset;
    }
    DayRange untouched;
    // The Select preset chooses no days and returns false.
    EXPECT_FALSE(PresetDays(kPresetSelect, Local(2026, 3, 15), &untouched));
    EXPECT_EQ(PeriodPresetNames().at(kPresetLastYear), "Last year");
}

TEST_F(ReportPeriodTest, FebruaryHas29DaysInEveryYearDivisibleByFour) {
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2026, 2), 28);
    EXPECT_EQ(DaysInMonth(2100, 2), 29);  // the program's rule, kept as it always was
    EXPECT_EQ(DaysInMonth(2026, 4), 30);
    EXPECT_EQ(DaysInMonth(2026, 12), 31);
}

TEST_F(ReportPeriodTest, ConfirmedPeriodRunsFromLocalMidnightToTheLastSecond) {
    InTimeZone newYork("America/New_York");
    ReportPeriod period;
    std::string error;
    // Daylight saving starts on 8 March 2026 inside the range.
    ASSERT_TRUE(ConfirmPeriodDates({{2026, 3, 1}, {2026, 3, 15}}, &period, &error));
    // In New York the start falls at 05:00 UTC under standard time and the end at 03:59:59 UTC
    // under daylight time. The period therefore spans 1292399 seconds, one hour short of 15 full
    // days.
    EXPECT_EQ(period.start, 1772341200);  // 2026-03-01 05:00:00 UTC
    EXPECT_EQ(period.end, 1773633599);    // 2026-03-16 03:59:59 UTC
    EXPECT_TRUE(RememberedDates().confirmed);
    EXPECT_EQ(RememberedDates().startText, "2026-03-01");
    EXPECT_EQ(RememberedDates().endText, "2026-03-15");
}

TEST_F(ReportPeriodTest, StartAfterEndIsRefusedAndLeavesThePeriodAlone) {
    ReportPeriod period;
    period.start = 5;
    period.end = 6;
    std::string error;
    // Equal start and end days are accepted.
    ASSERT_TRUE(ConfirmPeriodDates({{2026, 3, 5}, {2026, 3, 5}}, &period, &error));  // one day is valid
    EXPECT_FALSE(ConfirmPeriodDates({{2026, 3, 6}, {2026, 3, 5}}, &period, &error));
    EXPECT_EQ(error, "Start date should not be later than end date.");
    // The refused call leaves start and end as the previous successful call set them: 2026-03-05
    // from local midnight to 23:59:59.
    EXPECT_EQ(period.start, Local(2026, 3, 5, 0, 0, 0));
    EXPECT_EQ(period.end, Local(2026, 3, 5, 23, 59, 59));
}

TEST_F(ReportPeriodTest, DialogOpensOnThisMonthUntilDatesAreConfirmed) {
    std::time_t now = Local(2026, 3, 15);
    // Before any confirmation the dialog opens on the first of this month through today.
    DayRange first = InitialPeriodDays(now);
    EXPECT_EQ(first.first, (CalendarDay{2026, 3, 1}));
    EXPECT_EQ(first.last, (CalendarDay{2026, 3, 15}));

    ReportPeriod period;
    std::string error;
    ASSERT_TRUE(ConfirmPeriodDates({{2025, 11, 3}, {2026, 1, 9}}, &period, &error));
    // A confirmed range replaces that default for later openings.
    DayRange again = InitialPeriodDays(now);
    EXPECT_EQ(again.first, (CalendarDay{2025, 11, 3}));
    EXPECT_EQ(again.last, (CalendarDay{2026, 1, 9}));
}

TEST(CalendarDays, NextDayFollowsTheGregorianCalendar) {
    const std::pair<CalendarDay, CalendarDay> steps[] = {
        {{2024, 2, 28}, {2024, 2, 29}}, {{2024, 2, 29}, {2024, 3, 1}},  {{2026, 2, 28}, {2026, 3, 1}},
        {{2100, 2, 28}, {2100, 3, 1}},  {{2000, 2, 28}, {2000, 2, 29}}, {{2026, 4, 30}, {2026, 5, 1}},
        {{2026, 12, 31}, {2027, 1, 1}},
    };
    // The steps include 2000 and 2100, so the Gregorian century rules are checked here.
    for (const auto& [day, next] : steps) EXPECT_EQ(NextCalendarDay(day), next) << DayText(day);
}
