#pragma once

// The two pages of the preferences sheet (see Preferences.h for the sheet).
// Each loads its controls when the sheet opens and checks and stores them when
// the sheet is confirmed; the General page is applied before the Other page.
#include "store/DataStore.h"
#include "system/DesktopInput.h"
#include "toolkit/LPropertySheet.h"

// "General": run at login, idle stop and resume, default rate and start time.
class GeneralPage : public LPropertyPage {
public:
    enum {
        kRunGroup = 100,
        kRunAtLogin = 101,
        kRunChoice = 102,
        kResumeOnStartup = 103,
        kNoTrayNote = 104,
        kIdleGroup = 110,
        kStopIfIdle = 111,
        kIdleMinutesLabel = 112,
        kIdleMinutes = 113,
        kResumeIfActive = 114,
        kIdleUnavailable = 115,
        kDefaultsGroup = 120,
        kRateLabel = 121,
        kRate = 122,
        kStartLabel = 123,
        kStart = 124,
    };

    GeneralPage(const DataStore& store, const DesktopInput& input);

    void OnInitDialog() override;
    void OnControlChanged(int id) override;
    // Run at login first (a failure keeps the sheet open with nothing else
    // stored), then the rate check, then the options.
    bool OnApply() override;

private:
    void RefreshRunAtLoginControls();
    void UpdateEnabling();

    const DataStore& store_;
    const DesktopInput& input_;
};

// "Other" (`RegionalPage`): money format, paper size, the email and fax
// settings dialogs and the hot key.
class RegionalPage : public LPropertyPage {
public:
    enum {
        kRegionalGroup = 200,
        kCurrencySymbolLabel = 201,
        kCurrencySymbol = 202,
        kCurrencyOrderLabel = 203,
        kCurrencyOrder = 204,
        kCurrencyDigitsLabel = 205,
        kCurrencyDigits = 206,
        kDecimalLabel = 207,
        kDecimal = 208,
        kThousandsLabel = 209,
        kThousands = 210,
        kPaperLabel = 211,
        kPaper = 212,
        kSendGroup = 220,
        kEmailSettings = 221,
        kFaxSettings = 222,
        kHotKeyGroup = 230,
        kHotKeyInUse = 231,
        kHotKeyText = 232,
        kSetHotKey = 233,
        kHotKeyUnavailable = 234,
    };

    RegionalPage(const DataStore& store, const DesktopInput& input);

    void OnInitDialog() override;
    void OnControlChanged(int id) override;
    // Email and fax settings; Set Hotkey stores the captured key at once.
    void OnCommand(int id) override;
    // Asks before a change of currency digits, which rescales the stored rates.
    bool OnApply() override;

private:
    void UpdateEnabling();
    void SetHotKey();

    const DataStore& store_;
    const DesktopInput& input_;
};
