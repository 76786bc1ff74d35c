// Commands that run the record dialogs: new and edited tasks, new and edited
// entries with their proposed times, accounts, and the first-run prompt.
#include "MainWindowFixture.h"
#include "app/FirstRunPrompt.h"
#include "app/MainCommands.h"
#include "dialogs/TaskDialog.h"
#include "tracking/EntryRules.h"
#include "store/Clock.h"
#include "tracking/RecordRules.h"
#include "store/SettingsStore.h"
#include "tracking/TaskIndex.h"
#include "toolkit/LListView.h"

namespace {

// Fixture for the record dialogs: each test starts with the Acme account holding the single task
// Design, whose id is kept in design, and with the clock pinned to 17:00 on 2024-03-14, so day
// files and proposed times are fixed.
class RecordCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        design = AddAcmeWithDesign();
        Clock::SetForTesting(LocalTime(2024, 3, 14, 17, 0));
    }
    // Counts task records by reading the index back from the store, so it sees what was written
    // rather than what the tree shows.
    std::size_t TaskCount() const { return TaskIndex::Read(data.store).Tasks().size(); }
    std::string design;
};

TEST_F(RecordCommandsTest, CancellingANewBaseTaskLeavesNothingBehind) {
    Open();
    // Snapshot of the tree before the command; it is compared at the end to show the cancelled
    // dialog added no node.
    const std::vector<std::string> before = TreeLines();
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(TaskDialog::kName, "Never Saved");
        dialog.PressCancel();
    });
    Command(kCmdNewBaseTask);
    EXPECT_EQ(prompter.Last(PromptRecord::Kind::Modal).title, "Task Properties");
    // A count of one means only Design from SetUp exists, so the name typed before cancelling was
    // never stored.
    EXPECT_EQ(TaskCount(), 1u);
    EXPECT_EQ(TreeLines(), before);
}

TEST_F(RecordCommandsTest, ANewBaseTaskIsCreatedInTheChosenAccountAndSelected) {
    Open();
    prompter.OnNextModal([](WindowDriver& dialog) {
        // The dialog proposes the account currently chosen in the main window, here Acme.
        EXPECT_EQ(dialog.Window().GetItemText(TaskDialog::kAccount), "Acme");
        dialog.Type(TaskDialog::kName, "Research");
        EXPECT_TRUE(dialog.PressOK());
    });
    Command(kCmdNewBaseTask);
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Design [normal]", "Research [normal]"}));
    Record created;
    // The new task becomes the selected tree item, so the selected id opens its stored record
    // directly.
    ASSERT_TRUE(created.Open(data.store.tasks, window->SelectedTaskId()));
    EXPECT_EQ(created.GetText(kFieldName, ""), "Research");
    EXPECT_EQ(created.GetText(kFieldAccount, ""), "Acme");
}

TEST_F(RecordCommandsTest, ASubTaskUnderACompleteTaskReopensTheParentOnlyWhenConfirmed) {
    Mark(design, kFieldComplete);
    Open();
    SelectTask(design);
    // The first answer cancels the confirmation, and the count staying at one shows that no task
    // was made.
    prompter.AnswerMessage("Cancel");
    Command(kCmdNewSubTask);
    EXPECT_EQ(prompter.LastMessage().title, "Confirm Create Sub-Task");
    EXPECT_EQ(prompter.LastMessage().text, "WARNING: You are creating a sub-task under a completed/closed task!");
    EXPECT_EQ(TaskCount(), 1u);

    SelectTask(design);
    // Confirming with Create lets the task dialog run. The parent's complete and closed flags are
    // then read with true as the default, so a missing field would fail as well as a set one.
    prompter.AnswerMessage("Create");
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(TaskDialog::kName, "Sketches");
        EXPECT_TRUE(dialog.PressOK());
    });
    Command(kCmdNewSubTask);
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Design [normal]", "  Sketches [normal]"}));
    Record parent;
    ASSERT_TRUE(parent.Open(data.store.tasks, design));
    EXPECT_FALSE(parent.GetBool(kFieldComplete, true));
    EXPECT_FALSE(parent.GetBool(kFieldClosed, true));
}

TEST_F(RecordCommandsTest, EditingATaskClosedReleasesItAndClosesItsSubtree) {
    const std::string sketches = AddTask("Sketches", "Acme", design);
    Open();
    SelectTask(sketches);
    Command(kCmdStartSelected);
    // Sketches runs for 300 seconds before its parent is edited.
    Clock::AdvanceForTesting(300);
    SelectTask(design);
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(TaskDialog::kName, "Design Work");
        dialog.Click(TaskDialog::kClosed);
        EXPECT_TRUE(dialog.PressOK());
    });
    // Closing the parent stops its running child. The child's 300 seconds become the day's one
    // entry, the status goes inactive, and the child is closed along with the renamed parent.
    Command(kCmdEditTask);
    EXPECT_EQ(DayEntries("2024-03-14").size(), 1u) << "the running sub task was recorded";
    EXPECT_EQ(window->GetItemText(kStatusText), "Inactive:\nDouble click on task to start it");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Design Work [closed]", "  Sketches [closed]"}));
}

