#include "system/IdleMonitor.h"

#include "support/FakeDesktopInput.h"
#include "support/TestDataStore.h"
#include "store/Clock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::time_t kMorning = 1772701200;  // 2026-03-05 09:00:00 UTC

// Stands in for the main window: records what the idle monitor asks of it and,
// like the real StopActiveTask, tells the monitor of every stop.
class Window : public IdleActions, public ActivityMonitor {
public:
    IdleMonitor idle{*this};
    std::vector<std::string> calls;
    bool running = true;

    void StopActiveTask(int idleSeconds) override {
        calls.push_back("stop " + std::to_string(idleSeconds));
        running = false;
        idle.OnActiveTaskStopped(idleSeconds);
    }
    void StartCurrentTask() override {
        calls.push_back("start");
        running = true;
    }
    void PostStatusNotification() override { calls.push_back("notify"); }
    bool IsTaskRunning() const override { return running; }
    void OnKeyboardActivity() override { idle.OnUserActivity(); }
    void OnMouseActivity() override { idle.OnUserActivity(); }
};

// Fixes the clock before the window (and its idle monitor) is made.
struct FixedClock {
    FixedClock() { Clock::SetForTesting(kMorning); }
    ~FixedClock() { Clock::UseSystemClock(); }
};

class IdleMonitorTest : public ::testing::Test {
protected:
    void Configure(IdleOptions options) {
        window.idle.SetOptions(options);
        desktop.InstallActivityMonitor(window);
    }

    FixedClock clock;
    FakeDesktopInput desktop;
    Window window;
};

// The minutes are held to what the preferences page offers, 10 to 120.
TEST(IdleThreshold, AbsentIsThirtyMinutesAndStoredMinutesStayWithinTenToHundredTwenty) {
    struct Case {
        bool present;
        const char* text;
        int seconds;
    } cases[] = {{false, "", 1800},   {true, "5", 600},    {true, "0", 600},    {true, "", 600},
                 {true, "-3", 600},   {true, "x", 600},    {true, "10", 600},   {true, "45", 2700},
                 {true, "120", 7200}, {true, "121", 7200}, {true, "500", 7200}, {true, "99999999999", 7200}};
    for (const Case& c : cases) {
        TestDataStore data;
        Record options;
        options.OpenOrCreate(data.store.options, kOptionsRecord);
        if (c.present) options.SetText("IdleMins", c.text);
        options.Commit();
        EXPECT_EQ(IdleThresholdSeconds(LoadIdleOptions(data.store).idleMinutes), c.seconds)
            << c.present << " '" << c.text << "'";
    }
}

// The options as the main window reads them from the "Options" record: an
// absent "IdleMins" is 30 minutes, an empty one 0 (so the 10-minute floor).
TEST(IdleOptionsRecord, ReadFromTheOptionsRecord) {
    TestDataStore data;
    const IdleOptions none = LoadIdleOptions(data.store);
    EXPECT_TRUE(none.stopIfIdle);
    EXPECT_TRUE(none.resumeIfActive);
    EXPECT_EQ(none.idleMinutes, 30);

    Record options;
    options.OpenOrCreate(data.store.options, kOptionsRecord);
    options.SetText("StopIfIdle", "0");
    options.SetText("ResumeIfActive", "0");
    options.SetText("IdleMins", "");
    options.Commit();
    const IdleOptions stored = LoadIdleOptions(data.store);
    EXPECT_FALSE(stored.stopIfIdle);
    EXPECT_FALSE(stored.resumeIfActive);
    EXPECT_EQ(IdleThresholdSeconds(stored.idleMinutes), 600);
}

TEST_F(IdleMonitorTest, StopsAtTheLastActivityAndResumesOnTheNextOne) {
    Configure({true, true, 30});
    Clock::AdvanceForTesting(5);
    desktop.PressKey();  // the last activity: 09:00:05

    Clock::AdvanceForTesting(30 * 60 - 1);
    window.idle.OnIdleCheck();
    EXPECT_TRUE(window.calls.empty()) << "one second short of the idle time";

    Clock::AdvanceForTesting(8);
    window.idle.OnIdleCheck();
    ASSERT_EQ(window.calls, (std::vector<std::string>{"stop 1807"}));
    EXPECT_FALSE(window.idle.ActivitySeen());

    Clock::AdvanceForTesting(3600);
    window.idle.OnIdleCheck();
    EXPECT_EQ(window.calls.size(), 1u) << "no second idle stop without activity";

    desktop.Click();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 1807", "start", "notify"}));
    desktop.PressKey();
    EXPECT_EQ(window.calls.size(), 3u) << "only the first activity after the stop resumes";
    EXPECT_EQ(window.idle.LastActivity(), Clock::Now());
}

