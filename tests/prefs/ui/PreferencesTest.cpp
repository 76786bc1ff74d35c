// The preferences sheet on real widgets offscreen, driven through the scripted
// prompter, with real records and settings in a temporary home and a fake
// desktop for idle stop and the hot key.
#include "store/RegionalOptions.h"
#include "prefs/PreferenceOptions.h"
#include "prefs/ui/PreferencePages.h"
#include "prefs/ui/Preferences.h"
#include "store/SettingsStore.h"
#include "support/FakeDesktopInput.h"
#include "support/TestDataStore.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "system/RunAtLogin.h"
#include "system/ui/X11DesktopInput.h"
#include "system/ui/KeyChangeDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using General = GeneralPage;
using Other = RegionalPage;

constexpr unsigned kKeyCodeK = 45;
constexpr unsigned long kKeySymK = 'k';
constexpr char kAdministratorFailure[] =
    "This software could not be installed to auto run. Auto run will now be disabled";

std::string ScreenshotPath(const std::string& name) { return ScreenshotFile(name + ".png"); }

class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() { input.keySyms[kKeyCodeK] = kKeySymK; }

    // Runs the sheet with the script (given the General page's and the Other
    // page's drivers) and returns whether it was confirmed.
    bool Run(const std::function<void(WindowDriver& sheet, WindowDriver& general, WindowDriver& other)>& script) {
        prompter.OnNextModal([&](WindowDriver& sheet) {
            auto& pages = sheet.As<LPropertySheet>();
            WindowDriver general(pages.GetPage(0));
            WindowDriver other(pages.GetPage(1));
            script(sheet, general, other);
        });
        return RunPreferences(nullptr, data.store, input);
    }
    // Shows the page as the user does by clicking its tab.
    static void ShowPage(WindowDriver& sheet, int index) { sheet.As<LPropertySheet>().SetActivePage(index); }

    std::string Option(const std::string& field) {
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        return options.GetText(field, "(absent)");
    }
    void ExpectBalloon(int control, const std::string& text) {
        const PromptRecord balloon = prompter.LastBalloon();
        EXPECT_EQ(balloon.controlId, control) << text;
        EXPECT_EQ(balloon.text, text);
    }

    TestDataStore data;
    FakeDesktopInput input;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(PreferencesTest, PagesShowTheDefaultsAndConfirmingStoresThem) {
    EXPECT_TRUE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver& other) {
        EXPECT_EQ(sheet.Window().GetTitle(), "Stintwise Time Sheet Preferences");
        LWindow& g = general.Window();
        EXPECT_EQ(g.GetTitle(), "General");
        EXPECT_FALSE(g.IsItemChecked(General::kRunAtLogin));
        EXPECT_FALSE(g.IsItemEnabled(General::kRunChoice));
        EXPECT_EQ(g.GetItemText(General::kRunChoice), "Start when any user logs on.");
        EXPECT_FALSE(g.IsItemChecked(General::kResumeOnStartup));
        EXPECT_TRUE(g.IsItemChecked(General::kStopIfIdle));
        EXPECT_EQ(g.GetItemInt(General::kIdleMinutes), 30);
        EXPECT_TRUE(g.IsItemChecked(General::kResumeIfActive));
        EXPECT_EQ(g.GetItemText(General::kIdleUnavailable), "Idle detection: fake input");
        EXPECT_EQ(g.GetItemText(General::kRate), "$0.00");
        EXPECT_EQ(g.GetItemTime(General::kStart), 8 * 3600);

        LWindow& o = other.Window();
        EXPECT_EQ(o.GetTitle(), "Other");
        EXPECT_EQ(o.GetItemText(Other::kCurrencySymbol), "$");
        EXPECT_EQ(o.GetItemText(Other::kCurrencyOrder), "$18.00");
        EXPECT_EQ(o.GetItemText(Other::kCurrencyDigits), "$18.00");
        EXPECT_EQ(o.GetItemText(Other::kDecimal), ".");
        EXPECT_EQ(o.GetItemText(Other::kThousands), ",");
        EXPECT_EQ(o.GetItemText(Other::kPaper), "A4");
        EXPECT_FALSE(o.IsItemChecked(Other::kHotKeyInUse));
        EXPECT_EQ(o.GetItemText(Other::kHotKeyText), "");
        EXPECT_FALSE(o.IsItemEnabled(Other::kSetHotKey));
        EXPECT_FALSE(o.IsItemShown(Other::kHotKeyUnavailable));

        EXPECT_TRUE(sheet.PressOK());
    }));
    EXPECT_EQ(data.RecordFile("Options", "Options.dat"),
              "DefaultHourlyRate=0&StartupResumeTask=0&StopIfIdle=1&IdleMins=30&ResumeIfActive=1&CurrencySymbol=%24&"
              "CurrencyOrder=0&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=0");
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", ""), "08:00:00");
    EXPECT_EQ(GetSetting("Settings", "CurrentTaskHotKeyInUse", ""), "0");
    EXPECT_TRUE(prompter.Messages().empty()) << "no digit change, no question";
}

