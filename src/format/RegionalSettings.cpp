/*
 * Converts between Money and text using the user's symbols and currency digits, and formats
 * durations, clock times and dates for display. FormatMoney splits the magnitude into whole and
 * fraction parts by a power of ten and groups the whole part. ParseMoney scans typed text byte by
 * byte, collects whole and fraction digits, and rebuilds the amount with saturating arithmetic so
 * that any input stays within kMoneyBound. Durations and clock times share one digits-only
 * formatter for non-negative values and use printf for negative ones. The locale's date order is
 * derived once from its date format and cached.
 */
#include "format/RegionalSettings.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <langinfo.h>

namespace {
// Caps the digits kept from typed text, so long input cannot grow the digit strings without limit.
constexpr std::size_t kMaxTypedDigits = 259;
// 10^19 no longer fits: with that many currency digits every amount is all fraction.
constexpr int kMaxPowerOfTen = kMaxCurrencyDigits;

uint64_t PowerOfTen(int exponent) {
    uint64_t power = 1;
    // No overflow check is needed: callers pass at most kMaxPowerOfTen, and 10^18 still fits in
    // uint64_t.
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

std::string Printf(const char* format, auto... values) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, format, values...);
    // snprintf returns the length it wanted, so the result is clamped to what the 128-byte buffer
    // holds; a negative return gives an empty string.
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

std::string WholePart(uint64_t whole, const std::string& thousands) {
    // Groups with at most two thousands symbols: everything above the millions prints in one
    // piece, so 1234567890 becomes "1234,567,890". %.3llu zero-pads the lower groups, so 1005
    // gives "1,005".
    if (whole < 1000) return Printf("%llu", static_cast<unsigned long long>(whole));
    if (whole < 1'000'000)
        return Printf("%llu%s%.3llu", static_cast<unsigned long long>(whole / 1000), thousands.c_str(),
                      static_cast<unsigned long long>(whole % 1000));
    return Printf("%llu%s%.3llu%s%.3llu", static_cast<unsigned long long>(whole / 1'000'000), thousands.c_str(),
                  static_cast<unsigned long long>(whole / 1000 % 1000), thousands.c_str(),
                  static_cast<unsigned long long>(whole % 1000));
}

// value x 10 + digit, held at no more than kMoneyBound + 1 so it never
// overflows and "above the bound" stays visible.
uint64_t ShiftIn(uint64_t value, int digit) {
    // Because value is at most kMoneyBound + 1 (about 10^13), value * 10 + 9 stays far below 2^64.
    return std::min<uint64_t>(value * 10 + static_cast<uint64_t>(digit), kMoneyBound + 1);
}

}  // namespace

std::string FormatMoney(const RegionalSettings& settings, Money amount, std::string_view suffix) {
    std::string text;
    // The magnitude is taken unsigned so that the most negative amount works too.
    uint64_t magnitude = static_cast<uint64_t>(amount);
    if (amount < 0) {
        text += '-';
        // Unsigned negation gives the absolute value: -5 is 2^64 - 5 as unsigned, and 0 minus that
        // wraps to 5. The most negative Money gives 2^63, which still fits.
        magnitude = 0 - magnitude;
    }
    if (settings.currencyOrder == 0) text += settings.currencySymbol;
    const int digits = settings.currencyDigits;
    uint64_t whole = magnitude;
    uint64_t fraction = 0;
    // With more digits than a power of ten can hold, the whole amount is shown as fraction after a
    // zero whole part.
    if (digits > kMaxPowerOfTen) {
        whole = 0;
        fraction = magnitude;
    } else if (digits > 0) {
        // With two digits, 123456 splits into whole 1234 and fraction 56.
        whole = magnitude / PowerOfTen(digits);
        fraction = magnitude % PowerOfTen(digits);
    }
    text += WholePart(whole, settings.thousandsSymbol);
    if (digits > 0)
        text +=
            settings.decimalSymbol + Printf("%.*llu", std::min(digits, 40), static_cast<unsigned long long>(fraction));
    if (settings.currencyOrder == 1) text += settings.currencySymbol;
    text += suffix;
    return text;
}