TEST_F(IdleMonitorTest, OptionsDecideStopAndResume) {
    Configure({true, false, 10});
    Clock::AdvanceForTesting(600);
    window.idle.OnIdleCheck();
    desktop.PressKey();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 600", "notify"})) << "no resume, but the notification";

    window.calls.clear();
    Configure({false, true, 10});
    Clock::AdvanceForTesting(24 * 3600);
    window.idle.OnIdleCheck();
    EXPECT_TRUE(window.calls.empty()) << "StopIfIdle off";
}

TEST_F(IdleMonitorTest, AStopByTheUserArmsTheIdleStopAgain) {
    Configure({true, true, 10});
    Clock::AdvanceForTesting(601);
    window.idle.OnIdleCheck();  // idle stop: disarmed
    window.StopActiveTask(0);   // the user stops (nothing runs; still re-arms)
    Clock::AdvanceForTesting(601);
    window.idle.OnIdleCheck();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 601", "stop 0", "stop 1202"}));
}

TEST_F(IdleMonitorTest, AnHourUntilTheOptionsAreReadAndNoStopWhenTheClockGoesBack) {
    Clock::AdvanceForTesting(3599);
    window.idle.OnIdleCheck();
    EXPECT_TRUE(window.calls.empty());
    Clock::AdvanceForTesting(1);
    window.idle.OnIdleCheck();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 3600"}));

    Configure({true, true, 10});
    desktop.PressKey();
    window.calls.clear();
    Clock::SetForTesting(kMorning - 7200);
    window.idle.OnIdleCheck();
    EXPECT_TRUE(window.calls.empty());
}

// The first mouse move of the morning must not restart a task the user
// stopped the evening before: only a period the idle stop ended resumes.
TEST_F(IdleMonitorTest, ATaskStoppedByHandStaysStoppedAfterAnIdleSpell) {
    Configure({true, true, 10});
    window.StopActiveTask(0);  // the user stops it at the end of the day
    Clock::AdvanceForTesting(12 * 3600);
    window.idle.OnIdleCheck();
    desktop.Click();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 0", "stop 43200", "notify"}));
    EXPECT_FALSE(window.running);

    // The next idle spell with a running task resumes as before.
    window.StartCurrentTask();
    Clock::AdvanceForTesting(600);
    window.idle.OnIdleCheck();
    desktop.PressKey();
    EXPECT_TRUE(window.running);
}

// A sleep records the running period up to its moment, whatever the options;
// a lock starts the inactivity and input while locked is no activity; a gap in
// the once-a-second tick longer than the idle time is an unseen suspend.
TEST_F(IdleMonitorTest, SleepLockAndTickGapEndThePeriodWhenInactivityBegan) {
    Configure({false, true, 10});
    Clock::AdvanceForTesting(120);
    window.idle.OnSleep();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 0"}));
    Clock::AdvanceForTesting(8 * 3600);  // the night
    desktop.PressKey();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 0", "start", "notify"}));
    window.idle.OnSleep();
    window.idle.OnSleep();
    EXPECT_EQ(window.calls.size(), 4u) << "a second sleep signal records nothing more";
    desktop.PressKey();

    window.calls.clear();
    Configure({true, true, 10});
    Clock::AdvanceForTesting(30);
    desktop.PressKey();
    Clock::AdvanceForTesting(60);
    window.idle.OnScreenLocked();  // the lock time: 60 s after the last key
    Clock::AdvanceForTesting(300);
    desktop.PressKey();  // typed into the lock screen
    window.idle.OnIdleCheck();
    EXPECT_TRUE(window.calls.empty()) << "5 minutes locked is within the idle time";
    Clock::AdvanceForTesting(300);
    window.idle.OnIdleCheck();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 600"})) << "ends at the lock time";
    window.idle.OnScreenUnlocked();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 600", "start", "notify"}));

    window.calls.clear();
    window.idle.OnTick();
    Clock::AdvanceForTesting(600);
    window.idle.OnTick();
    EXPECT_TRUE(window.calls.empty()) << "a gap of exactly the idle time";
    Clock::AdvanceForTesting(1);
    window.idle.OnTick();
    Clock::AdvanceForTesting(3 * 3600);
    window.idle.OnTick();
    EXPECT_EQ(window.calls, (std::vector<std::string>{"stop 10800"})) << "ends at the tick before the gap";
}

}  // namespace
