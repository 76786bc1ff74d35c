#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "format/Money.h"

// The user's money format, from the "Options" record, and the date order of
// the locale. Every amount the program shows or reads goes through these.
struct RegionalSettings {
    std::string decimalSymbol = ".";    // "DecimalSymbol", at most 10 bytes
    std::string thousandsSymbol = ",";  // "ThousandsSymbol", at most 10 bytes
    std::string currencySymbol = "$";   // "CurrencySymbol", at most 10 bytes
    int currencyOrder = 0;              // "CurrencyOrder": 0 symbol first, 1 symbol last
    int currencyDigits = 2;             // "CurrencyDigits": decimals of every Money amount
    int dateOrder = 0;                  // 0 month/day/year, 1 day/month/year, 2 year/month/day
    std::string optionsLocation;        // the folder that holds the "Options" list
    bool firstStart = false;            // the locale defaults were just written
};

// The most currency digits an amount is read or written with (a larger stored
// value is held here: 10^19 no longer fits in Money).
constexpr int kMaxCurrencyDigits = 18;

// Money as text: sign, symbol (order 0), whole part with at most two thousands
// symbols, decimal symbol and `currencyDigits` fraction digits, symbol
// (order 1), then the suffix. With "$" and two digits 123456 is "$1,234.56"
// and 123456789012 is "$1234,567,890.12".
std::string FormatMoney(const RegionalSettings& settings, Money amount, std::string_view suffix = "");

// Typed text as Money: digits before the first decimal mark are the whole
// part, up to `currencyDigits` digits after it the fraction (more are cut);
// a "-" anywhere makes it negative, the currency symbol and every other byte
// are skipped. Saturates at kMoneyBound. Callers refuse text without a digit
// (HasDigit) first.
Money ParseMoney(const RegionalSettings& settings, std::string_view text);

bool HasDigit(std::string_view text);

// "%d:%.2d:%.2d": hours without upper bound, minutes, seconds.
std::string FormatDuration(int64_t seconds);
// "%.2d:%.2d:%.2d" of seconds since midnight.
std::string FormatClockTime(int secondsSinceMidnight);
// The local date of the time as two-digit fields joined by "/" in the date
// order; empty for time 0.
std::string FormatShortDate(std::time_t time, int dateOrder);
std::string FormatShortDate(std::time_t time);  // with DateOrderFromLocale()
// The local weekday of a time in the language of the locale (LC_TIME): "Thursday".
std::string WeekdayName(std::time_t time);
// The weekday in the language of the locale (LC_TIME), then the short date:
// "Thursday 03/05/26", "Donnerstag 05/03/26".
std::string FormatWeekdayDate(std::time_t time, int dateOrder);

// The date order of a C library date format such as "%d.%m.%y" (1).
int DateOrderFromFormat(std::string_view dateFormat);
// The date order of the current locale's date format, worked out on the first
// call and kept for the life of the process.
int DateOrderFromLocale();