TEST_F(RecordCommandsTest, NewEntriesFollowTheLastOneAdded) {
    Open();
    SelectTask(design);
    // An empty day proposes the default start (8:00 AM) and the default 20 minutes.
    prompter.OnNextModal([](WindowDriver& dialog) {
        // 8 * 3600 is 08:00 in seconds after midnight, and the end 1200 seconds later is 08:20.
        EXPECT_EQ(dialog.Window().GetItemTime(kEntryStartTime), 8 * 3600);
        EXPECT_EQ(dialog.Window().GetItemTime(kEntryEndTime), 8 * 3600 + 1200);
        // Typing 09:00 to 09:30 gives a stored start of 09:00:00 with a duration of 1800.
        dialog.SetTime(kEntryStartTime, 9 * 3600);
        dialog.SetTime(kEntryEndTime, 9 * 3600 + 1800);
        dialog.Type(kEntryNotes, "Kick-off");
        EXPECT_TRUE(dialog.PressOK());
    });
    Command(kCmdNewEntry);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 1800, "Kick-off"}}));
    // The duration and start of the last added entry are both saved in settings.
    EXPECT_EQ(GetIntSetting("Settings", "LastEntryDuration", 0), 1800);
    EXPECT_EQ(GetSetting("Settings", "LastEntryTime", ""), "09:00:00");
    EXPECT_TRUE(window->GetListView(kDayList)->IsRowSelected(0));

    prompter.OnNextModal([](WindowDriver& dialog) {
        // The next proposal starts where the last entry ended (09:00 + 1800 s = 09:30) and keeps
        // its 1800-second length, so it ends at 10:00.
        EXPECT_EQ(dialog.Window().GetItemTime(kEntryStartTime), 9 * 3600 + 1800);
        EXPECT_EQ(dialog.Window().GetItemTime(kEntryEndTime), 10 * 3600);
        dialog.PressCancel();
    });
    Command(kCmdNewEntry);
    // Cancelling leaves the day with only the first entry.
    EXPECT_EQ(DayEntries("2024-03-14").size(), 1u);
}

TEST_F(RecordCommandsTest, EditingAnEntryReplacesItOnlyWhenChanged) {
    const TimeSheetEntry stored = AddEntry("2024-03-14", design, "10:00:00", 600, "first");
    Open();
    SelectRows({0});
    // Pressing OK with nothing changed leaves the stored entry exactly as it was.
    prompter.OnNextModal([](WindowDriver& dialog) { EXPECT_TRUE(dialog.PressOK()); });
    Command(kCmdEditEntry);
    EXPECT_EQ(DayEntries("2024-03-14"), std::vector<TimeSheetEntry>{stored});

    SelectRows({0});
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(kEntryNotes, "second");
        EXPECT_TRUE(dialog.PressOK());
    });
    Command(kCmdEditEntry);  // as the double click on the row
    TimeSheetEntry changed = stored;
    changed.notes = "second";
    EXPECT_EQ(DayEntries("2024-03-14"), std::vector<TimeSheetEntry>{changed});
    // Column 4 of the day list shows the notes, so the row has been refreshed with the new text.
    EXPECT_EQ(DayRows()[0][4], "second");
}

TEST_F(RecordCommandsTest, TheFirstRunRateIsTheRateOfUnallocatedAndOfNewAccounts) {
    // Removing the Unallocated account record makes the opening run the first-run rate prompt.
    std::remove((data.store.accounts.RecordPath("Unallocated")).c_str());
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(FirstRunPrompt::kRateField, "lots");
        // Text that is not a rate keeps the dialog open and shows the balloon checked below.
        EXPECT_FALSE(dialog.PressOK());
        dialog.Type(FirstRunPrompt::kRateField, "$45.50");
        EXPECT_TRUE(dialog.PressOK());
    });
    Open(true);
    EXPECT_EQ(prompter.LastBalloon().text,
              "Enter a proper hourly rate. For description only (non charge items) enter 0.");
    Record account;
    ASSERT_TRUE(account.Open(data.store.accounts, "Unallocated"));
    // The accepted "$45.50" is stored in cents, as 4550.
    EXPECT_EQ(account.GetInt64(kFieldHourlyRate, 0), 4550);
    EXPECT_EQ(window->GetItemText(kAccountsDropDown), "Unallocated");
    // The same rate is what a new account proposes.
    EXPECT_EQ(DefaultHourlyRate(data.store), 4550);
    prompter.OnNextModal([](WindowDriver& dialog) {
        EXPECT_EQ(dialog.Window().GetItemText(104), "$45.50");
        dialog.PressCancel();
    });
    Command(kCmdNewAccount);

    // Ended without an answer, the next start asks again; cancelled, the account is made with rate 0.
    window->ShutDown();
    // The account record is removed again, so the next opening prompts once more.
    std::remove((data.store.accounts.RecordPath("Unallocated")).c_str());
    prompter.OnNextModal([](WindowDriver& dialog) { dialog.PressCancel(); });
    Open(false);
    ASSERT_TRUE(account.Open(data.store.accounts, "Unallocated"));
    // A default of -1 shows that 0 was really written, not that the field is missing.
    EXPECT_EQ(account.GetInt64(kFieldHourlyRate, -1), 0);
}

TEST_F(RecordCommandsTest, ANewAccountIsOfferedInBothDropDownsKeepingTheChoice) {
    Open();
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(102, "Zenith");
        dialog.Type(104, "99.00");
        EXPECT_TRUE(dialog.PressOK());
    });
    Command(kCmdNewAccount);
    // Adding an account leaves the main account choice at Acme.
    EXPECT_EQ(window->GetItemText(kAccountsDropDown), "Acme");
    std::vector<std::string> dayAccounts;
    for (int i = 0; i < window->GetDropDownCount(kDayAccountDropDown); ++i)
        dayAccounts.push_back(window->GetDropDownItemText(kDayAccountDropDown, i));
    // The day list's drop-down starts with its all-accounts entry, then lists the accounts with
    // the new Zenith after the existing ones.
    EXPECT_EQ(dayAccounts, (std::vector<std::string>{"  --- All Accounts ---  ", "Acme", "Unallocated", "Zenith"}));
}

}  // namespace
