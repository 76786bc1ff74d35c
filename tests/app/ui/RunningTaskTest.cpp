// The running task in the main window: start, stop, recording, the running
// display, the status menu and changes made by another process.
#include <QSystemTrayIcon>
#include <QTreeWidgetItemIterator>
#include <QWidget>
#include <cstdlib>
#include <unistd.h>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "toolkit/LListView.h"

namespace {

// Fixture with two top-level Acme tasks, Design and Build, whose ids are kept for starting them by
// selection. Unless a test sets the clock, the expected starts are 09:00 on 2024-03-14.
class RunningTaskTest : public MainWindowTest {
protected:
    void SetUp() override {
        design = AddAcmeWithDesign();
        build = AddTask("Build", "Acme");
    }
    // A start goes through the tree selection, as when a user picks the task and presses start.
    void StartSelected(const std::string& taskId) {
        SelectTask(taskId);
        Command(kCmdStartSelected);
    }
    std::string Status() const { return window->GetItemText(kStatusText); }
    // Reads the running task as saved in the shared settings, which the stint program also writes.
    std::string CurrentTask() const { return GetSetting("Settings", "CurrentTask", ""); }

    std::string design, build;
};

TEST_F(RunningTaskTest, StartThenStopRecordsOneEntryAndSwitchesTheDisplay) {
    Open();
    EXPECT_EQ(Status(), "Inactive:\nDouble click on task to start it");
    EXPECT_FALSE(window->IsItemEnabled(kStopButton));
    EXPECT_TRUE(window->IsItemEnabled(kStartButton));

    StartSelected(design);
    EXPECT_EQ(Status(), "Active:\nDesign\nStarted: 09:00:00");
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
    EXPECT_FALSE(window->IsItemEnabled(kStartButton));
    // While a task runs, start is disabled but checked and stop is enabled, so the pair shows the
    // state.
    EXPECT_TRUE(window->IsItemChecked(kStartButton));
    EXPECT_FALSE(window->IsItemChecked(kStopButton));
    EXPECT_TRUE(window->IsItemEnabled(kElapsedDisplay));
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [normal]", "Design [active]"}));
    ASSERT_EQ(DayRows().size(), 1u);
    // A running entry's row shows its start and "Currently Active..." in the end column. Duration
    // and amount stay empty until it stops.
    EXPECT_EQ(DayRows()[0],
              (std::vector<std::string>{"Design", "09:00:00", "Currently Active...", "", "", "$60.00", "", "Acme"}));

    // 5415 seconds is 1 h 30 min 15 s, shown as 1:30:15 once the tick refreshes the display.
    Clock::AdvanceForTesting(5415);
    Tick();
    EXPECT_EQ(window->GetItemText(kElapsedDisplay), "1:30:15");
    EXPECT_TRUE(window->TrayShowsActiveImage());

    // The stop button's id is sent as a command, as a click would do.
    Command(kStopButton);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 5415, ""}}));
    EXPECT_EQ(Status(), "Inactive:\nDesign");
    EXPECT_EQ(window->GetItemText(kElapsedDisplay), "");
    // With no task running, the status text is disabled and still names the last task.
    EXPECT_FALSE(window->IsItemEnabled(kStatusText));
    EXPECT_FALSE(window->TrayShowsActiveImage());
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [normal]", "Design [normal]"}));
    ASSERT_EQ(DayRows().size(), 1u);
    EXPECT_EQ(DayRows()[0],
              (std::vector<std::string>{"Design", "09:00:00", "10:30:15", "1:30:15", "", "$60.00", "$90.25", "Acme"}));
    EXPECT_TRUE(window->GetListView(kDayList)->IsRowSelected(0)) << "the new entry is selected";
}

