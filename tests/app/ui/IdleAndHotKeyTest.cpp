// The idle monitor and the hot key of the main window over a fake desktop:
// the idle stop ends the period at the last activity, activity resumes it,
// the hot key starts and stops the current task, and nothing is installed
// where the desktop offers no global input.
#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/ui/WindowDriver.h"
#include "system/HotKey.h"

namespace {

constexpr int kIdleTimer = 2;
const HotKey kHotKey{45, kHotKeyControl | kHotKeyOption, 'K'};

class IdleAndHotKeyTest : public MainWindowTest {
protected:
    void SetUp() override { design = AddAcmeWithDesign(); }
    void SetOption(const char* field, const std::string& value) {
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        options.SetText(field, value);
        options.Commit();
    }
    void StartDesign() {
        SelectTask(design);
        Command(kCmdStartSelected);
        ASSERT_TRUE(window->Tracker().IsRunning());
    }
    void IdleCheck() { window->OnTimer(kIdleTimer); }

    std::string design;
};

TEST_F(IdleAndHotKeyTest, IdleStopEndsThePeriodAtTheLastActivityAndActivityResumesIt) {
    Open();
    EXPECT_EQ(desktop.monitor, window.get()) << "the activity monitor is installed at opening";
    StartDesign();  // 09:00:00

    Clock::AdvanceForTesting(600);
    desktop.Click();  // 09:10:00, the last activity
    Clock::AdvanceForTesting(30 * 60 + 7);
    IdleCheck();
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 600, ""}}));
    EXPECT_FALSE(window->Tracker().IsRunning());
    EXPECT_FALSE(window->IdleRules().ActivitySeen());

    Clock::AdvanceForTesting(300);
    desktop.PressKey();  // 09:45:07
    EXPECT_TRUE(window->Tracker().IsRunning());
    EXPECT_EQ(GetIntSetting("Settings", "TaskStart", 0), LocalTime(2024, 3, 14, 9, 45, 7));
    EXPECT_EQ(window->LastNotification(), "Stintwise Active:\r\nDesign");
    EXPECT_EQ(window->GetItemText(kStatusText), "Active:\nDesign\nStarted: 09:45:07");

    // A stop by the user arms the idle stop again.
    Clock::AdvanceForTesting(60);
    Command(kCmdStopTask);
    EXPECT_TRUE(window->IdleRules().ActivitySeen());
    EXPECT_EQ(DayEntries("2024-03-14").size(), 2u);
}

TEST_F(IdleAndHotKeyTest, IdleOptionsDecideWhetherToStopAndToResume) {
    struct Case {
        const char* stopIfIdle;
        const char* resumeIfActive;
        const char* idleMinutes;
        int idleSeconds;  // without activity before the check
        bool stopped, resumed;
        const char* notification;
    };
    const Case cases[] = {
        {"1", "1", "5", 10 * 60, true, true, "Stintwise Active:\r\nDesign"},  // below 10 counts as 10
        {"1", "1", "5", 10 * 60 - 1, false, false, ""},
        {"1", "0", "30", 30 * 60, true, false, "Stintwise Inactive:\r\nDesign"},
        {"0", "1", "10", 5 * 3600, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stopIfIdle) + c.resumeIfActive + c.idleMinutes);
        SetOption("StopIfIdle", c.stopIfIdle);
        SetOption("ResumeIfActive", c.resumeIfActive);
        SetOption("IdleMins", c.idleMinutes);
        Open();
        StartDesign();
        Clock::AdvanceForTesting(c.idleSeconds);
        IdleCheck();
        EXPECT_EQ(!window->Tracker().IsRunning(), c.stopped);
        Clock::AdvanceForTesting(60);
        desktop.PressKey();
        EXPECT_EQ(window->LastNotification(), c.notification);
        EXPECT_EQ(window->Tracker().IsRunning(), !c.stopped || c.resumed);
        window->ShutDown();
        window.reset();
    }
}