TEST_F(PreferencesTest, EditedValuesAreStoredAndShownAgainNextTime) {
    EXPECT_TRUE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver& other) {
        general.Click(General::kResumeOnStartup);
        general.SetNumber(General::kIdleMinutes, 45);
        general.Click(General::kResumeIfActive);
        general.Type(General::kRate, "$1,234.5");
        general.SetTime(General::kStart, 9 * 3600 + 15 * 60);
        ShowPage(sheet, 1);
        other.Type(Other::kCurrencySymbol, "EUR");
        other.Choose(Other::kCurrencyOrder, 1);
        other.Type(Other::kDecimal, ",");
        other.Type(Other::kThousands, ".");
        other.Choose(Other::kPaper, 2);
        other.Click(Other::kHotKeyInUse);
        EXPECT_TRUE(sheet.PressOK());
    }));
    EXPECT_EQ(Option("DefaultHourlyRate"), "123450");
    EXPECT_EQ(Option("StartupResumeTask"), "1");
    EXPECT_EQ(Option("IdleMins"), "45");
    EXPECT_EQ(Option("ResumeIfActive"), "0");
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", ""), "09:15:00");
    EXPECT_EQ(Option("CurrencySymbol"), "EUR");
    EXPECT_EQ(Option("CurrencyOrder"), "1");
    EXPECT_EQ(Option("DecimalSymbol"), ",");
    EXPECT_EQ(Option("ThousandsSymbol"), ".");
    EXPECT_EQ(Option("PaperSize"), "2");
    EXPECT_TRUE(GetFlagSetting("Settings", "CurrentTaskHotKeyInUse", false));

    // Shown again in the new format once the caller has reloaded the regional
    // settings (start-up has set "Init" long before).
    {
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        options.SetText("Init", "1");
    }
    LoadRegionalSettings(data.store.regional);
    // Cancelled, so Run returns false. The Set button is enabled because the hot key flag stored
    // by the first run is read back.
    EXPECT_FALSE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver& other) {
        EXPECT_EQ(general.Window().GetItemText(General::kRate), "1.234,50EUR");
        EXPECT_EQ(general.Window().GetItemInt(General::kIdleMinutes), 45);
        // Paper choice 2 shows as Legal.
        EXPECT_EQ(other.Window().GetItemText(Other::kPaper), "Legal");
        EXPECT_TRUE(other.Window().IsItemEnabled(Other::kSetHotKey));
        sheet.PressCancel();
    }));
}

