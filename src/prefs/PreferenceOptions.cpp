/*
 * Loads and stores the preference pages' values. Most live in the options record of the data store
 * and are read and written with ReadOption and WriteOption, with one Commit per store; the default
 * entry start and the hot-key flag go through ReadSetting and WriteSetting instead. Changing the
 * number of currency digits rescales the hourly rates in the account and task lists and the
 * default rate. It then records the new digit count in the options record, so amounts keep their
 * value in currency units.
 */
#include "prefs/PreferenceOptions.h"

#include <algorithm>
#include <limits>

#include "tracking/EntryTime.h"
#include "tracking/RecordRules.h"
#include "store/SettingKeys.h"

namespace {
constexpr int kSecondsPerDay = 86400;

// OpenOrCreate lets loading work on a store that has no options record yet.
void OpenOptions(const DataStore& store, Record& options) { options.OpenOrCreate(store.options, kOptionsRecord); }

// Rescales the money field of the record in place when it holds a rescalable amount.
void RescaleField(Record& record, const char* field, int fromDigits, int toDigits) {
    const Money amount = record.GetInt64(field, 0);
    std::optional<Money> rescaled = RescaleMoney(amount, fromDigits, toDigits);
    // Written only when the rescale succeeds and changes the value, so negative amounts and ones
    // that would overflow stay as stored.
    if (rescaled && *rescaled != amount) record.SetInt64(field, *rescaled);
}

void RescaleList(const RecordList& list, int fromDigits, int toDigits) {
    Record record;
    // The walk moves the shared record through the list, and each record's hourly rate is rescaled
    // in place.
    for (RecordWalk walk(list, record); !walk.AtEnd(); walk.Next())
        RescaleField(record, kFieldHourlyRate, fromDigits, toDigits);
}
}  // namespace

GeneralOptions LoadGeneralOptions(const DataStore& store) {
    Record record;
    OpenOptions(store, record);
    GeneralOptions options;
    options.startupResumeTask = ReadOption(record, SettingKeys::kStartupResumeTask);
    options.stopIfIdle = ReadOption(record, SettingKeys::kStopIfIdle);
    options.idleMinutes = ReadOption(record, SettingKeys::kIdleMinutes);
    options.resumeIfActive = ReadOption(record, SettingKeys::kResumeIfActive);
    options.defaultHourlyRate = ReadOption(record, SettingKeys::kDefaultHourlyRate);
    // "8:00 AM" reads as 08:00:00: the text after the numbers is ignored.
    const long long start = HmsSeconds(ReadSetting(SettingKeys::kDefaultEntryStart));
    // Wraps the seconds into one day, so the result is always a time of day: 90000 becomes 3600
    // (01:00) and -3600 becomes 82800 (23:00).
    options.defaultEntryStart = static_cast<int>((start % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay);
    return options;
}

void StoreGeneralOptions(const DataStore& store, const GeneralOptions& options) {
    Record record;
    OpenOptions(store, record);
    using namespace SettingKeys;
    WriteOption(record, kDefaultHourlyRate, options.defaultHourlyRate);
    WriteOption(record, kStartupResumeTask, options.startupResumeTask);
    WriteOption(record, kStopIfIdle, options.stopIfIdle);
    WriteOption(record, kIdleMinutes, options.idleMinutes);
    WriteOption(record, kResumeIfActive, options.resumeIfActive);
    record.Commit();
    // Written after the commit as "hh:mm:ss" text, which HmsSeconds reads back on load.
    WriteSetting(kDefaultEntryStart, FormatClockTime(options.defaultEntryStart));
}

std::optional<std::string> CheckDefaultRateText(const RegionalSettings& settings, std::string_view text, Money* rate) {
    // Text without a digit is refused before parsing, since ParseMoney would read it as zero.
    if (!HasDigit(text)) return "Enter a proper hourly rate.";
    const Money parsed = ParseMoney(settings, text);
    // CheckRateAmount decides the allowed range; *rate is set only when the amount passes.
    if (RuleResult refused = CheckRateAmount(parsed)) return refused->message;
    *rate = parsed;
    return std::nullopt;
}

OtherOptions LoadOtherOptions(const DataStore& store) {
    Record record;
    OpenOptions(store, record);
    OtherOptions options;
    options.currencySymbol = ReadOption(record, SettingKeys::kCurrencySymbol);
    options.currencyOrder = ReadOption(record, SettingKeys::kCurrencyOrder);
    options.currencyDigits = ReadOption(record, SettingKeys::kCurrencyDigits);
    options.decimalSymbol = ReadOption(record, SettingKeys::kDecimalSymbol);
    options.thousandsSymbol = ReadOption(record, SettingKeys::kThousandsSymbol);
    options.paperSize = ReadOption(record, SettingKeys::kPaperSize);
    options.hotKeyInUse = ReadSetting(SettingKeys::kHotKeyInUse);
    return options;
}

void StoreOtherOptions(const DataStore& store, const OtherOptions& options) {
    Record record;
    OpenOptions(store, record);
    using namespace SettingKeys;
    WriteOption(record, kCurrencySymbol, options.currencySymbol);
    WriteOption(record, kCurrencyOrder, options.currencyOrder);
    const std::string& decimalSymbol = options.decimalSymbol;
    // An empty decimal symbol is stored as the option's default instead; an empty symbol would
    // leave ParseMoney no decimal mark to find.
    WriteOption(record, kDecimalSymbol, decimalSymbol.empty() ? kDecimalSymbol.defaultValue : decimalSymbol);
    WriteOption(record, kThousandsSymbol, options.thousandsSymbol);
    WriteOption(record, kPaperSize, options.paperSize);
    record.Commit();
    WriteSetting(kHotKeyInUse, options.hotKeyInUse);
}

int StoredCurrencyDigits(const DataStore& store) {
    Record record;
    OpenOptions(store, record);
    // Read on its own so that ChangeCurrencyDigits can compare the stored count with the new one
    // before anything is rescaled.
    return ReadOption(record, SettingKeys::kCurrencyDigits);
}

std::optional<Money> RescaleMoney(Money amount, int fromDigits, int toDigits) {
    // Negative amounts are not rescaled and give nullopt.
    if (amount < 0) return std::nullopt;
    // Fewer digits drop trailing ones by truncation: 12345 going from 2 digits to 0 becomes 123.
    // Negative digit counts are treated as 0.
    for (int digits = std::max(fromDigits, 0); digits > std::max(toDigits, 0); --digits) amount /= 10;
    for (int digits = std::max(fromDigits, 0); digits < std::max(toDigits, 0); ++digits) {
        // More digits multiply by ten, giving nullopt before the product would leave the Money
        // range: 123 going from 0 digits to 2 becomes 12300.
        if (amount > std::numeric_limits<Money>::max() / 10) return std::nullopt;
        amount *= 10;
    }
    return amount;
}

void ChangeCurrencyDigits(const DataStore& store, int newDigits) {
    const int oldDigits = StoredCurrencyDigits(store);
    // Equal counts return at once, so no rate is rewritten.
    if (newDigits == oldDigits) return;
    RescaleList(store.accounts, oldDigits, newDigits);
    RescaleList(store.tasks, oldDigits, newDigits);
    Record record;
    OpenOptions(store, record);
    // The default rate is rescaled in the same record and commit that stores the new digit count,
    // after both lists have been rescaled.
    RescaleField(record, SettingKeys::kDefaultHourlyRate.name, oldDigits, newDigits);
    WriteOption(record, SettingKeys::kCurrencyDigits, newDigits);
    record.Commit();
}
