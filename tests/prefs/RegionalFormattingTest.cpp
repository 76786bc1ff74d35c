#include <clocale>
#include <gtest/gtest.h>
#include <limits>

#include "format/RegionalSettings.h"

namespace {
RegionalSettings Dollars(int digits = 2, int order = 0) {
    RegionalSettings settings;
    settings.currencyDigits = digits;
    settings.currencyOrder = order;
    return settings;
}

RegionalSettings Euros() {
    RegionalSettings settings;
    settings.currencySymbol = "\xE2\x82\xAC";
    settings.decimalSymbol = ",";
    settings.thousandsSymbol = ".";
    settings.currencyOrder = 1;
    return settings;
}

// Decimal "٫" and thousands "٬": two-byte symbols that share their first byte.
RegionalSettings ArabicSymbols() {
    RegionalSettings settings;
    settings.decimalSymbol = "\xD9\xAB";
    settings.thousandsSymbol = "\xD9\xAC";
    return settings;
}
}  // namespace

TEST(FormatMoney, Table) {
    struct Case {
        RegionalSettings settings;
        Money amount;
        const char* text;
    };
    const Case cases[] = {
        {Dollars(), 0, "$0.00"},
        {Dollars(), 5, "$0.05"},
        {Dollars(), 123456, "$1,234.56"},
        {Dollars(), -250, "-$2.50"},
        {Dollars(2, 1), 123456, "1,234.56$"},
        {Dollars(2, 7), 123456, "1,234.56"},
        {Dollars(0), 1234, "$1,234"},
        {Dollars(1), 5, "$0.5"},
        {Dollars(), 2'500'000'000, "$25,000,000.00"},
        {Dollars(), 123'456'789'012, "$1234,567,890.12"},
        {Dollars(), 100'000, "$1,000.00"},
        {Dollars(), 99'999'999, "$999,999.99"},
        {Dollars(), 100'000'000, "$1,000,000.00"},
        {Dollars(0), std::numeric_limits<Money>::max(), "$9223372036854,775,807"},
        {Dollars(0), std::numeric_limits<Money>::min(), "-$9223372036854,775,808"},
        {Dollars(20), 5, "$0.00000000000000000005"},
        {Euros(), 1'234'567, "12.345,67\xE2\x82\xAC"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatMoney(c.settings, c.amount), c.text) << c.amount;
    EXPECT_EQ(FormatMoney(Dollars(), 4000, " "), "$40.00 ");
}

TEST(ParseMoney, Table) {
    struct Case {
        RegionalSettings settings;
        const char* text;
        Money amount;
    };
    const Case cases[] = {
        {Dollars(), "$1,234.5", 123450},
        {Dollars(), "12.345", 1234},
        {Dollars(), "1.2.3", 123},
        {Dollars(), "abc", 0},
        {Dollars(), "40", 4000},
        {Dollars(), " -$2.50", -250},
        {Dollars(), "2.5-0", -250},
        {Dollars(), "2.50-", 250},  // the scan ended with the second fraction digit
        {Dollars(0), "12.50", 12},
        {Dollars(0), "$1,234", 1234},
        {Dollars(1), "0.55", 5},
        {Dollars(), "100000000000", kMoneyBound},
        {Dollars(), "99999999999999", kMoneyBound},
        {Dollars(), "123456789012345678901234567890", kMoneyBound},
        {Dollars(), "-123456789012345678901234567890", -kMoneyBound},
        {Dollars(), "99999999999.99", 9'999'999'999'999},
        {Dollars(), "00000000000000000012.00", 1200},
        {Dollars(25), "1", kMoneyBound},
        {Euros(), "12.345,67\xE2\x82\xAC", 1'234'567},
        {Euros(), "\xE2\x82 5", 500},  // a partial symbol is skipped as far as it matches
        {ArabicSymbols(),
         "74\xD9\xAC"
         "055\xD9\xAB"
         "68",
         7'405'568},
        {Dollars(2'000'000'000), "1", kMoneyBound},  // digits held at 18, not counted out one by one
    };
    for (const Case& c : cases) EXPECT_EQ(ParseMoney(c.settings, c.text), c.amount) << c.text;
}

TEST(ParseMoney, ReadsBackWhatFormatMoneyWrote) {
    for (const RegionalSettings& settings : {Dollars(), Dollars(0), Dollars(1, 1), Euros(), ArabicSymbols()})
        for (Money amount : {Money{0}, Money{7}, Money{123456}, Money{-98765}, Money{999'999'999'999}})
            EXPECT_EQ(ParseMoney(settings, FormatMoney(settings, amount)), amount) << FormatMoney(settings, amount);
}

TEST(RegionalText, DigitsDurationsAndClockTimes) {
    EXPECT_TRUE(HasDigit("x1"));
    EXPECT_FALSE(HasDigit("$.,- "));
    EXPECT_EQ(FormatDuration(0), "0:00:00");
    EXPECT_EQ(FormatDuration(5400), "1:30:00");
    EXPECT_EQ(FormatDuration(100 * 3600 + 61), "100:01:01");
    EXPECT_EQ(FormatDuration(-90), "0:-01:-30");
    EXPECT_EQ(FormatClockTime(0), "00:00:00");
    EXPECT_EQ(FormatClockTime(3600 + 5 * 60 + 9), "01:05:09");
    EXPECT_EQ(FormatClockTime(86399), "23:59:59");
}

TEST(DateOrder, FromFormat) {
    struct Case {
        const char* format;
        int order;
    };
    // A missing month ("%d") counts as coming first.
    const Case cases[] = {
        {"%m/%d/%Y", 0}, {"%d.%m.%y", 1},  {"%d/%m/%Y", 1}, {"%Y-%m-%d", 2}, {"%D", 0}, {"%y/%d/%m", 2},
        {"%e %B %Y", 1}, {"%b %e, %Y", 0}, {"%h %d %y", 0}, {"%Y %e %b", 2}, {"%d", 0}, {"", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(DateOrderFromFormat(c.format), c.order) << c.format;
}

TEST(DateOrder, ShortDatesInLocalTime) {
    setenv("TZ", "America/New_York", 1);
    tzset();
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 2;
    noon.tm_mday = 5;
    noon.tm_hour = 23;
    noon.tm_isdst = -1;
    std::time_t time = mktime(&noon);  // 04:00 on 6 March in UTC
    EXPECT_EQ(FormatShortDate(time, 1), "05/03/26");
    EXPECT_EQ(FormatShortDate(time, 0), "03/05/26");
    EXPECT_EQ(FormatShortDate(time, 2), "26/03/05");
    EXPECT_EQ(FormatShortDate(0, 1), "");
    setenv("TZ", "UTC", 1);
    tzset();
}

TEST(DateOrder, FromTheProcessLocaleOnce) {
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "run scripts/setup to generate the test locales";
    EXPECT_EQ(DateOrderFromLocale(), 1);
    setlocale(LC_ALL, "en_US.UTF-8");
    EXPECT_EQ(DateOrderFromLocale(), 1) << "kept for the life of the process";
    setlocale(LC_ALL, "C");
}