// A refused rate stops the whole sheet. OK returns false, a balloon points at the rate box, the
// sheet turns back to General, and the record file keeps its bytes even though the Other page was
// edited too. Typing an acceptable rate then lets the next OK through, and "12" at 2 digits stores
// 1200.
TEST_F(PreferencesTest, AnUnacceptableRateKeepsTheSheetOpenWithNothingStored) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "Enter a proper hourly rate."},
        {"$100,000,000,000", "The hourly rate must be less than $10,000,000."},
        {"-12.00", "The hourly rate can't be negative. Please choose correct value for the hourly rate."},
    };
    for (const Case& c : cases) {
        // The bytes are taken fresh each round, since the previous round has already stored a
        // rate.
        const std::string before = data.RecordFile("Options", "Options.dat");
        EXPECT_TRUE(Run([&](WindowDriver& sheet, WindowDriver& general, WindowDriver& other) {
            general.Click(General::kResumeOnStartup);
            // Leaving the General page first is what lets the check show that a refusal turns the
            // sheet back to it.
            ShowPage(sheet, 1);
            other.Type(Other::kCurrencySymbol, "EUR");
            general.Type(General::kRate, c.text);
            EXPECT_FALSE(sheet.PressOK()) << c.text;
            ExpectBalloon(General::kRate, c.message);
            EXPECT_EQ(sheet.As<LPropertySheet>().GetActivePage(), 0) << "the sheet turns to the refusing page";
            EXPECT_EQ(data.RecordFile("Options", "Options.dat"), before) << "neither page is stored: " << c.text;
            general.Type(General::kRate, "12");
            EXPECT_TRUE(sheet.PressOK());
        }));
        EXPECT_EQ(Option("DefaultHourlyRate"), "1200");
    }
}

// Each box enables only its own dependants. The run choice follows run at login. The minutes and
// their label follow stop if idle, while resume if active stays enabled. The key text and the Set
// button follow the hot key box.
TEST_F(PreferencesTest, CheckBoxesEnableTheirControlsAndDisabledValuesAreStillStored) {
    EXPECT_TRUE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver& other) {
        LWindow& g = general.Window();
        general.Click(General::kRunAtLogin);
        EXPECT_TRUE(g.IsItemEnabled(General::kRunChoice));
        general.Click(General::kRunAtLogin);
        EXPECT_FALSE(g.IsItemEnabled(General::kRunChoice));

        general.SetNumber(General::kIdleMinutes, 200);
        EXPECT_EQ(g.GetItemInt(General::kIdleMinutes), 120) << "limited to 10..120";
        general.SetNumber(General::kIdleMinutes, 15);
        general.Click(General::kStopIfIdle);
        EXPECT_FALSE(g.IsItemEnabled(General::kIdleMinutes));
        EXPECT_FALSE(g.IsItemEnabled(General::kIdleMinutesLabel));
        EXPECT_TRUE(g.IsItemEnabled(General::kResumeIfActive));

        ShowPage(sheet, 1);
        LWindow& o = other.Window();
        other.Click(Other::kHotKeyInUse);
        EXPECT_TRUE(o.IsItemEnabled(Other::kHotKeyText));
        EXPECT_TRUE(o.IsItemEnabled(Other::kSetHotKey));
        other.Click(Other::kHotKeyInUse);
        EXPECT_FALSE(o.IsItemEnabled(Other::kHotKeyText));
        EXPECT_FALSE(o.IsItemEnabled(Other::kSetHotKey));
        EXPECT_TRUE(sheet.PressOK());
    }));
    // The 15 typed before stop if idle was cleared is stored although its control was disabled at
    // OK.
    EXPECT_EQ(Option("StopIfIdle"), "0");
    EXPECT_EQ(Option("IdleMins"), "15");
}

// Choosing the second run option installs the entry. Reopened, the box reflects the installed
// entry, and unchecking it makes OK remove the entry file.
TEST_F(PreferencesTest, RunAtLoginIsInstalledAndRemovedThroughTheSheet) {
    EXPECT_TRUE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver&) {
        general.Click(General::kRunAtLogin);
        general.Choose(General::kRunChoice, 1);
        EXPECT_TRUE(sheet.PressOK());
    }));
    EXPECT_TRUE(IsRunAtLoginInstalled(CurrentProgramPath()));

    EXPECT_TRUE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver&) {
        EXPECT_TRUE(general.Window().IsItemChecked(General::kRunAtLogin));
        EXPECT_EQ(general.Window().GetItemText(General::kRunChoice), "Start when any user logs on.")
            << "either choice shows as the first";
        general.Click(General::kRunAtLogin);
        EXPECT_TRUE(sheet.PressOK());
    }));
    // Unchecking deletes the entry file itself rather than leaving it in place.
    EXPECT_FALSE(std::filesystem::exists(RunAtLoginEntryPath()));
}