TEST_F(RunningTaskTest, PeriodsOfMoreThanADayAreRecordedOnlyWhenConfirmed) {
    struct Case {
        int seconds;
        std::string answer;  // empty: no question expected
        bool recorded;
    };
    // Exactly 86400 seconds is recorded without a question. One second more brings the question,
    // and only the answer Record keeps the period.
    const Case cases[] = {{86400, "", true}, {86401, "Record", true}, {86401, "No", false}};
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " " + c.answer);
        // Each case restarts at 09:00 on the 10th and shows that day, so the checked entries
        // belong to this case alone.
        Clock::SetForTesting(LocalTime(2024, 3, 10, 9, 0));
        window->ShowDay("2024-03-10");
        StartSelected(design);
        Clock::AdvanceForTesting(c.seconds);
        // Cleared so that the no-message check sees only this stop.
        prompter.ClearRecords();
        if (!c.answer.empty()) prompter.AnswerMessage(c.answer);
        Command(kCmdStopTask);
        if (c.answer.empty()) {
            EXPECT_TRUE(prompter.Messages().empty());
        } else {
            EXPECT_EQ(prompter.LastMessage().title, "Very Long Task");
            EXPECT_EQ(prompter.LastMessage().text,
                      "The current task has lasted more than a day. Do you want to record it?");
            EXPECT_EQ(prompter.LastMessage().buttons, (std::vector<std::string>{"Record", "No"}));
        }
        const std::vector<TimeSheetEntry> entries = DayEntries("2024-03-10");
        EXPECT_EQ(entries.size(), c.recorded ? 1u : 0u);
        if (c.recorded && !entries.empty()) {
            EXPECT_EQ(entries[0].duration, c.seconds);
        }
        EXPECT_FALSE(window->IsItemEnabled(kStopButton)) << "stopped either way";
        // Deleting the day file keeps the next case's count independent.
        std::remove(DayFilePath(data.store.timeSheets, "tester", "2024-03-10").c_str());
    }
}

TEST_F(RunningTaskTest, APeriodOverMidnightBelongsToItsStartDay) {
    Clock::SetForTesting(LocalTime(2024, 3, 13, 23, 30));
    Open();
    StartSelected(design);
    Clock::SetForTesting(LocalTime(2024, 3, 14, 0, 15));
    window->ShowDay("2024-03-14");
    Command(kStopButton);
    // 23:30 to 00:15 is 2700 seconds, filed wholly under the 13th. The display then moves back to
    // that day, a Wednesday, with Design's row at the top.
    EXPECT_EQ(DayEntries("2024-03-13"),
              (std::vector<TimeSheetEntry>{{"2024-03-13", "tester", design, "23:30:00", 2700, ""}}));
    EXPECT_EQ(window->DisplayedDay(), "2024-03-13");
    EXPECT_EQ(window->GetItemText(kWeekdayLabel), "Wednesday");
    EXPECT_EQ(RowOfTask("Design"), 0);
}

TEST_F(RunningTaskTest, StartingAnotherTaskRecordsTheFirst) {
    Open();
    StartSelected(design);
    Clock::AdvanceForTesting(600);
    // Starting Build while Design runs records Design's 600 seconds first, and Build starts at
    // 09:10:00.
    StartSelected(build);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 600, ""}}));
    EXPECT_EQ(CurrentTask(), build);
    EXPECT_EQ(Status(), "Active:\nBuild\nStarted: 09:10:00");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [active]", "Design [normal]"}));
}

TEST_F(RunningTaskTest, ClosedAndCompleteTasksAreNotStarted) {
    Mark(design, kFieldComplete);
    Mark(build, kFieldClosed);
    Open();
    for (const std::string& taskId : {design, build}) {
        StartSelected(taskId);
        EXPECT_EQ(prompter.LastBalloon().text, "You can't start closed or complete task. Select another one.");
        // The balloon points at the task tree, and nothing is started or made current.
        EXPECT_EQ(prompter.LastBalloon().controlId, kTaskTree);
        EXPECT_FALSE(window->IsItemEnabled(kStopButton));
        EXPECT_EQ(CurrentTask(), "");
    }
    // With nothing selected and no current task, the start asks for a task.
    window->GetTreeView(kTaskTree)->SelectItem(nullptr);
    Command(kStartButton);
    EXPECT_EQ(prompter.LastBalloon().text,
              "Click on task to select it as a current task or double click to start immediately.");
}

