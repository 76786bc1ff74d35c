/*
 * The two preference pages. Each constructor lays out its controls, OnInitDialog fills them from
 * the stored options and from what the desktop can do, and OnControlChanged recomputes which
 * controls are enabled. OnApply reads the controls back and stores them. GeneralPage applies run
 * at login first; a failure there or a refused rate returns false, which keeps the sheet open.
 * RegionalPage starts from the loaded options, so a drop-down with nothing chosen keeps its stored
 * value. It confirms a change of currency digits separately, and writes the hot key as soon as the
 * capture dialog is confirmed.
 */
#include "prefs/ui/PreferencePages.h"

#include <QSystemTrayIcon>

#include "delivery/ui/DeliverySettingsDialogs.h"
#include "prefs/PreferenceOptions.h"
#include "store/SettingKeys.h"
#include "system/RunAtLogin.h"
#include "system/ui/KeyChangeDialog.h"

namespace {
// The single setting the hot key is read from and written to: OnInitDialog and SetHotKey unpack
// it, and SetHotKey packs the captured key back into it.
constexpr const IntSettingKey& kHotKeySetting = SettingKeys::kHotKey;

using K = LControlKind;

// The drop-down's chosen value, or `stored` when nothing is chosen (a stored
// value the list does not offer stays as it is).
int ChosenOr(const LWindow& page, int id, int stored) {
    // value is used only when GetDropDownValue reports a selection; the 64-bit value is narrowed
    // to int, which is enough for the 0-based values FillDropDown assigns.
    int64_t value = 0;
    return page.GetDropDownValue(id, &value) ? static_cast<int>(value) : stored;
}

// Items get the values 0, 1, 2 in the order given, so the paper list maps "A4" to 0, "Letter" to 1
// and "Legal" to 2, matching the stored paperSize codes. Every caller clears the list first so
// items are not added twice.
void FillDropDown(LWindow& page, int id, std::initializer_list<const char*> items) {
    int value = 0;
    for (const char* item : items) page.AddDropDownItem(id, item, value++);
}

// Shown when the desktop has no tray for the program's status icon.
const char* const kNoTrayText =
    "No tray icons on this desktop: closing the window minimises it (Quit ends the program).";

// Under the idle controls: what tells the program of the user's activity, or
// that nothing does (the controls are then disabled).
void ShowIdleSource(LWindow& page, int labelId, const DesktopInput& input) {
    // An empty name means no idle source; UpdateEnabling tests the same emptiness, so the label's
    // wording and the disabled idle controls always agree.
    const std::string source = input.IdleSourceName();
    page.SetItemText(labelId,
                     source.empty() ? "idle detection is not available on this desktop" : "Idle detection: " + source);
    page.ShowItem(labelId, true);
}

// Without global hot keys (a Wayland session, no X server) the hot key
// controls are disabled and the user is told how to get one from the desktop.
void ShowHotKeyAvailability(LWindow& page, int labelId, const DesktopInput& input) {
    page.SetItemText(labelId,
                     "This desktop gives programs no global hot key: bind the command "
                     "\"stint toggle\" to a key in the desktop's keyboard settings.");
    // The text is always set, but the label is visible only when HasGlobalHotKeys is false, the
    // same test RegionalPage::UpdateEnabling uses to disable the hot key controls.
    page.ShowItem(labelId, !input.HasGlobalHotKeys());
}
}  // namespace

// ---- General

