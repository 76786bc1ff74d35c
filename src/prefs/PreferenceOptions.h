#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/DataStore.h"
#include "format/Money.h"
#include "store/SettingKeys.h"

// The values the two preference pages edit, read from and written to the
// "Options" record of the store (and a few keys of the settings section
// "Settings"). The pages load them when the sheet opens and store them when it
// is confirmed; nothing here shows anything to the user.

// Page "General".
struct GeneralOptions {
    bool startupResumeTask = SettingKeys::kStartupResumeTask.defaultValue;
    bool stopIfIdle = SettingKeys::kStopIfIdle.defaultValue;
    int idleMinutes = SettingKeys::kIdleMinutes.defaultValue;  // within kIdleMinutes' limits when loaded
    bool resumeIfActive = SettingKeys::kResumeIfActive.defaultValue;
    Money defaultHourlyRate = SettingKeys::kDefaultHourlyRate.defaultValue;
    int defaultEntryStart = 8 * 3600;  // "DefaultEntryStart" in "Settings", seconds since midnight
};

// The idle minutes the page offers.
inline constexpr int kMinIdleMinutes = SettingKeys::kIdleMinutes.least;
inline constexpr int kMaxIdleMinutes = SettingKeys::kIdleMinutes.most;

GeneralOptions LoadGeneralOptions(const DataStore& store);
// "DefaultEntryStart" is written as "%.2d:%.2d:%.2d".
void StoreGeneralOptions(const DataStore& store, const GeneralOptions& options);

// The default hourly rate as typed (in the store's money format): the message
// that refuses it, or nothing and *rate set.
std::optional<std::string> CheckDefaultRateText(const RegionalSettings& settings, std::string_view text, Money* rate);

// Page "Other". Currency digits are not stored with the rest: a change of
// them goes through ChangeCurrencyDigits once the user has confirmed it.
struct OtherOptions {
    std::string currencySymbol = SettingKeys::kCurrencySymbol.defaultValue;  // stored as typed
    int currencyOrder = SettingKeys::kCurrencyOrder.defaultValue;
    int currencyDigits = SettingKeys::kCurrencyDigits.defaultValue;
    std::string decimalSymbol = SettingKeys::kDecimalSymbol.defaultValue;      // empty is stored as the default
    std::string thousandsSymbol = SettingKeys::kThousandsSymbol.defaultValue;  // may be empty
    int paperSize = SettingKeys::kPaperSize.defaultValue;  // 0 A4, 1 Letter, 2 Legal (other stored values load as 0)
    bool hotKeyInUse = SettingKeys::kHotKeyInUse.defaultValue;
};

OtherOptions LoadOtherOptions(const DataStore& store);
// Everything of the page but the currency digits.
void StoreOtherOptions(const DataStore& store, const OtherOptions& options);

// The stored "CurrencyDigits" (absent: 2).
int StoredCurrencyDigits(const DataStore& store);

// An amount kept in stored units of fromDigits currency digits, in units of
// toDigits: times 10 for each digit added, divided by 10 (fraction dropped)
// for each digit removed. Nothing when the amount is negative or the result
// would not fit.
std::optional<Money> RescaleMoney(Money amount, int fromDigits, int toDigits);

// Switches every stored amount to newDigits currency digits and then stores
// "CurrencyDigits": the "HourlyRate" of every account and every task and the
// option "DefaultHourlyRate" are rescaled (RescaleMoney); an amount that
// cannot be rescaled (negative, such as a task's "no own rate" -1, or too
// large) is left as it is. Nothing happens when the digits do not change.
void ChangeCurrencyDigits(const DataStore& store, int newDigits);