TEST_F(PreferencesTest, ARunAtLoginFailureKeepsTheSheetOpenAndStoresNothing) {
    // A file where the autostart folder belongs: the start cannot be installed.
    ASSERT_TRUE(WriteFileBytes(data.home.ConfigHome() + "/autostart", "not a folder"));
    // OK fails on the install, the box falls back to unchecked and the sheet is then cancelled.
    // Run returns false and the resume-on-startup click is never stored.
    EXPECT_FALSE(Run([](WindowDriver& sheet, WindowDriver& general, WindowDriver&) {
        general.Click(General::kRunAtLogin);
        general.Click(General::kResumeOnStartup);
        EXPECT_FALSE(sheet.PressOK());
        EXPECT_FALSE(general.Window().IsItemChecked(General::kRunAtLogin)) << "the box shows the real state";
        sheet.PressCancel();
    }));
    // Run as root here, so the message is the administrators' one.
    ExpectBalloon(General::kRunChoice, kAdministratorFailure);
    // "(absent)" shows that no page was committed before the failure.
    EXPECT_EQ(Option("StartupResumeTask"), "(absent)");
}

// Each Run meets the digit question with the answer queued just before it, so the three Runs raise
// three questions.
TEST_F(PreferencesTest, ADigitChangeIsAskedAndRescalesTheRatesOnlyWhenConfirmed) {
    data.AddAccount("Acme", 2550);
    const std::string task = data.AddTask("Design", "Acme");
    {
        Record record;
        ASSERT_TRUE(record.Open(data.store.tasks, task));
        record.SetInt64(kFieldHourlyRate, 1999);
        record.Commit();
    }
    auto accountRate = [&] {
        Record account;
        EXPECT_TRUE(account.Open(data.store.accounts, "Acme"));
        return account.GetInt64(kFieldHourlyRate, -99);
    };
    // Builds a script that switches to Other, picks the digits, edits the symbol and confirms. The
    // digits and symbol are captured by copy because the returned script outlives this call.
    auto chooseDigits = [](int digits, const char* symbol) {
        return [=](WindowDriver& sheet, WindowDriver&, WindowDriver& other) {
            ShowPage(sheet, 1);
            other.Choose(Other::kCurrencyDigits, digits);
            other.Type(Other::kCurrencySymbol, symbol);
            EXPECT_TRUE(sheet.PressOK());
        };
    };

    // Declined: the digits stay, the rest of the page is stored.
    prompter.AnswerMessage("Don't Change");
    // Declining keeps 2 digits and the account rate of 2550, yet the new symbol is stored: the
    // refusal covers only the digits.
    EXPECT_TRUE(Run(chooseDigits(0, "EUR")));
    const PromptRecord question = prompter.LastMessage();
    EXPECT_EQ(question.title, "Confirm Digit Change");
    EXPECT_EQ(question.text,
              "Changing the currency digits will corrupt any amounts already entered in existing invoices. Are you "
              "sure you want to proceed?");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Change", "Don't Change"}));
    EXPECT_EQ(StoredCurrencyDigits(data.store), 2);
    EXPECT_EQ(accountRate(), 2550);
    EXPECT_EQ(Option("CurrencySymbol"), "EUR");

    // Confirmed: 2 -> 0 digits turns 25.50 into 25, and back to 2 into 25.00.
    prompter.AnswerMessage("Change");
    // 2550 at 2 digits becomes 25 at 0. Back at 2 it is 2500, the cents gone, and the task's 1999
    // ends as 1900 the same way.
    EXPECT_TRUE(Run(chooseDigits(0, "$")));
    EXPECT_EQ(StoredCurrencyDigits(data.store), 0);
    EXPECT_EQ(accountRate(), 25);
    prompter.AnswerMessage("Change");
    EXPECT_TRUE(Run(chooseDigits(2, "$")));
    EXPECT_EQ(StoredCurrencyDigits(data.store), 2);
    EXPECT_EQ(accountRate(), 2500);
    Record record;
    ASSERT_TRUE(record.Open(data.store.tasks, task));
    EXPECT_EQ(record.GetInt64(kFieldHourlyRate, -99), 1900) << "task rates follow the digits too";
    EXPECT_EQ(prompter.Messages().size(), 3u);
}