GeneralPage::GeneralPage(const DataStore& store, const DesktopInput& input)
    : LPropertyPage("General"), store_(store), input_(input) {
    // Each child names the group it belongs to as its last id; values, drop-down items and
    // enabling are all set later in OnInitDialog.
    AddControls({
        {kRunGroup, K::Group, "Run on Startup", 0, 0},
        {kRunAtLogin, K::Check, "Run this program automatically when you login", 0, 0, 1, 2, kRunGroup},
        {kRunChoice, K::DropDown, "", 1, 0, 1, 2, kRunGroup},
        {kResumeOnStartup, K::Check, "Resume previous task on startup", 2, 0, 1, 2, kRunGroup},
        {kNoTrayNote, K::Label, kNoTrayText, 3, 0, 1, 2, kRunGroup},
        {kIdleGroup, K::Group, "Automatic Idle Start and Stop", 1, 0},
        {kStopIfIdle, K::Check, "Stop active task if idle", 0, 0, 1, 2, kIdleGroup},
        {kIdleMinutesLabel, K::Label, "Idle time (mins):", 1, 0, 1, 1, kIdleGroup},
        {kIdleMinutes, K::Number, "", 1, 1, 1, 1, kIdleGroup, kControlNoStretch},
        {kResumeIfActive, K::Check, "Resume previous task when computer becomes active again", 2, 0, 1, 2, kIdleGroup},
        {kIdleUnavailable, K::Label, "", 3, 0, 1, 2, kIdleGroup, kControlWrap},
        {kDefaultsGroup, K::Group, "Default Options", 2, 0},
        {kRateLabel, K::Label, "Default hourly rate for new accounts:", 0, 0, 1, 1, kDefaultsGroup},
        {kRate, K::Edit, "", 0, 1, 1, 1, kDefaultsGroup},
        {kStartLabel, K::Label, "Default start time for first entry:", 1, 0, 1, 1, kDefaultsGroup},
        {kStart, K::Time, "", 1, 1, 1, 1, kDefaultsGroup},
    });
}

void GeneralPage::OnInitDialog() {
    const GeneralOptions options = LoadGeneralOptions(store_);
    ClearDropDown(kRunChoice);
    FillDropDown(*this, kRunChoice, {kRunAtLoginChoices[0], kRunAtLoginChoices[1]});
    // The run-at-login check comes from the system's installed entry for this program's path, not
    // from the store.
    RefreshRunAtLoginControls();
    CheckItem(kResumeOnStartup, options.startupResumeTask);
    ShowItem(kNoTrayNote, !QSystemTrayIcon::isSystemTrayAvailable());
    CheckItem(kStopIfIdle, options.stopIfIdle);
    // The range uses the same setting key limits the loaded minutes are kept within, so the loaded
    // value always fits.
    SetItemRange(kIdleMinutes, kMinIdleMinutes, kMaxIdleMinutes);
    SetItemInt(kIdleMinutes, options.idleMinutes);
    CheckItem(kResumeIfActive, options.resumeIfActive);
    ShowIdleSource(*this, kIdleUnavailable, input_);
    // Shown in the store's money format, the same format CheckDefaultRateText parses back on
    // apply.
    SetItemText(kRate, FormatMoney(store_.regional, options.defaultHourlyRate));
    SetItemTime(kStart, options.defaultEntryStart);
    // Called last, after the checks it reads have been set.
    UpdateEnabling();
}

// Also called after a failed apply, so the check shows what is really installed; the choice is
// reset to its first entry each time.
void GeneralPage::RefreshRunAtLoginControls() {
    CheckItem(kRunAtLogin, IsRunAtLoginInstalled(RunAtLoginProgram(CurrentProgramPath())));
    SelectDropDownIndex(kRunChoice, 0);
    UpdateEnabling();
}

void GeneralPage::UpdateEnabling() {
    EnableItem(kRunChoice, IsItemChecked(kRunAtLogin));
    // Example: with no idle source, all four idle controls are disabled whatever the checks say;
    // with a source, the minutes are enabled only while "Stop active task if idle" is checked.
    const bool idleStop = !input_.IdleSourceName().empty();
    EnableItem(kStopIfIdle, idleStop);
    EnableItem(kResumeIfActive, idleStop);
    EnableItem(kIdleMinutesLabel, idleStop && IsItemChecked(kStopIfIdle));
    EnableItem(kIdleMinutes, idleStop && IsItemChecked(kStopIfIdle));
}

void GeneralPage::OnControlChanged(int id) {
    if (id == kRunAtLogin || id == kStopIfIdle) UpdateEnabling();
}