Money ParseMoney(const RegionalSettings& settings, std::string_view text) {
    // Clamped to 0..18 here, whereas FormatMoney shows larger counts entirely as fraction.
    const int digits = std::clamp(settings.currencyDigits, 0, kMaxCurrencyDigits);
    // Symbols are compared whole: in UTF-8 two different symbols (such as the
    // decimal "٫" and the thousands "٬") may share their first byte.
    auto symbolAt = [&](std::size_t at, const std::string& symbol) {
        return !symbol.empty() && text.substr(at, symbol.size()) == symbol;
    };

    bool negative = false;
    bool inFraction = false;
    std::string wholeDigits, fractionDigits;
    for (std::size_t i = 0; i < text.size();) {
        // Once the fraction has all its digits, the rest of the text is ignored, a later minus
        // sign included: "1.234-" with two digits reads as 1.23.
        if (inFraction && fractionDigits.size() >= static_cast<std::size_t>(digits)) break;
        if (symbolAt(i, settings.currencySymbol)) {
            i += settings.currencySymbol.size();
            continue;
        }
        // Only the first decimal mark switches to the fraction; later ones are skipped byte by
        // byte like other text.
        if (!inFraction && symbolAt(i, settings.decimalSymbol)) {
            inFraction = true;
            i += settings.decimalSymbol.size();
            continue;
        }
        char c = text[i++];
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            std::string& part = inFraction ? fractionDigits : wholeDigits;
            // Digits beyond kMaxTypedDigits in a part are dropped.
            if (part.size() < kMaxTypedDigits) part += c;
        }
    }

    // Leading zeros do not make the number larger.
    wholeDigits.erase(0, std::min(wholeDigits.find_first_not_of('0'), wholeDigits.size()));
    uint64_t value = 0;
    // Fifteen or more significant whole digits are at least 10^14, above kMoneyBound (10^13), so
    // the value jumps straight to the bound. ShiftIn below keeps it saturated.
    if (wholeDigits.size() >= 15)
        value = kMoneyBound;
    else
        for (char c : wholeDigits) value = value * 10 + static_cast<uint64_t>(c - '0');
    // Scales the whole part by 10^digits: "12.5" with two digits gives 1200, and the fraction "5",
    // padded to "50", adds 50 for 1250.
    for (int i = 0; i < digits; ++i) value = ShiftIn(value, 0);
    uint64_t fraction = 0;
    for (char c : fractionDigits) fraction = ShiftIn(fraction, c - '0');
    for (std::size_t i = fractionDigits.size(); i < static_cast<std::size_t>(digits); ++i)
        fraction = ShiftIn(fraction, 0);
    // value and fraction are each at most kMoneyBound + 1, so their sum cannot overflow before the
    // clamp.
    Money result = static_cast<Money>(std::min<uint64_t>(value + fraction, kMoneyBound));
    // The result lies in 0..kMoneyBound, so negating it cannot overflow.
    return negative ? -result : result;
}

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {
// "h:mm:ss" with at least `hourDigits` hour digits, for non-negative seconds.
// Reports format thousands of these: plain digits rather than printf.
std::string HoursMinutesSeconds(int64_t seconds, std::size_t hourDigits) {
    std::string text = std::to_string(seconds / 3600);
    if (text.size() < hourDigits) text.insert(0, hourDigits - text.size(), '0');
    // Minutes and seconds are below 60, so each is written as exactly two digits: 3725 seconds
    // with one hour digit gives "1:02:05".
    for (int64_t part : {seconds % 3600 / 60, seconds % 60}) {
        text += ':';
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    }
    return text;
}
}  // namespace

std::string FormatDuration(int64_t seconds) {
    if (seconds >= 0) return HoursMinutesSeconds(seconds, 1);
    // C++ division and remainder truncate toward zero, so for negative input each printed field
    // keeps the sign.
    return Printf("%lld:%.2lld:%.2lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
}

std::string FormatClockTime(int secondsSinceMidnight) {
    if (secondsSinceMidnight >= 0) return HoursMinutesSeconds(secondsSinceMidnight, 2);
    return Printf("%.2d:%.2d:%.2d", secondsSinceMidnight / 3600, secondsSinceMidnight % 3600 / 60,
                  secondsSinceMidnight % 60);
}

std::string FormatShortDate(std::time_t time, int dateOrder) {
    // Time 0 gives an empty string rather than a date.
    if (time == 0) return {};
    std::tm local{};
    localtime_r(&time, &local);
    // Only the last two digits of the year are kept.
    const int year = (local.tm_year + 1900) % 100, month = local.tm_mon + 1, day = local.tm_mday;
    if (dateOrder == 1) return Printf("%.2d/%.2d/%.2d", day, month, year);
    if (dateOrder == 2) return Printf("%.2d/%.2d/%.2d", year, month, day);
    // Any order other than 1 or 2 is formatted month first.
    return Printf("%.2d/%.2d/%.2d", month, day, year);
}

std::string WeekdayName(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char weekday[64] = "";
    // %A gives the full weekday name in the LC_TIME locale's language.
    std::strftime(weekday, sizeof weekday, "%A", &local);
    return weekday;
}

std::string FormatWeekdayDate(std::time_t time, int dateOrder) {
    return WeekdayName(time) + " " + FormatShortDate(time, dateOrder);
}

std::string FormatShortDate(std::time_t time) { return FormatShortDate(time, DateOrderFromLocale()); }

int DateOrderFromFormat(std::string_view format) {
    // %D stands for month/day/year.
    if (format.find("%D") != std::string_view::npos) return 0;
    auto firstOf = [&](std::initializer_list<std::string_view> codes) -> long {
        for (std::string_view code : codes) {
            std::size_t at = format.find(code);
            if (at != std::string_view::npos) return static_cast<long>(at);
        }
        return -1;  // not found: before every element that is found
    };
    long month = firstOf({"%m"});
    if (month < 0) {
        long b = firstOf({"%b"}), bigB = firstOf({"%B"});
        // Of %b and %B, whichever appears first counts.
        month = b < 0 ? bigB : bigB < 0 ? b : std::min(b, bigB);
    }
    // %h, the same as %b, is tried only when no other month code is present.
    if (month < 0) month = firstOf({"%h"});
    long day = firstOf({"%d", "%e"});
    long y = firstOf({"%y"}), bigY = firstOf({"%Y"});
    long year = y < 0 ? bigY : bigY < 0 ? y : std::min(y, bigY);
    // Year first when both day and month come after it. "%Y-%m-%d" gives year 0, month 3 and day
    // 6, so 2.
    if (day > year && month > year) return 2;
    // Otherwise a month at or after the day means day first: "%d.%m.%y" has day 0 and month 3, so
    // 1, while "%m/%d/%y" gives 0. Positions are equal only when both are missing (-1), which
    // gives 1.
    return month >= day ? 1 : 0;
}

int DateOrderFromLocale() {
    // nl_langinfo reads the LC_TIME locale only at the first call; a later setlocale does not
    // change the result.
    static const int order = DateOrderFromFormat(nl_langinfo(D_FMT));
    return order;
}
