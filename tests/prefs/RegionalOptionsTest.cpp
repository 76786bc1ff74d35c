#include <clocale>
#include <gtest/gtest.h>

#include "store/RegionalOptions.h"
#include "format/RegionalSettings.h"
#include "store/RecordStore.h"
#include "support/TempHome.h"

namespace {
struct LocaleGuard {
    explicit LocaleGuard(const char* name) { ok = setlocale(LC_ALL, name) != nullptr; }
    ~LocaleGuard() { setlocale(LC_ALL, "C"); }
    bool ok;
};

std::string OptionsFile(const TempHome& home) { return ReadFileBytes(home.DataFolder() + "/Options/Options.dat"); }
}  // namespace

TEST(LoadRegionalSettings, SeedsTheOptionsRecordFromTheLocaleOnce) {
    struct Case {
        const char* locale;
        const char* file;
        const char* money;
    };
    const Case cases[] = {
        {"en_US.UTF-8",
         "CurrencySymbol=%24&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=1&Init=1",
         "$1,234,567.89"},
        {"de_DE.UTF-8",
         "CurrencySymbol=%E2%82%AC&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=%2C&ThousandsSymbol=.&PaperSize=0&"
         "Init=1",
         "\xE2\x82\xAC"
         "1.234.567,89"},
        {"en_GB.UTF-8",
         "CurrencySymbol=%C2%A3&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=0&"
         "Init=1",
         "\xC2\xA3"
         "1,234,567.89"},
        {"fr_FR.UTF-8",
         "CurrencySymbol=%E2%82%AC&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=%2C&ThousandsSymbol=%E2%80%AF&"
         "PaperSize=0&Init=1",
         "\xE2\x82\xAC"
         "1\xE2\x80\xAF"
         "234\xE2\x80\xAF"
         "567,89"},
        {"C",
         "CurrencySymbol=%24&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=1&Init=1",
         "$1,234,567.89"},
    };
    for (const Case& c : cases) {
        TempHome home;
        LocaleGuard locale(c.locale);
        ASSERT_TRUE(locale.ok) << c.locale << ": run scripts/setup to generate the test locales";
        RegionalSettings settings;
        settings.optionsLocation = home.DataFolder();
        LoadRegionalSettings(settings);
        EXPECT_TRUE(settings.firstStart);
        EXPECT_EQ(OptionsFile(home), c.file) << c.locale;
        EXPECT_EQ(FormatMoney(settings, 123456789), c.money) << c.locale;

        setlocale(LC_ALL, "en_US.UTF-8");
        RegionalSettings again;
        again.optionsLocation = home.DataFolder();
        LoadRegionalSettings(again);
        EXPECT_FALSE(again.firstStart);
        EXPECT_EQ(FormatMoney(again, 123456789), c.money) << "seeded once, then read";
    }
}

TEST(LoadRegionalSettings, ReadsStoredValuesAndCutsSymbols) {
    TempHome home;
    WriteFileBytes(
        home.DataFolder() + "/Options/Options.dat",
        "Init=1&CurrencySymbol=Swiss%20francs&CurrencyOrder=1&CurrencyDigits=0&ThousandsSymbol=%27&PaperSize=2");
    RegionalSettings settings;
    settings.optionsLocation = home.DataFolder();
    LoadRegionalSettings(settings);
    EXPECT_FALSE(settings.firstStart);
    EXPECT_EQ(settings.currencySymbol, "Swiss fran");
    EXPECT_EQ(settings.decimalSymbol, ".");
    EXPECT_EQ(FormatMoney(settings, 1234567), "1'234'567Swiss fran");
    EXPECT_NE(OptionsFile(home).find("PaperSize=2"), std::string::npos) << "a stored paper is kept";

    WriteFileBytes(home.DataFolder() + "/Options/Options.dat", "Init=1&CurrencyDigits=2000000000");
    LoadRegionalSettings(settings);
    EXPECT_EQ(settings.currencyDigits, kMaxCurrencyDigits);
}