TEST_F(RunningTaskTest, ElapsedTimeHasUnboundedHours) {
    Open();
    StartSelected(design);
    // 25 h 3 min 7 s: the hours are not wrapped at 24.
    Clock::AdvanceForTesting(25 * 3600 + 3 * 60 + 7);
    Tick();
    EXPECT_EQ(window->GetItemText(kElapsedDisplay), "25:03:07");
    prompter.AnswerMessage("No");  // the shut-down asks about the long period
}

// The window title names the running task and its time in whole minutes;
// without a tray, closing the window minimises it and the program runs on.
TEST_F(RunningTaskTest, TitleShowsTheRunningTaskAndClosingWithoutATrayMinimises) {
    Open();
    EXPECT_EQ(window->GetTitle(), "Stintwise Time Sheet");
    StartSelected(design);
    // 3959 seconds is 65 minutes 59 seconds. The title shows 1:05, dropping the seconds instead of
    // rounding up.
    Clock::AdvanceForTesting(65 * 60 + 59);
    Tick();
    EXPECT_EQ(window->GetTitle(), "Design 1:05 - Stintwise Time Sheet");
    Command(kCmdStopTask);
    EXPECT_EQ(window->GetTitle(), "Stintwise Time Sheet");

    // The expectations below hold only on a platform with no tray, so the test stops if a tray
    // exists.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the offscreen platform has no tray";
    // OnClose returns false to refuse the close, and the window is minimised instead, staying
    // visible.
    EXPECT_FALSE(window->OnClose()) << "the program keeps running";
    Pump();
    EXPECT_TRUE(window->Widget()->isMinimized());
    EXPECT_TRUE(window->Widget()->isVisible());
}

TEST_F(RunningTaskTest, ShutDownRecordsTheRunningPeriodAndSavesTheWindowSettings) {
    Open();
    StartSelected(design);
    // Show-closed is unchecked before the shut-down to see that its state is saved. The completed
    // option keeps its true value.
    window->CheckItem(kShowClosedCheck, false);
    Clock::AdvanceForTesting(90);
    // The shut-down records the 90 seconds still running and saves the task as inactive.
    window->ShutDown();
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 90, ""}}));
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "0");
    EXPECT_EQ(GetSetting("Settings", "CurrentAccount", ""), "Acme");
    EXPECT_FALSE(GetFlagSetting("Settings", "ShowClosedTasks", true));
    EXPECT_TRUE(GetFlagSetting("Settings", "ShowCompletedTasks", false));
}

TEST_F(RunningTaskTest, OpeningDropsAPeriodLeftRunningAndResumesOnlyWithTheOption) {
    struct Case {
        bool resume;
        std::string status;
        std::string notification;
    };
    // In both cases the period since 07:00 is dropped. Only with StartupResumeTask set does Design
    // start again, at the current 09:00, with a notification whose lines end in \r\n.
    const Case cases[] = {
        {false, "Inactive:\nDouble click on task to start it", ""},
        {true, "Active:\nDesign\nStarted: 09:00:00", "Stintwise Active:\r\nDesign"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resume);
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        options.SetText("StartupResumeTask", c.resume ? "1" : "0");
        options.Commit();
        SetSetting("Settings", "CurrentTask", design);
        SetSetting("Settings", "TaskActive", "1");
        // TaskStart is stored as seconds since the epoch in an int setting.
        SetIntSetting("Settings", "TaskStart", static_cast<int>(LocalTime(2024, 3, 14, 7, 0)));
        Open();
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(window->LastNotification(), c.notification);
        EXPECT_TRUE(DayEntries("2024-03-14").empty()) << "the crashed period is not recorded";
        // Shutting down and deleting the day file lets each case start from an empty day.
        window->ShutDown();
        std::remove(DayFilePath(data.store.timeSheets, "tester", "2024-03-14").c_str());
    }
}

