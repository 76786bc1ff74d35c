/*
 * Tests the entry rules. Duration text in H:MM is read and written, and overlaps between a new
 * period and a stored one are classified. Local times are converted between instants and
 * wall-clock readings across daylight-saving changes, dates are stepped and strict date text is
 * parsed. Cases that depend on local time set a zone with ScopedTimeZone.
 */
#include "tracking/EntryRules.h"

#include <gtest/gtest.h>

#include "TimeZone.h"

TEST(DurationField, ReadsHoursAndMinutes) {
    const std::string kHours = "Please enter a reasonable number of hours.";
    const std::string kTooMany = "The number of hours must be lower than 500000.";
    const std::string kMinutes = "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive.";
    struct Case {
        std::string text;
        int seconds;          // when accepted
        std::string message;  // when refused
    } cases[] = {
        {"", 0, ""},
        {"1:60", 7200, ""},
        {"1:5", 3900, ""},
        {"2", 7200, ""},
        {"0:00", 0, ""},
        {"12:30", 45000, ""},
        {"499999:60", 1800000000, ""},
        {"500000:00", 0, kTooMany},  // "lower than 500000", as the message says
        {"1:075", 0, kMinutes},
        {"1:61", 0, kMinutes},
        {"1:-5", 0, kMinutes},
        {"500001:00", 0, kTooMany},
        {"99999999999999999999:00", 0, kTooMany},
        {":30", 0, kHours},
        {"-1:00", 0, kHours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DurationReading reading = ReadDurationField(c.text);
        EXPECT_EQ(reading.ok, c.message.empty());
        EXPECT_EQ(reading.message, c.message);
        if (reading.ok) {
            EXPECT_EQ(reading.seconds, c.seconds);
        }
    }
}

TEST(DurationField, WritesWholeMinutes) {
    // Leftover seconds are dropped, so 3659 shows as "1:00". 1800000000 is written as "500000:00",
    // text that ReadDurationField refuses.
    EXPECT_EQ(DurationFieldText(3900), "1:05");
    EXPECT_EQ(DurationFieldText(45000), "12:30");
    EXPECT_EQ(DurationFieldText(0), "0:00");
    EXPECT_EQ(DurationFieldText(3659), "1:00");
    EXPECT_EQ(DurationFieldText(1800000000), "500000:00");
}

TEST(Overlap, PeriodCodes) {
    // New period against a stored 10:00-11:00 (36000, 3600 s).
    struct Case {
        const char* what;
        int start, duration;
        OverlapCode code;
    } cases[] = {
        {"runs into the stored one", 34200, 3600, kOverlapRunsInto},     // 09:30-10:30
        {"the stored one runs into it", 37800, 3600, kOverlapRunsFrom},  // 10:30-11:30
        {"inside it", 36600, 1200, kOverlapInside},                      // 10:10-10:30
        {"same period", 36000, 3600, kOverlapInside},
        {"covers it", 32400, 10800, kOverlapCovers},        // 09:00-12:00
        {"ends where it starts", 32400, 3600, kNoOverlap},  // 09:00-10:00
        {"starts where it ends", 39600, 600, kNoOverlap},   // 11:00-11:10
        {"earlier", 3600, 600, kNoOverlap},
    };
    // Periods are half-open, so sharing only an end point is no overlap. An identical period
    // counts as inside.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OverlapOfInstants(c.start, c.start + c.duration, 36000, 39600), c.code);
    }
    // The end wraps around midnight: 84600 + 5400 = 90000 becomes 3600, and 0 - 60 becomes 86340.
    EXPECT_EQ(EndTimeOfDay(84600, 5400), 3600);
    EXPECT_EQ(EndTimeOfDay(0, -60), 86340);
}

TEST(Overlap, InstantCodes) {
    // Existing [1000, 2000).
    EXPECT_EQ(OverlapOfInstants(500, 1500, 1000, 2000), kOverlapRunsInto);
    EXPECT_EQ(OverlapOfInstants(1500, 2500, 1000, 2000), kOverlapRunsFrom);
    EXPECT_EQ(OverlapOfInstants(1200, 1800, 1000, 2000), kOverlapInside);
    EXPECT_EQ(OverlapOfInstants(500, 2500, 1000, 2000), kOverlapCovers);
    EXPECT_EQ(OverlapOfInstants(500, 1000, 1000, 2000), kNoOverlap);
    EXPECT_EQ(OverlapOfInstants(2000, 2500, 1000, 2000), kNoOverlap);
}

