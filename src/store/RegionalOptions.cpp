/*
 * Fills the regional settings from the Options record, seeding that record from the current C
 * library locale on the first start. After seeding, every value is still read back through
 * ReadOption, so seeded and stored values get the same defaults and limits.
 */
#include "store/RegionalOptions.h"

#include <algorithm>
#include <clocale>
#include <climits>

#include "format/RegionalSettings.h"
#include "store/DataStore.h"
#include "store/SettingKeys.h"
#include "store/RecordStore.h"

namespace {
// Seeded symbols are cut to 5 bytes, while stored ones are read up to 10 bytes.
constexpr std::size_t kMaxSeededSymbolBytes = 5;
constexpr std::size_t kMaxSymbolBytes = 10;

// At most maxBytes of UTF-8 text, never ending inside a character.
std::string CutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[maxBytes] exists because the text is longer than that. Stepping back over continuation
    // bytes (10xxxxxx) stops on the first byte of a character. Example: "abc€" cut to 5 bytes
    // stops at index 3 and gives "abc".
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// A null or empty locale text takes the fallback, and the fallback is cut as well.
std::string LocaleText(const char* value, const char* fallback) {
    return CutUtf8(value && *value ? value : fallback, kMaxSeededSymbolBytes);
}

// The territory of a locale name such as "en_US.UTF-8" ("US"); "US" when the
// name has none ("C", "C.UTF-8", "POSIX").
std::string CountryCode(const std::string& localeName) {
    std::size_t underscore = localeName.find('_');
    if (underscore == std::string::npos) return "US";
    std::size_t end = localeName.find_first_of(".@", underscore);
    // "de_DE@euro" gives "DE"; "en_" gives an empty territory and therefore "US".
    std::string country = localeName.substr(underscore + 1, end == std::string::npos ? end : end - underscore - 1);
    return country.empty() ? "US" : country;
}

}  // namespace

void SeedRegionalDefaults(Record& options) {
    const lconv* locale = localeconv();
    const char* name = setlocale(LC_MONETARY, nullptr);
    const std::string country = CountryCode(name ? name : "");
    // CHAR_MAX means the locale gives no value, as in the "C" locale, so two digits are used
    // instead.
    const int digits = locale->frac_digits == CHAR_MAX ? 2 : locale->frac_digits;
    using namespace SettingKeys;
    WriteOption(options, kCurrencySymbol, LocaleText(locale->currency_symbol, kCurrencySymbol.defaultValue));
    WriteOption(options, kCurrencyOrder, 0);
    WriteOption(options, kCurrencyDigits, digits);
    WriteOption(options, kDecimalSymbol, LocaleText(locale->decimal_point, kDecimalSymbol.defaultValue));
    WriteOption(options, kThousandsSymbol, LocaleText(locale->thousands_sep, kThousandsSymbol.defaultValue));
    // Letter (1) is the standard paper in the United States and Canada.
    WriteOption(options, kPaperSize, country == "US" || country == "CA" ? 1 : 0);
}

void LoadRegionalSettings(RegionalSettings& settings) {
    Record options;
    options.OpenOrCreate(RecordList(settings.optionsLocation, "Options"), kOptionsRecord);
    // GetBool defaults to false, so seeding runs when Init is absent or reads as false.
    if (!ReadOption(options, SettingKeys::kOptionsSeeded)) {
        SeedRegionalDefaults(options);
        WriteOption(options, SettingKeys::kOptionsSeeded, true);
        options.Commit();
        settings.firstStart = true;
    }
    settings.decimalSymbol = ReadOption(options, SettingKeys::kDecimalSymbol).substr(0, kMaxSymbolBytes);
    settings.thousandsSymbol = ReadOption(options, SettingKeys::kThousandsSymbol).substr(0, kMaxSymbolBytes);
    settings.currencySymbol = ReadOption(options, SettingKeys::kCurrencySymbol).substr(0, kMaxSymbolBytes);
    settings.currencyOrder = ReadOption(options, SettingKeys::kCurrencyOrder);
    settings.currencyDigits = ReadOption(options, SettingKeys::kCurrencyDigits);
}