bool GeneralPage::OnApply() {
    std::string failure;
    // On failure, ApplyRunAtLoginChoice fills in the failure message; the controls are reread from
    // the system, and nothing else on the page is stored.
    if (!ApplyRunAtLoginChoice(IsItemChecked(kRunAtLogin), RunAtLoginProgram(CurrentProgramPath()), &failure)) {
        RefreshRunAtLoginControls();
        ShowBalloon(kRunChoice, failure);
        return false;
    }
    // Every field is overwritten below, so none of the struct's defaults reaches the store.
    GeneralOptions options;
    // A refused rate keeps the sheet open, but the run-at-login change applied just above stays in
    // effect.
    if (std::optional<std::string> refused =
            CheckDefaultRateText(store_.regional, GetItemText(kRate), &options.defaultHourlyRate)) {
        ShowBalloon(kRate, *refused);
        return false;
    }
    options.startupResumeTask = IsItemChecked(kResumeOnStartup);
    options.stopIfIdle = IsItemChecked(kStopIfIdle);
    options.idleMinutes = GetItemInt(kIdleMinutes);
    options.resumeIfActive = IsItemChecked(kResumeIfActive);
    // Seconds since midnight: 8:30 is 30600, which StoreGeneralOptions writes as "08:30:00".
    options.defaultEntryStart = GetItemTime(kStart);
    StoreGeneralOptions(store_, options);
    return true;
}

// ---- Other

RegionalPage::RegionalPage(const DataStore& store, const DesktopInput& input)
    : LPropertyPage("Other"), store_(store), input_(input) {
    AddControls({
        {kRegionalGroup, K::Group, "Regional Format Settings", 0, 0},
        {kCurrencySymbolLabel, K::Label, "Currency symbol:", 0, 0, 1, 1, kRegionalGroup},
        {kCurrencySymbol, K::Edit, "", 0, 1, 1, 1, kRegionalGroup},
        {kCurrencyOrderLabel, K::Label, "Currency order:", 1, 0, 1, 1, kRegionalGroup},
        {kCurrencyOrder, K::DropDown, "", 1, 1, 1, 1, kRegionalGroup},
        {kCurrencyDigitsLabel, K::Label, "Currency digits:", 2, 0, 1, 1, kRegionalGroup},
        {kCurrencyDigits, K::DropDown, "", 2, 1, 1, 1, kRegionalGroup},
        {kDecimalLabel, K::Label, "Decimal symbol:", 0, 2, 1, 1, kRegionalGroup},
        {kDecimal, K::Edit, "", 0, 3, 1, 1, kRegionalGroup},
        {kThousandsLabel, K::Label, "Thousands symbol:", 1, 2, 1, 1, kRegionalGroup},
        {kThousands, K::Edit, "", 1, 3, 1, 1, kRegionalGroup},
        {kPaperLabel, K::Label, "Paper size:", 2, 2, 1, 1, kRegionalGroup},
        {kPaper, K::DropDown, "", 2, 3, 1, 1, kRegionalGroup},
        {kSendGroup, K::Group, "Send Settings", 1, 0},
        {kEmailSettings, K::Button, "Email Settings...", 0, 0, 1, 1, kSendGroup},
        {kFaxSettings, K::Button, "Fax Settings...", 0, 1, 1, 1, kSendGroup},
        {kHotKeyGroup, K::Group, "Hotkeys", 2, 0},
        {kHotKeyInUse, K::Check, "Hotkey to Start/Stop current task:", 0, 0, 1, 1, kHotKeyGroup},
        {kHotKeyText, K::Edit, "", 0, 1, 1, 1, kHotKeyGroup, kControlReadOnly},
        {kSetHotKey, K::Button, "Set Hotkey", 0, 2, 1, 1, kHotKeyGroup},
        {kHotKeyUnavailable, K::Label, "", 1, 0, 1, 3, kHotKeyGroup, kControlWrap},
    });
}

