// The values of the preference pages on real records and settings in a
// temporary home, and the rescaling of stored amounts when the currency digits
// change.
#include <gtest/gtest.h>
#include <limits>

#include "store/RegionalOptions.h"
#include "prefs/PreferenceOptions.h"
#include "store/SettingsStore.h"
#include "support/TestDataStore.h"

namespace {

class PreferenceOptionsTest : public ::testing::Test {
protected:
    std::string OptionsFile() const { return data.RecordFile("Options", "Options.dat"); }
    void SetOption(const std::string& field, const std::string& value) {
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        options.SetText(field, value);
        options.Commit();
    }
    std::string Field(const RecordList& list, const std::string& record, const std::string& field) {
        Record r;
        EXPECT_TRUE(r.Open(list, record)) << record;
        return r.GetText(field, "(absent)");
    }

    TestDataStore data;
};

}  // namespace

TEST_F(PreferenceOptionsTest, GeneralOptionsLoadTheirDefaultsAndStoreEveryValue) {
    const GeneralOptions defaults = LoadGeneralOptions(data.store);
    EXPECT_FALSE(defaults.startupResumeTask);
    EXPECT_TRUE(defaults.stopIfIdle);
    EXPECT_EQ(defaults.idleMinutes, 30);
    EXPECT_TRUE(defaults.resumeIfActive);
    EXPECT_EQ(defaults.defaultHourlyRate, 0);
    EXPECT_EQ(defaults.defaultEntryStart, 8 * 3600) << "\"8:00 AM\" reads as 08:00:00";

    GeneralOptions changed{true, false, 45, false, 2550, 9 * 3600 + 30 * 60 + 5};
    StoreGeneralOptions(data.store, changed);
    EXPECT_EQ(OptionsFile(), "DefaultHourlyRate=2550&StartupResumeTask=1&StopIfIdle=0&IdleMins=45&ResumeIfActive=0");
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", ""), "09:30:05");

    const GeneralOptions reloaded = LoadGeneralOptions(data.store);
    EXPECT_EQ(reloaded.startupResumeTask, changed.startupResumeTask);
    EXPECT_EQ(reloaded.stopIfIdle, changed.stopIfIdle);
    EXPECT_EQ(reloaded.idleMinutes, changed.idleMinutes);
    EXPECT_EQ(reloaded.resumeIfActive, changed.resumeIfActive);
    EXPECT_EQ(reloaded.defaultHourlyRate, changed.defaultHourlyRate);
    EXPECT_EQ(reloaded.defaultEntryStart, changed.defaultEntryStart);
}

TEST_F(PreferenceOptionsTest, StoredValuesOutsideThePagesRangesLoadWithinThem) {
    struct Case {
        const char* idleMins;
        int shown;
    } idle[] = {{"5", 10}, {"0", 10}, {"", 10}, {"121", 120}, {"60", 60}};
    for (const Case& c : idle) {
        SetOption("IdleMins", c.idleMins);
        EXPECT_EQ(LoadGeneralOptions(data.store).idleMinutes, c.shown) << c.idleMins;
    }
    struct Start {
        const char* text;
        int seconds;
    } starts[] = {{"17:45:10", 17 * 3600 + 45 * 60 + 10}, {"25:00:00", 3600}, {"", 0}};
    for (const Start& c : starts) {
        SetSetting("Settings", "DefaultEntryStart", c.text);
        // An empty value gives the default of "8:00 AM".
        EXPECT_EQ(LoadGeneralOptions(data.store).defaultEntryStart, *c.text ? c.seconds : 8 * 3600) << c.text;
    }
    struct Paper {
        const char* stored;
        int shown;
    } papers[] = {{"1", 1}, {"2", 2}, {"0", 0}, {"3", 0}, {"-1", 0}};
    for (const Paper& c : papers) {
        SetOption("PaperSize", c.stored);
        EXPECT_EQ(LoadOtherOptions(data.store).paperSize, c.shown) << c.stored;
    }
}

TEST_F(PreferenceOptionsTest, DefaultRateTextIsCheckedInOrder) {
    RegionalSettings dollars;
    struct Case {
        const char* text;
        const char* message;
        Money rate;
    } cases[] = {
        {"abc", "Enter a proper hourly rate.", 0},
        {"", "Enter a proper hourly rate.", 0},
        {"$100,000,000,000.00", "The hourly rate must be less than $10,000,000.", 0},
        {"99999999999999999999", "The hourly rate must be less than $10,000,000.", 0},
        {"-5", "The hourly rate can't be negative. Please choose correct value for the hourly rate.", 0},
        {"$25.50 per hour", nullptr, 2550},  // letters are skipped, unlike in the account dialog
        {"0", nullptr, 0},
        {"$99,999,999,999.99", nullptr, kMoneyBound - 1},
    };
    for (const Case& c : cases) {
        Money rate = -7;
        std::optional<std::string> refused = CheckDefaultRateText(dollars, c.text, &rate);
        if (c.message) {
            ASSERT_TRUE(refused) << c.text;
            EXPECT_EQ(*refused, c.message) << c.text;
            EXPECT_EQ(rate, -7) << c.text;
        } else {
            EXPECT_FALSE(refused) << c.text << ": " << refused.value_or("");
            EXPECT_EQ(rate, c.rate) << c.text;
        }
    }
}