TEST(LocalTimes, FollowDaylightSaving) {
    ScopedTimeZone london("Europe/London");
    // Clocks go forward at 01:00 GMT on 2024-03-31: noon that day is 11:00 UTC.
    const std::time_t noon = LocalInstant({2024, 3, 31}, 12 * 3600);
    EXPECT_EQ(noon, 1711882800);
    EXPECT_EQ(LocalSecondsOfDay(noon), 12 * 3600);
    EXPECT_EQ(LocalDateOf(noon), (CalendarDate{2024, 3, 31}));
    EXPECT_EQ(DateText(LocalDateOf(noon)), "2024-03-31");
    // Local midnight of the next day is 23 hours later.
    EXPECT_EQ(LocalInstant({2024, 4, 1}, 0) - LocalInstant({2024, 3, 31}, 0), 23 * 3600);

    ScopedTimeZone newYork("America/New_York");
    // Clocks go back on 2024-11-03: that day has 25 hours.
    EXPECT_EQ(LocalInstant({2024, 11, 4}, 0) - LocalInstant({2024, 11, 3}, 0), 25 * 3600);
}

TEST(Dates, NeighbourDateCountsWholeDays) {
    ScopedTimeZone london("Europe/London");
    struct Case {
        CalendarDate from;
        int days;
        CalendarDate expected;
    };
    // Stepping is by calendar days, so a step into or out of the 23-hour day still lands on the
    // next date. The century case needs more seconds than an int holds.
    const Case cases[] = {
        {{2024, 3, 30}, 1, {2024, 3, 31}},    // into the 23-hour day
        {{2024, 3, 31}, 1, {2024, 4, 1}},     // out of it
        {{2024, 1, 1}, -1, {2023, 12, 31}},   // back over a year's end
        {{2024, 1, 1}, 36524, {2124, 1, 1}},  // a century (2100 is no leap year): more seconds than an int holds
        {{2124, 1, 1}, -36524, {2024, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DateText(c.from) + " " + std::to_string(c.days));
        EXPECT_EQ(NeighbourDate(c.from, c.days), c.expected);
    }
}

// Accepts only a four-digit year from 1900 on and a month and day of one or two digits that make a
// real date. Surrounding spaces and trailing text are refused.
TEST(Dates, OneStrictReader) {
    ScopedTimeZone zone("Europe/London");
    struct Case {
        const char* text;
        std::optional<CalendarDate> date;
    } cases[] = {
        {"2024-03-07", CalendarDate{2024, 3, 7}},
        {"2024-3-6", CalendarDate{2024, 3, 6}},
        {"2024-02-29", CalendarDate{2024, 2, 29}},
        {"1900-01-01", CalendarDate{1900, 1, 1}},
        {"2024-02-30", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"2024-04-31", std::nullopt},
        {"0000-01-01", std::nullopt},
        {"-001-01-01", std::nullopt},
        {"1899-12-31", std::nullopt},
        {" 2024-1-1", std::nullopt},
        {"2024-1-1 ", std::nullopt},
        {"24-01-01", std::nullopt},
        {"02024-01-01", std::nullopt},
        {"2024-001-01", std::nullopt},
        {"2024-13-01", std::nullopt},
        {"2024-01-00", std::nullopt},
        {"2024-01-01x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadStrictDate(c.text), c.date);
    }
}

TEST(LocalTimes, ElapsedSecondsAcrossClockChanges) {
    ScopedTimeZone london("Europe/London");
    // Clocks go forward at 01:00 on 2024-03-31 and back at 02:00 on 2024-10-27.
    EXPECT_EQ(ElapsedSeconds({2024, 3, 31}, 0 * 3600 + 1800, 2 * 3600 + 1800), 3600);
    EXPECT_EQ(ElapsedSeconds({2024, 3, 30}, 22 * 3600, 3 * 3600), 4 * 3600) << "overnight into the change";
    EXPECT_EQ(ElapsedSeconds({2024, 10, 27}, 0, 3 * 3600), 4 * 3600);
    EXPECT_EQ(ElapsedSeconds({2024, 3, 7}, 22 * 3600, 3600), 3 * 3600);
    ScopedTimeZone newYork("America/New_York");
    EXPECT_EQ(ElapsedSeconds({2024, 3, 10}, 3600 + 1800, 3 * 3600 + 1800), 3600) << "01:30-03:30, spring forward";
}