TEST_F(IdleAndHotKeyTest, TheHotKeyStartsAndStopsTheCurrentTaskUntilShutDown) {
    SetSetting("Settings", "CurrentTaskHotKey", std::to_string(PackHotKey(kHotKey)));
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    Open();
    EXPECT_EQ(desktop.registered[0], kHotKey);

    // No selection and no current task: the start command's balloon.
    desktop.PressHotKey(0);
    EXPECT_EQ(prompter.LastBalloon().text, kNoCurrentTaskBalloon);

    SelectTask(design);
    desktop.PressHotKey(0);
    EXPECT_TRUE(window->Tracker().IsRunning());
    Clock::AdvanceForTesting(90);
    desktop.PressHotKey(0);
    EXPECT_FALSE(window->Tracker().IsRunning());
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 90, ""}}));

    window->ShutDown();
    EXPECT_TRUE(desktop.registered[0].IsEmpty());
    EXPECT_EQ(desktop.monitor, nullptr);
}

TEST_F(IdleAndHotKeyTest, AHotKeyNotInUseOrADesktopWithoutInputRegistersNothing) {
    SetSetting("Settings", "CurrentTaskHotKey", std::to_string(PackHotKey(kHotKey)));
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", false);
    Open();
    EXPECT_TRUE(desktop.registered[0].IsEmpty());
    window->ShutDown();
    window.reset();

    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    desktop.available = false;
    Open();
    EXPECT_TRUE(desktop.registered[0].IsEmpty());
    EXPECT_EQ(desktop.monitor, nullptr);
}

}  // namespace

namespace {

// The return from an idle stop offers its choices in the window too: one
// click keeps the idle time, resumes the task or drops the idle time, and
// ignoring the bar records what was recorded before it existed.
TEST_F(IdleAndHotKeyTest, TheWindowOffersToKeepResumeOrDropTheIdleTime) {
    struct Case {
        const char* resumeIfActive;
        std::vector<int> clicks;
        bool running;
        std::time_t runningStart;                          // minutes after 09:00 while running
        std::vector<std::pair<std::string, int>> entries;  // start, duration
    };
    const Case cases[] = {
        // Resumed at the return: keeping the time moves the resumed start back to 09:10.
        {"1", {kKeepIdleTimeButton}, true, 10, {{"09:00:00", 600}}},
        {"1", {kDropIdleTimeButton}, true, 50, {{"09:00:00", 600}}},
        // Not resumed: the kept spell is an entry of its own; Resume starts the task.
        {"0", {kKeepIdleTimeButton}, false, 0, {{"09:00:00", 600}, {"09:10:00", 2400}}},
        {"0", {kResumeAfterIdleButton, kKeepIdleTimeButton}, true, 10, {{"09:00:00", 600}}},
        {"0", {}, false, 0, {{"09:00:00", 600}}},
    };
    int day = 14;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resumeIfActive) + " clicks " + std::to_string(c.clicks.size()));
        const std::string date = "2024-03-" + std::to_string(day);
        Clock::SetForTesting(LocalTime(2024, 3, day++, 9, 0));
        SetOption("ResumeIfActive", c.resumeIfActive);
        Open();
        StartDesign();
        EXPECT_FALSE(window->IsItemShown(kIdleReturnGroup)) << "nothing to offer yet";
        Clock::AdvanceForTesting(10 * 60);
        desktop.Click();  // 09:10, the last activity
        Clock::AdvanceForTesting(40 * 60);
        IdleCheck();
        EXPECT_FALSE(window->IsItemShown(kIdleReturnGroup));
        desktop.PressKey();  // 09:50, the return
        ASSERT_TRUE(window->IsItemShown(kIdleReturnGroup));
        EXPECT_EQ(window->GetItemText(kIdleReturnText), "Idle from 09:10 to 09:50 (40 min) is not recorded.");
        EXPECT_EQ(window->IsItemShown(kResumeAfterIdleButton), c.resumeIfActive == std::string("0"))
            << "Resume only while the task is stopped";

        WindowDriver driver(*window);
        for (int button : c.clicks) driver.Click(button);
        EXPECT_EQ(window->Tracker().IsRunning(), c.running);
        if (c.running) {
            EXPECT_EQ(window->Tracker().RunningStart(), LocalTime(2024, 3, day - 1, 9, c.runningStart));
        }
        EXPECT_EQ(window->IsItemShown(kIdleReturnGroup), c.clicks.empty()) << "an answer ends the offer";
        std::vector<TimeSheetEntry> expected;
        for (auto& [start, duration] : c.entries) expected.push_back({date, "tester", design, start, duration, ""});
        EXPECT_EQ(DayEntries(date), expected);
        window->ShutDown();
        window.reset();
    }
}

}  // namespace