TEST_F(PreferenceOptionsTest, OtherOptionsStoreEverythingButTheDigits) {
    const OtherOptions defaults = LoadOtherOptions(data.store);
    EXPECT_EQ(defaults.currencySymbol, "$");
    EXPECT_EQ(defaults.currencyDigits, 2);
    EXPECT_FALSE(defaults.hotKeyInUse);

    OtherOptions changed{"EUR ", 1, 0, "", "", 2, true};
    StoreOtherOptions(data.store, changed);
    EXPECT_EQ(OptionsFile(), "CurrencySymbol=EUR%20&CurrencyOrder=1&DecimalSymbol=.&ThousandsSymbol=&PaperSize=2")
        << "an empty decimal symbol is stored as \".\"; the digits are not stored";
    EXPECT_TRUE(GetFlagSetting("Settings", "CurrentTaskHotKeyInUse", false));

    RegionalSettings regional;
    regional.optionsLocation = data.store.dataFolder;
    SetOption("Init", "1");
    LoadRegionalSettings(regional);
    EXPECT_EQ(FormatMoney(regional, 123456), "1234.56EUR ") << "an empty thousands symbol stays empty";
}

TEST(RescaleMoney, MultipliesOrDividesByTenPerDigit) {
    struct Case {
        Money amount;
        int from, to;
        std::optional<Money> result;
    } cases[] = {
        {2550, 2, 0, 25},  // the fraction is dropped
        {25, 0, 2, 2500},
        {2559, 2, 1, 255},
        {255, 1, 3, 25500},
        {7, 2, 2, 7},
        {0, 2, 0, 0},
        {-1, 2, 0, std::nullopt},  // a task's "no own rate" and other negative amounts are left alone
        {-250, 0, 2, std::nullopt},
        {std::numeric_limits<Money>::max() / 10 + 1, 0, 1, std::nullopt},
        {std::numeric_limits<Money>::max() / 100, 0, 2, std::numeric_limits<Money>::max() / 100 * 100},
        {12345, -1, 2, 1234500},  // negative digits count as 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(RescaleMoney(c.amount, c.from, c.to), c.result) << c.amount << " " << c.from << "->" << c.to;
}

TEST_F(PreferenceOptionsTest, ChangingTheDigitsRescalesEveryStoredRateBothWays) {
    data.AddAccount("Acme", 2550);
    data.AddAccount("Broke", -250);
    {
        Record noRate;
        noRate.CreateNamed(data.store.accounts, "NoRate");
        noRate.SetText("Notes", "no rate yet");
        noRate.Commit();
    }
    const std::string own = data.AddTask("Design", "Acme");
    const std::string inherited = data.AddTask("Review", "Acme", own);
    {
        Record task;
        ASSERT_TRUE(task.Open(data.store.tasks, own));
        task.SetInt64(kFieldHourlyRate, 1999);
        task.Commit();
        ASSERT_TRUE(task.Open(data.store.tasks, inherited));
        task.SetInt64(kFieldHourlyRate, -1);  // carried down from a parent without its own rate
        task.Commit();
    }
    SetOption("DefaultHourlyRate", "4000");

    ChangeCurrencyDigits(data.store, 0);
    EXPECT_EQ(StoredCurrencyDigits(data.store), 0);
    EXPECT_EQ(Field(data.store.accounts, "Acme", kFieldHourlyRate), "25");
    EXPECT_EQ(Field(data.store.accounts, "Broke", kFieldHourlyRate), "-250") << "negative: not stored";
    EXPECT_EQ(Field(data.store.accounts, "NoRate", kFieldHourlyRate), "(absent)");
    EXPECT_EQ(Field(data.store.tasks, own, kFieldHourlyRate), "19");
    EXPECT_EQ(Field(data.store.tasks, inherited, kFieldHourlyRate), "-1");
    EXPECT_EQ(Field(data.store.options, kOptionsRecord, "DefaultHourlyRate"), "40");

    ChangeCurrencyDigits(data.store, 2);
    EXPECT_EQ(StoredCurrencyDigits(data.store), 2);
    EXPECT_EQ(Field(data.store.accounts, "Acme", kFieldHourlyRate), "2500");
    EXPECT_EQ(Field(data.store.tasks, own, kFieldHourlyRate), "1900");
    EXPECT_EQ(Field(data.store.tasks, inherited, kFieldHourlyRate), "-1");
    EXPECT_EQ(Field(data.store.options, kOptionsRecord, "DefaultHourlyRate"), "4000");

    const std::string before = data.RecordFile("Accounts", "Acme.dat");
    ChangeCurrencyDigits(data.store, 2);
    EXPECT_EQ(data.RecordFile("Accounts", "Acme.dat"), before) << "no change of digits, nothing rescaled";
}