// A second process (the command-line front end) starts and stops a task:
// the window follows within one tick of its poll.
TEST_F(RunningTaskTest, FollowsStartAndStopByAnotherProcess) {
    // The stint program in the build tree runs as a real second process, so it must be built and
    // executable.
    const std::string stint = std::string(SW_BINARY_DIR) + "/stint";
    ASSERT_EQ(access(stint.c_str(), X_OK), 0) << "build the stint target first";
    // The other process cannot see the test clock, so both processes use real time.
    Clock::UseSystemClock();  // both processes on the real clock
    Open();
    // The path is single-quoted for the shell and the output is discarded; only the exit status is
    // checked.
    ASSERT_EQ(RunCommand("'" + stint + "' start " + build + " >/dev/null"), 0);
    // One tick is enough to pick up the start made by the other process.
    Tick();
    // Only the prefix of the status is checked, because the start time comes from the real clock.
    EXPECT_EQ(Status().rfind("Active:\nBuild\nStarted: ", 0), 0u) << Status();
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [active]", "Design [normal]"}));
    EXPECT_TRUE(window->TrayShowsActiveImage());

    ASSERT_EQ(RunCommand("'" + stint + "' stop >/dev/null"), 0);
    Tick();
    EXPECT_EQ(Status(), "Inactive:\nBuild");
    EXPECT_FALSE(window->IsItemEnabled(kStopButton));
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [normal]", "Design [normal]"}));
}

// `stint start` while the window is closed: the window's opening keeps the
// period running; a period the window itself left running when it was killed
// is dropped at the next opening.
TEST_F(RunningTaskTest, OpeningAdoptsAPeriodStartedByStintButDropsOneLeftByTheWindow) {
    const std::string stint = std::string(SW_BINARY_DIR) + "/stint";
    ASSERT_EQ(access(stint.c_str(), X_OK), 0) << "build the stint target first";
    Clock::UseSystemClock();  // both processes on the real clock
    ASSERT_EQ(RunCommand("'" + stint + "' start " + design + " >/dev/null"), 0);
    // The start time stint wrote is kept, to show that the opening continues the same period
    // instead of restarting it.
    const std::string started = GetSetting("Settings", "TaskStart", "");
    Open();
    EXPECT_EQ(Status().rfind("Active:\nDesign\nStarted: ", 0), 0u) << Status();
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Build [normal]", "Design [active]"}));
    EXPECT_EQ(GetSetting("Settings", "TaskStart", ""), started) << "the period goes on from its start";

    // The window is killed while the period runs: the settings stay as it left them.
    const std::string taskStart = GetSetting("Settings", "TaskStart", "");
    window->ShutDown();
    window.reset();
    // After a clean shut-down, the settings are written back as they were while the task ran, as
    // if the window had been killed.
    SetSetting("Settings", "CurrentTask", design);
    SetSetting("Settings", "TaskActive", "1");
    SetSetting("Settings", "TaskStart", taskStart);
    Open();
    // That period is dropped, and nothing runs after the opening.
    EXPECT_EQ(Status(), "Inactive:\nDouble click on task to start it");
    EXPECT_FALSE(window->IsItemEnabled(kStopButton));
    window->ShutDown();
    window.reset();

    // Started by stint and stopped by stint before any opening: nothing runs.
    ASSERT_EQ(RunCommand("'" + stint + "' start " + build + " >/dev/null"), 0);
    ASSERT_EQ(RunCommand("'" + stint + "' stop >/dev/null"), 0);
    // After stint's stop, TaskStartedOutside reads "0", and the next opening finds nothing
    // running.
    EXPECT_EQ(GetSetting("Settings", "TaskStartedOutside", ""), "0");
    Open();
    EXPECT_FALSE(window->IsItemEnabled(kStopButton));
}

