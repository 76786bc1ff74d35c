// The main window's preferences, backup and restore commands, and the task
// dialog's account list deleting the running task: what the window takes up
// again afterwards.
#include <filesystem>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "dialogs/TaskDialog.h"
#include "prefs/ui/PreferencePages.h"
#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "system/HotKey.h"
#include "system/Restore.h"
#include "support/ui/AccountListScript.h"
#include "system/ui/BackupFolderDialog.h"
#include "toolkit/LPropertySheet.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with the Acme account and its Design task, whose ID is kept in design. The
// helpers read drop-down lists, start Design and back up to a folder.
class DataAndSettingsCommandsTest : public MainWindowTest {
protected:
    void SetUp() override { design = AddAcmeWithDesign(); }
    std::vector<std::string> DropDownTexts(int id) const {
        std::vector<std::string> texts;
        // Items are collected in displayed order so that tests can compare the whole list.
        for (int i = 0; i < window->GetDropDownCount(id); ++i) texts.push_back(window->GetDropDownItemText(id, i));
        return texts;
    }
    void StartDesign() {
        SelectTask(design);
        Command(kCmdStartSelected);
        ASSERT_TRUE(window->Tracker().IsRunning());
    }
    void BackUpTo(const std::string& folder) {
        // The handler is queued before the command so that it answers the folder dialog the backup
        // command opens.
        prompter.OnNextModal([folder](WindowDriver& d) {
            d.Type(BackupFolderDialog::kNetworkFolder, folder);
            EXPECT_TRUE(d.PressOK());
        });
        Command(kCmdBackup);
    }

    std::string design;
};

TEST_F(DataAndSettingsCommandsTest, PreferencesAreTakenUpAgainWhetherConfirmedOrCancelled) {
    const HotKey key{45, kHotKeyControl, 'K'};
    SetSetting("Settings", "CurrentTaskHotKey", std::to_string(PackHotKey(key)));
    {
        // Start-up has marked the regional options as set long before.
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        options.SetText("Init", "1");
    }
    Open();
    StartDesign();
    // Before the preferences are confirmed no hot key is registered. Clicking the "in use" box on
    // the regional page later turns the stored key on.
    EXPECT_TRUE(desktop.registered[0].IsEmpty());
    EXPECT_EQ(window->IdleRules().ThresholdSeconds(), 30 * 60);

    prompter.OnNextModal([](WindowDriver& sheet) {
        auto& pages = sheet.As<LPropertySheet>();
        WindowDriver general(pages.GetPage(0));
        WindowDriver other(pages.GetPage(1));
        // 15 minutes gives the 900-second threshold checked after the sheet closes.
        general.SetNumber(GeneralPage::kIdleMinutes, 15);
        other.Type(RegionalPage::kCurrencySymbol, "EUR");
        // With currency order 1 the symbol follows the amount, as in "60.00EUR".
        other.Choose(RegionalPage::kCurrencyOrder, 1);
        other.Click(RegionalPage::kHotKeyInUse);
        EXPECT_TRUE(sheet.PressOK());
    });
    Command(kCmdPreferences);
    EXPECT_EQ(window->IdleRules().ThresholdSeconds(), 15 * 60);
    EXPECT_EQ(desktop.registered[0], key);
    ASSERT_EQ(DayRows().size(), 1u);
    EXPECT_EQ(DayRows()[0][5], "60.00EUR") << "the running row's rate in the new currency format";

    // The hot key switched off elsewhere (a "Set Hotkey" of a sheet then cancelled works alike).
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", false);
    // Even a cancelled sheet makes the window take up the settings again, so the flag switched off
    // above removes the registration.
    prompter.OnNextModal([](WindowDriver& sheet) { sheet.PressCancel(); });
    Command(kCmdPreferences);
    EXPECT_TRUE(desktop.registered[0].IsEmpty());
    EXPECT_TRUE(window->Tracker().IsRunning()) << "the preferences leave the running period alone";
}