void RegionalPage::OnInitDialog() {
    const OtherOptions options = LoadOtherOptions(store_);
    SetItemText(kCurrencySymbol, options.currencySymbol);
    ClearDropDown(kCurrencyOrder);
    FillDropDown(*this, kCurrencyOrder, {"$18.00", "18.00$"});
    SelectDropDownValue(kCurrencyOrder, options.currencyOrder);
    ClearDropDown(kCurrencyDigits);
    // Each item's value is its digit count: "$18" is 0, "$18.0" is 1 and "$18.00" is 2.
    FillDropDown(*this, kCurrencyDigits, {"$18", "$18.0", "$18.00"});
    SelectDropDownValue(kCurrencyDigits, options.currencyDigits);
    SetItemText(kDecimal, options.decimalSymbol);
    SetItemText(kThousands, options.thousandsSymbol);
    ClearDropDown(kPaper);
    FillDropDown(*this, kPaper, {"A4", "Letter", "Legal"});
    SelectDropDownValue(kPaper, options.paperSize);
    CheckItem(kHotKeyInUse, options.hotKeyInUse);
    // The key comes from the settings, not from the Options record, and input_ gives its name.
    SetItemText(kHotKeyText, HotKeyTextOf(input_, UnpackHotKey(ReadSetting(kHotKeySetting))));
    ShowHotKeyAvailability(*this, kHotKeyUnavailable, input_);
    UpdateEnabling();
}

void RegionalPage::UpdateEnabling() {
    // Without global hot keys everything is disabled; otherwise the text and the button follow the
    // check.
    const bool hotKeys = input_.HasGlobalHotKeys();
    EnableItem(kHotKeyInUse, hotKeys);
    EnableItem(kHotKeyText, hotKeys && IsItemChecked(kHotKeyInUse));
    EnableItem(kSetHotKey, hotKeys && IsItemChecked(kHotKeyInUse));
}

void RegionalPage::OnControlChanged(int id) {
    if (id == kHotKeyInUse) UpdateEnabling();
}

void RegionalPage::OnCommand(int id) {
    switch (id) {
        case kEmailSettings: {
            // Modal, with the page as parent; whatever these dialogs store does not depend on how
            // the sheet ends.
            EmailSettingsDialog dialog(this);
            dialog.DoModal();
            break;
        }
        case kFaxSettings: {
            FaxSettingsDialog dialog(this);
            dialog.DoModal();
            break;
        }
        case kSetHotKey: SetHotKey(); break;
        default: break;
    }
}

void RegionalPage::SetHotKey() {
    KeyChangeDialog dialog(this, input_, UnpackHotKey(ReadSetting(kHotKeySetting)));
    // Any result other than IDOK leaves the stored key untouched.
    if (dialog.DoModal() != IDOK) return;
    // Stored at once: cancelling the sheet afterwards keeps the new key.
    WriteSetting(kHotKeySetting, PackHotKey(dialog.Key()));
    SetItemText(kHotKeyText, HotKeyTextOf(input_, dialog.Key()));
}

bool RegionalPage::OnApply() {
    // Loading first gives ChosenOr the stored fallbacks and keeps fields this page does not edit.
    OtherOptions options = LoadOtherOptions(store_);
    options.currencySymbol = GetItemText(kCurrencySymbol);
    options.currencyOrder = ChosenOr(*this, kCurrencyOrder, options.currencyOrder);
    const int digits = ChosenOr(*this, kCurrencyDigits, options.currencyDigits);
    // Example: stored 2, "$18" chosen. Answering Change (the first button, 0) rescales a rate of
    // 1850 to 185 and then to 18, and stores 0 digits. Don't Change leaves the digits and the
    // amounts alone but still stores the rest.
    if (digits != StoredCurrencyDigits(store_)) {
        const int answer = MessageBox("Confirm Digit Change",
                                      "Changing the currency digits will corrupt any amounts already entered in "
                                      "existing invoices. Are you sure you want to proceed?",
                                      {"Change", "Don't Change"}, 1, 1);
        if (answer == 0) ChangeCurrencyDigits(store_, digits);
    }
    options.decimalSymbol = GetItemText(kDecimal);
    options.thousandsSymbol = GetItemText(kThousands);
    options.paperSize = ChosenOr(*this, kPaper, options.paperSize);
    options.hotKeyInUse = IsItemChecked(kHotKeyInUse);
    StoreOtherOptions(store_, options);
    // Nothing on this page is refused, so applying it always succeeds.
    return true;
}