TEST_F(RunningTaskTest, StatusMenuOffersTheAccountsOpenTasksNumberedFrom8001) {
    const std::string parent = AddTask("Website", "Acme");
    const std::string page = AddTask("Pages", "Acme", parent);
    Mark(AddTask("Old Pages", "Acme", parent), kFieldClosed);
    const std::string done = AddTask("Done & Dusted", "Acme");
    Mark(done, kFieldComplete);
    AddTask("Other Client Work", "Unallocated");
    Open();
    StartSelected(design);

    const std::vector<LMenuItem> menu = window->StatusMenuItems();
    std::vector<std::string> shown;
    for (const LMenuItem& item : menu) shown.push_back(std::to_string(item.command) + " " + item.label);
    // Acme's open tasks are numbered from 8001 in tree order: Build, Design, then Pages under a
    // Website item marked -1. The closed Old Pages, the complete Done & Dusted and the Unallocated
    // task are left out, and the running task gets a Stop item.
    EXPECT_EQ(shown,
              (std::vector<std::string>{"1007 &Open Stintwise Time Sheet", "0 ", "-1 Start", "8001 Build",
                                        "8002 Design", "-1 Website", "8003 Pages", "-1 ", "-1 ", "3043 Stop Design",
                                        "0 ", "802 Exit (Close to Tray)", "801 Exit (Turn Off)"}));

    // Choosing a task while another runs records the running one first.
    Clock::AdvanceForTesting(300);
    // 8003 stands for Pages. Choosing it records Design's 300 seconds and starts Pages at 09:05,
    // shown with its path Website>Pages.
    Command(8003);
    EXPECT_EQ(CurrentTask(), page);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 300, ""}}));
    EXPECT_EQ(Status(), "Active:\nWebsite>Pages\nStarted: 09:05:00");

    // A number that no longer stands for a task changes nothing.
    Command(8999);
    EXPECT_EQ(CurrentTask(), page);
    // A task marked complete after the menu was built is not started.
    window->StatusMenuItems();
    Mark(build, kFieldComplete);
    Command(8001);
    EXPECT_EQ(CurrentTask(), page);
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
}

// The settings and heartbeat that a window killed while Design ran since
// 07:00 leaves behind (it was last seen at 07:30).
TEST_F(RunningTaskTest, OpeningAsksAboutAPeriodAKilledWindowLeftRunning) {
    const std::time_t start = LocalTime(2024, 3, 14, 7, 0);
    SetSetting("Settings", "CurrentTask", design);
    SetFlagSetting("Settings", "TaskActive", true);
    SetIntSetting("Settings", "TaskStart", static_cast<int>(start));
    // The heartbeat holds the task, its start, and 07:30 as the last time the window was seen
    // alive.
    ASSERT_TRUE(WriteHeartbeat({design, start, start + 1800}));

    // The answer is queued before opening, because the opening asks its question at once.
    prompter.AnswerMessage("Record");
    Open();
    const PromptRecord question = prompter.LastMessage();
    EXPECT_EQ(question.title, "Task Left Running");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Record", "Drop"}));
    // Record is the default button, at index 0.
    EXPECT_EQ(question.defaultButton, 0);
    // Recording keeps 07:00 up to the last heartbeat, 1800 seconds, not up to the current 09:00.
    // Afterwards nothing runs.
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "07:00:00", 1800, ""}}));
    EXPECT_EQ(RowOfTask("Design"), 0);
    EXPECT_EQ(Status(), "Inactive:\nDouble click on task to start it");

    // Its own period: the tick notes the heartbeat at once, then once a minute.
    StartSelected(build);
    const std::time_t started = Clock::Now();
    // The heartbeat is written at the first tick (started + 1) and not again until 60 seconds
    // later, at second 61 (started + 61).
    for (int second = 1; second <= 61; ++second) {
        Clock::AdvanceForTesting(1);
        Tick();
        ASSERT_TRUE(ReadHeartbeat());
        EXPECT_EQ(ReadHeartbeat()->alive, started + (second < 61 ? 1 : 61)) << second;
    }
    Command(kStopButton);
    // Stopping the task removes the heartbeat.
    EXPECT_FALSE(ReadHeartbeat());
}

TEST_F(RunningTaskTest, WithoutATrayTheWindowIsShownWhateverTheSetting) {
    // The settings say the window is hidden at startup, yet it is shown.
    SetFlagSetting("Settings", "MainWindowShownAtStartup", false);
    Open();
    EXPECT_TRUE(window->IsShown()) << "no tray icon to bring it back";
}

}  // namespace