TEST_F(DataAndSettingsCommandsTest, RestoreReloadsEverythingShownAndKeepsNothingFromBefore) {
    const std::string usb = data.home.Path() + "/usb";
    fs::create_directories(usb);
    Open();
    BackUpTo(usb);
    // The backup folder is named from the test clock's day.
    const std::string backup = usb + "/Stintwise-Backup-2024-03-14";
    ASSERT_TRUE(IsBackupFolder(backup));

    // Work after the backup: a new account, chosen in both drop-downs, with a task that runs.
    AddAccount("Zenith", 9000);
    const std::string later = AddTask("Later Work", "Zenith");
    prompter.OnNextModal([](WindowDriver& sheet) { sheet.PressCancel(); });
    Command(kCmdPreferences);  // takes up the new account
    for (int dropDown : {kAccountsDropDown, kDayAccountDropDown}) {
        ASSERT_TRUE(window->SelectDropDownText(dropDown, "Zenith"));
        window->OnControlChanged(dropDown);
    }
    SelectTask(later);
    Command(kCmdStartSelected);
    ASSERT_TRUE(window->Tracker().IsRunning());
    ASSERT_EQ(DayRows().size(), 1u);

    // The queued answers confirm the restore question and then choose the backup folder.
    prompter.AnswerMessage("Restore");
    prompter.AnswerFolder(backup);
    Command(kCmdRestore);
    EXPECT_EQ(prompter.LastMessage().title, "Data Restore Success");
    // Only the backup's accounts remain, so Zenith is gone from both lists.
    EXPECT_EQ(DropDownTexts(kAccountsDropDown), (std::vector<std::string>{"Acme", "Unallocated"}));
    EXPECT_EQ(DropDownTexts(kDayAccountDropDown),
              (std::vector<std::string>{"  --- All Accounts ---  ", "Acme", "Unallocated"}));
    EXPECT_EQ(window->GetItemText(kAccountsDropDown), "Unallocated") << "the chosen account is gone";
    EXPECT_EQ(window->GetItemText(kDayAccountDropDown), "  --- All Accounts ---  ");
    EXPECT_TRUE(TreeLines().empty());
    EXPECT_FALSE(window->Tracker().IsRunning());
    EXPECT_EQ(window->GetItemText(kStatusText), "Inactive:\nDouble click on task to start it");
    EXPECT_TRUE(DayRows().empty()) << "the running row of the replaced data is gone";
    EXPECT_TRUE(DayEntries("2024-03-14").empty()) << "the replaced data's period was not recorded";
}

TEST_F(DataAndSettingsCommandsTest, TheRunningTaskDeletedThroughTheTaskDialogIsForgotten) {
    AddAccount("Globex", 7000);
    const std::string globex = AddTask("Retainer", "Globex");
    AddEntry("2024-03-13", globex, "10:00:00", 3600);
    Open();
    // Makes the Globex task current so that kCmdStartCurrent starts it rather than the selected
    // task.
    SetSetting("Settings", "CurrentTask", globex);
    Command(kCmdStartCurrent);
    ASSERT_TRUE(window->Tracker().IsRunning());
    // Ten minutes pass, so stopping the period would record an entry if the stop were kept.
    Clock::AdvanceForTesting(600);

    // The two handlers answer nested dialogs in order. The task dialog's Accounts button opens the
    // account list, which the second handler answers by deleting Globex and its tasks before the
    // task dialog is confirmed.
    prompter.OnNextModal([](WindowDriver& d) {
        d.Click(TaskDialog::kAccountsButton);
        EXPECT_TRUE(d.PressOK());
    });
    prompter.OnNextModal([this](WindowDriver& d) { DeleteAccountInList(d, prompter, "Globex"); });
    SelectTask(design);
    Command(kCmdEditTask);
    EXPECT_FALSE(window->Tracker().IsRunning());
    // The current task setting is cleared as well as the running period.
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
    EXPECT_TRUE(DayEntries("2024-03-13").empty()) << "the task's entries went with it";
    EXPECT_TRUE(DayEntries("2024-03-14").empty()) << "its running period too";
    EXPECT_EQ(DropDownTexts(kAccountsDropDown), (std::vector<std::string>{"Acme", "Unallocated"}));
    EXPECT_EQ(window->GetItemText(kStatusText), "Inactive:\nDouble click on task to start it");
    EXPECT_TRUE(DayRows().empty());
}

}  // namespace