// Two modals are queued in order: the sheet, then the Set Hotkey capture it opens from its button.
// The key reaches the settings as soon as it is captured, so cancelling the sheet afterwards does
// not undo it.
TEST_F(PreferencesTest, SetHotkeyStoresTheKeyAtOnceAndCancellingTheSheetKeepsIt) {
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    prompter.OnNextModal([](WindowDriver& sheet) {
        // The in-use flag set above is what enables the Set button for this click.
        WindowDriver other(sheet.As<LPropertySheet>().GetPage(1));
        ShowPage(sheet, 1);
        other.Click(Other::kSetHotKey);
        EXPECT_EQ(other.Window().GetItemText(Other::kHotKeyText), "\u2303\u21E7K");
        // The packed value puts the key code from bit 16 up and ORs in the modifier flags and the
        // character. The code 45 alone gives 45 × 65536 = 2949120.
        EXPECT_EQ(GetIntSetting("Settings", "CurrentTaskHotKey", 0),
                  static_cast<int>((kKeyCodeK << 16) | kHotKeyControl | kHotKeyShift | 'K'))
            << "stored before the sheet is confirmed";
        sheet.PressCancel();
    });
    prompter.OnNextModal([](WindowDriver& capture) {
        EXPECT_EQ(capture.Window().GetTitle(), "Set Hotkey");
        // A Ctrl+Shift press carrying native code 45. The capture dialog closes on this single
        // press, with no OK.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, kKeyCodeK, 'K', 0, "K");
        QApplication::sendEvent(capture.Window().Widget(), &press);
        EXPECT_FALSE(capture.IsOpen());
    });
    EXPECT_FALSE(RunPreferences(nullptr, data.store, input));
    // UnpackHotKey splits the stored integer back into code, modifiers and character.
    EXPECT_EQ(UnpackHotKey(GetIntSetting("Settings", "CurrentTaskHotKey", 0)),
              (HotKey{kKeyCodeK, kHotKeyControl | kHotKeyShift, 'K'}));

    // Reopened, the page shows the stored key.
    EXPECT_FALSE(Run([](WindowDriver& sheet, WindowDriver&, WindowDriver& other) {
        EXPECT_EQ(other.Window().GetItemText(Other::kHotKeyText), "\u2303\u21E7K");
        sheet.PressCancel();
    }));
}

// The real X11 desktop input on a desktop without an X display.
class NoDisplay {
public:
    // Saves and clears both display variables so that X11DesktopInput finds no display. Variables
    // that were unset before stay unset afterwards.
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            unsetenv(name);
        }
    }
    // Puts back only the values that existed when the guard was made.
    ~NoDisplay() {
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

// The real X11 input reports itself unavailable. The sheet disables the idle stop and hot key
// controls and shows a reason on each page, yet confirming stores the values as loaded: the hot
// key flag stays true and StopIfIdle stays 1.
TEST_F(PreferencesTest, WithoutAnXDisplayIdleStopAndTheHotKeySayTheyAreUnavailable) {
    NoDisplay noDisplay;
    X11DesktopInput desktop;
    ASSERT_FALSE(desktop.IsAvailable());
    const std::string reason = "Idle stop and the hot key are unavailable: there is no X display (DISPLAY is not set).";
    ASSERT_EQ(desktop.UnavailableReason(), reason);
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    // A stored key with Control only, to show the box still displays it by its character though
    // this desktop cannot deliver it.
    SetIntSetting("Settings", "CurrentTaskHotKey", PackHotKey({kKeyCodeK, kHotKeyControl, 'K'}));
    prompter.OnNextModal([&](WindowDriver& sheet) {
        WindowDriver general(sheet.As<LPropertySheet>().GetPage(0));
        WindowDriver other(sheet.As<LPropertySheet>().GetPage(1));
        LWindow& g = general.Window();
        for (int id :
             {General::kStopIfIdle, General::kIdleMinutes, General::kIdleMinutesLabel, General::kResumeIfActive})
            EXPECT_FALSE(g.IsItemEnabled(id)) << id;
        EXPECT_TRUE(g.IsItemShown(General::kIdleUnavailable));
        EXPECT_EQ(g.GetItemText(General::kIdleUnavailable), "idle detection is not available on this desktop");
        EXPECT_TRUE(SaveScreenshot(sheet.Window(), ScreenshotPath("preferences-general-no-x")));

        ShowPage(sheet, 1);
        LWindow& o = other.Window();
        for (int id : {Other::kHotKeyInUse, Other::kHotKeyText, Other::kSetHotKey})
            EXPECT_FALSE(o.IsItemEnabled(id)) << id;
        EXPECT_TRUE(o.IsItemShown(Other::kHotKeyUnavailable));
        EXPECT_EQ(o.GetItemText(Other::kHotKeyUnavailable),
                  "This desktop gives programs no global hot key: bind the command \"stint toggle\" to a key in the "
                  "desktop's keyboard settings.");
        EXPECT_EQ(o.GetItemText(Other::kHotKeyText), "\u2303K") << "the stored key still shows, by its character";
        EXPECT_TRUE(SaveScreenshot(sheet.Window(), ScreenshotPath("preferences-other-no-x")));
        EXPECT_TRUE(sheet.PressOK());
    });
    // The sheet runs against the real desktop input here, not the fixture's fake.
    EXPECT_TRUE(RunPreferences(nullptr, data.store, desktop));
    EXPECT_TRUE(GetFlagSetting("Settings", "CurrentTaskHotKeyInUse", false)) << "the stored choice is kept";
    EXPECT_EQ(Option("StopIfIdle"), "1");
}

// The handlers run in the order the modals open: the sheet, then Email Settings and Fax Settings
// as each button opens its dialog. The sheet is cancelled after both close, so RunPreferences
// returns false and three prompter records are expected.
TEST_F(PreferencesTest, EmailAndFaxSettingsOpenFromTheirButtons) {
    prompter.OnNextModal([](WindowDriver& sheet) {
        WindowDriver other(sheet.As<LPropertySheet>().GetPage(1));
        ShowPage(sheet, 1);
        other.Click(Other::kEmailSettings);
        other.Click(Other::kFaxSettings);
        sheet.PressCancel();
    });
    prompter.OnNextModal([](WindowDriver& email) {
        EXPECT_EQ(email.Window().GetTitle(), "Email Settings");
        email.PressCancel();
    });
    prompter.OnNextModal([](WindowDriver& fax) {
        EXPECT_EQ(fax.Window().GetTitle(), "Fax Settings");
        fax.PressCancel();
    });
    EXPECT_FALSE(RunPreferences(nullptr, data.store, input));
    EXPECT_EQ(prompter.Records().size(), 3u);
}

// The in-use flag and a stored Ctrl+Shift+K fill the hot key box so the Other page is captured
// with a key shown. Cancelling leaves the records untouched.
TEST_F(PreferencesTest, Screenshots) {
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    SetIntSetting("Settings", "CurrentTaskHotKey", PackHotKey({kKeyCodeK, kHotKeyControl | kHotKeyShift, 'K'}));
    EXPECT_FALSE(Run([&](WindowDriver& sheet, WindowDriver&, WindowDriver&) {
        EXPECT_TRUE(SaveScreenshot(sheet.Window(), ScreenshotPath("preferences-general")));
        ShowPage(sheet, 1);
        EXPECT_TRUE(SaveScreenshot(sheet.Window(), ScreenshotPath("preferences-other")));
        sheet.PressCancel();
    }));
}
