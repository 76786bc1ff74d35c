/*
 * Tests RunningTask, which keeps the running state of a task in the settings store and writes each
 * finished period to the time sheet day files. The state is the running flag, the start instant,
 * the current task and the outside mark. The fixture wires one RunningTask to an in-memory task
 * table, a questioner that answers prompts from a script, a temporary home and a clock the tests
 * set by hand. Each test moves the clock, starts and stops tasks, then checks the outcomes, the
 * settings, the status text and the day files. Extra RunningTask objects on the same data act as
 * other windows or later openings of the program. The last test runs a writer and a reader in
 * child processes.
 */
#include "tracking/RunningTask.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

#include "TimeZone.h"
#include "tracking/EntryRules.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/TimeSheetFile.h"
#include "support/ChildProcesses.h"
#include "support/SettingsReplacements.h"
#include "support/TempHome.h"

namespace {

// Task records as the test sets them; entries go to real day files.
struct TrackingData : TrackingSource {
    // Root and cache folders inside the temporary home. The AppendEntry override and the fixture's
    // Day reads both use them, so entries written by the tracker are the ones the tests read back.
    TimeSheetFolders folders;
    std::map<std::string, TrackedTask> tasks;
    // An unknown ID yields a default-constructed TrackedTask. The tests use this for the "Untitled
    // Task" case and for a running task whose record is erased.
    TrackedTask ReadTask(const std::string& taskId) override {
        auto found = tasks.find(taskId);
        return found == tasks.end() ? TrackedTask{} : found->second;
    }
    // The global qualifier reaches the free AppendEntry, which this member of the same name would
    // otherwise hide.
    bool AppendEntry(const TimeSheetEntry& entry) override { return ::AppendEntry(folders, entry); }
};

// Keeps each question as "title|text|first/second button" so a test can compare it as one string.
// Scripted answers are used front first.
struct ScriptedQuestioner : Questioner {
    std::vector<std::size_t> answers;
    std::vector<std::string> asked;
    std::size_t Ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) override {
        // at() throws if a prompt comes with fewer than two buttons.
        asked.push_back(title + "|" + text + "|" + buttons.at(0) + "/" + buttons.at(1));
        if (answers.empty()) ADD_FAILURE() << "unexpected question " << title;
        // A question with no scripted answer fails the test and still returns 1, which in these
        // prompts is the second button ("No" or "Drop").
        std::size_t answer = answers.empty() ? 1 : answers.front();
        if (!answers.empty()) answers.erase(answers.begin());
        return answer;
    }
};

constexpr int kHour = 3600;

// The members are built in declaration order, so home, data and questioner exist before tracker
// takes references to data and questioner. Every entry carries the user "tester".
struct Tracking : ::testing::Test {
    TempHome home;
    TrackingData data;
    ScriptedQuestioner questioner;
    RunningTask tracker{data, questioner, "tester"};

    Tracking() {
        // The folders are set in the constructor body. Each test creates the data and cache
        // folders before it touches the tracker.
        data.folders = {home.DataFolder() + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"};
        std::filesystem::create_directories(home.DataFolder());
        std::filesystem::create_directories(data.folders.cache);
        // Tasks 1 and 2 are open tasks of account "Acme". Tasks 3 and 4 carry flags that make
        // MakeCurrentTask refuse them.
        data.tasks["1"] = {true, "Acme", "Build"};
        data.tasks["2"] = {true, "Acme", "Build>Tests"};
        data.tasks["3"] = {true, "Acme", "Done", false, true};
        data.tasks["4"] = {true, "Other", "Shelved", true, false};
    }
    // Puts the real clock back so the test clock does not carry over into later tests.
    ~Tracking() override { Clock::UseSystemClock(); }

    // Sets the test clock to a local wall-clock time on a date through LocalInstant, so the
    // instant depends on the time zone in effect.
    static void At(CalendarDate date, int secondsOfDay) { Clock::SetForTesting(LocalInstant(date, secondsOfDay)); }
    std::vector<TimeSheetEntry> Day(const std::string& date) { return ReadDayEntries(data.folders, "tester", date); }
    // Reads the "Settings" section with an empty default, so a key that was never written compares
    // equal to "".
    static std::string Setting(const char* key) { return GetSetting("Settings", key, ""); }
    // An ASSERT failure in this void helper returns only from the helper. The calling test then
    // goes on and fails on its later checks.
    void StartOn(const std::string& taskId) {
        ASSERT_TRUE(tracker.MakeCurrentTask(taskId));
        ASSERT_EQ(tracker.StartCurrentTask(), StartOutcome::Started);
    }
};

}  // namespace

TEST_F(Tracking, StartAndStopRecordOneEntry) {
    At({2024, 3, 11}, 9 * kHour);
    StartOn("1");
    EXPECT_EQ(Setting("TaskActive"), "1");
    EXPECT_EQ(Setting("TaskStart"), std::to_string(Clock::Now()));
    EXPECT_EQ(Setting("CurrentTask"), "1");
    EXPECT_EQ(tracker.StatusText(), "Active:\r\nBuild\r\nStarted: 09:00:00");
    EXPECT_EQ(tracker.ActiveFullName(), "Build");
    EXPECT_EQ(tracker.StartCurrentTask(), StartOutcome::AlreadyRunning);

    // 10:30:15 minus 09:00:00 is 5415 seconds, the duration the entry must hold.
    At({2024, 3, 11}, 10 * kHour + 30 * 60 + 15);
    StopResult stop = tracker.StopActiveTask(0);
    EXPECT_EQ(stop.outcome, StopOutcome::Recorded);
    EXPECT_TRUE(stop.activitySeen);
    const TimeSheetEntry expected{"2024-03-11", "tester", "1", "09:00:00", 5415, ""};
    EXPECT_EQ(stop.entry, expected);
    EXPECT_EQ(Day("2024-03-11"), std::vector<TimeSheetEntry>{expected});
    EXPECT_EQ(Setting("TaskActive"), "0");
    // After a stop the status still names the current task, because stopping does not clear
    // CurrentTask.
    EXPECT_EQ(tracker.StatusText(), "Inactive:\r\nBuild");
    EXPECT_FALSE(tracker.IsRunning());
    EXPECT_EQ(tracker.ActiveFullName(), "");

    // Stopping again changes nothing.
    EXPECT_EQ(tracker.StopActiveTask(0).outcome, StopOutcome::NotRunning);
    EXPECT_EQ(Day("2024-03-11").size(), 1u);
}

TEST_F(Tracking, StopRecordsByLengthAndAnswer) {
    struct Case {
        const char* what;
        int length;
        std::vector<std::size_t> answers;  // to "Very Long Task": 0 "Record", 1 "No"
        long long idle;
        StopOutcome outcome;
        int recorded;  // Duration of the recorded entry
    } cases[] = {
        {"same second", 0, {}, 0, StopOutcome::TooShort, 0},
        {"one second", 1, {}, 0, StopOutcome::Recorded, 1},
        {"exactly a day", 86400, {}, 0, StopOutcome::Recorded, 86400},
        {"a day and a second, No", 86401, {1}, 0, StopOutcome::Declined, 0},
        {"a day and a second, Record", 86401, {0}, 0, StopOutcome::Recorded, 86401},
        {"idle stop ends at the last activity", 3600, {}, 1807, StopOutcome::Recorded, 1793},
        {"idle for the whole period", 600, {}, 600, StopOutcome::TooShort, 0},
        {"a long period cut below a day by idle time", 86400 + 1800, {}, 1800, StopOutcome::Recorded, 86400},
    };
    // Each case uses its own day in May, so the day file holds only that case's entry. The check
    // on an empty file after a refused stop therefore stays valid.
    int day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalendarDate date{2024, 5, day++};
        At(date, 8 * kHour);
        StartOn("1");
        Clock::AdvanceForTesting(c.length);
        questioner.answers = c.answers;
        questioner.asked.clear();
        // The idle seconds are cut off the end of the period. For example, 3600 - 1807 = 1793 is
        // recorded. 600 - 600 = 0 is too short. 88200 - 1800 = 86400 is not more than a day, so no
        // question is asked.
        StopResult stop = tracker.StopActiveTask(c.idle);
        EXPECT_EQ(stop.outcome, c.outcome);
        // Activity counts as seen only when there was no idle time and the user did not decline
        // the long period.
        EXPECT_EQ(stop.activitySeen, c.idle == 0 && c.outcome != StopOutcome::Declined);
        EXPECT_EQ(questioner.asked.size(), c.answers.size());
        if (!c.answers.empty()) {
            EXPECT_EQ(
                questioner.asked[0],
                "Very Long Task|The current task has lasted more than a day. Do you want to record it?|Record/No");
        }
        auto entries = Day(DateText(date));
        if (c.outcome == StopOutcome::Recorded) {
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].duration, c.recorded);
            EXPECT_EQ(entries[0].start, "08:00:00");
        } else {
            EXPECT_TRUE(entries.empty());
        }
        EXPECT_EQ(Setting("TaskActive"), "0");
        // Every outcome clears the running flag but keeps the current task.
        EXPECT_EQ(Setting("CurrentTask"), "1");
    }
}

TEST_F(Tracking, PeriodBelongsToTheDayItStarted) {
    At({2024, 3, 10}, 23 * kHour + 30 * 60);
    StartOn("1");
    // 23:30 on the 10th to 00:15 on the 11th is 2700 seconds. The whole period is filed under the
    // day it started.
    At({2024, 3, 11}, 15 * 60);
    StopResult stop = tracker.StopActiveTask(0);
    EXPECT_EQ(stop.entry, (TimeSheetEntry{"2024-03-10", "tester", "1", "23:30:00", 2700, ""}));
    EXPECT_EQ(Day("2024-03-10").size(), 1u);
    EXPECT_TRUE(Day("2024-03-11").empty());
}

TEST_F(Tracking, DaylightSavingStepsCountRealSeconds) {
    struct Case {
        const char* zone;
        CalendarDate date;
        int startOfDay;
        int realSeconds;
        const char* start;
    } cases[] = {
        // Clocks go forward at 01:00 in London: 00:30 to 03:30 on the clock is two hours.
        {"Europe/London", {2024, 3, 31}, 30 * 60, 2 * kHour, "00:30:00"},
        // Clocks go back at 02:00 in New York: 00:30 to the second 01:30 is two hours.
        {"America/New_York", {2024, 11, 3}, 30 * 60, 2 * kHour, "00:30:00"},
        {"Europe/London", {2024, 10, 27}, 23 * kHour, 3 * kHour, "23:00:00"},
    };
    // For each zone the clock advances by real seconds across a clock change. The recorded
    // duration must equal those seconds, not the difference of the wall-clock readings. The
    // October case runs from 23:00 past midnight and stays under its start date.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        ScopedTimeZone zone(c.zone);
        At(c.date, c.startOfDay);
        StartOn("1");
        Clock::AdvanceForTesting(c.realSeconds);
        StopResult stop = tracker.StopActiveTask(0);
        ASSERT_EQ(stop.outcome, StopOutcome::Recorded);
        EXPECT_EQ(stop.entry.date, DateText(c.date));
        EXPECT_EQ(stop.entry.start, c.start);
        EXPECT_EQ(stop.entry.duration, c.realSeconds);
    }
}

TEST_F(Tracking, SwitchingTasksRecordsTheFirst) {
    At({2024, 3, 11}, 9 * kHour);
    StartOn("1");
    Clock::AdvanceForTesting(1200);
    StopResult stopped;
    // Making another task current while one runs stops and records the running period and reports
    // it through the out parameter. The new task is not started.
    ASSERT_TRUE(tracker.MakeCurrentTask("2", &stopped));
    EXPECT_EQ(stopped.outcome, StopOutcome::Recorded);
    EXPECT_EQ(tracker.StatusText(), "Inactive:\r\nBuild");
    EXPECT_EQ(Setting("CurrentTask"), "2");
    EXPECT_EQ(tracker.StartCurrentTask(), StartOutcome::Started);
    EXPECT_EQ(tracker.ActiveFullName(), "Build>Tests");
    EXPECT_TRUE(tracker.IsActiveTask(std::string("Build>Tests")));
    EXPECT_FALSE(tracker.IsActiveTask(std::string("Build")));
    // With no name given there is no active task to match.
    EXPECT_FALSE(tracker.IsActiveTask(std::nullopt));
    EXPECT_EQ(Day("2024-03-11"), (std::vector<TimeSheetEntry>{{"2024-03-11", "tester", "1", "09:00:00", 1200, ""}}));

    // Making the running task current again changes nothing.
    StopResult untouched;
    // Naming the running task again returns true with a NotRunning stop result, and the period
    // keeps running.
    EXPECT_TRUE(tracker.MakeCurrentTask("2", &untouched));
    EXPECT_EQ(untouched.outcome, StopOutcome::NotRunning);
    EXPECT_EQ(Setting("TaskActive"), "1");
}

TEST_F(Tracking, ClosedCompleteAndMissingCurrentTasks) {
    At({2024, 3, 11}, 9 * kHour);
    EXPECT_EQ(tracker.StartCurrentTask(), StartOutcome::NoCurrentTask);
    // MakeCurrentTask refuses tasks 3 and 4, and CurrentTask stays empty.
    EXPECT_FALSE(tracker.MakeCurrentTask("3"));
    EXPECT_FALSE(tracker.MakeCurrentTask("4"));
    EXPECT_EQ(Setting("CurrentTask"), "");

    // Marked complete after it became current: the start is refused silently.
    StartOn("1");
    tracker.StopActiveTask(0);
    // The task record is read again at start time, so a flag changed after the task became current
    // is seen.
    data.tasks["1"].complete = true;
    EXPECT_EQ(tracker.StartCurrentTask(), StartOutcome::ClosedOrComplete);
    EXPECT_EQ(Setting("TaskActive"), "0");

    // A task whose record is gone runs as "Untitled Task" on its stored ID.
    ASSERT_TRUE(tracker.MakeCurrentTask("99"));
    EXPECT_EQ(tracker.StartCurrentTask(), StartOutcome::Started);
    EXPECT_EQ(tracker.StatusText(), "Active:\r\nUntitled Task\r\nStarted: 09:00:00");
    Clock::AdvanceForTesting(60);
    EXPECT_EQ(tracker.StopActiveTask(0).entry.task, "99");
}

TEST_F(Tracking, ReleaseStopsOnlyTheCurrentTask) {
    At({2024, 3, 11}, 9 * kHour);
    StartOn("1");
    Clock::AdvanceForTesting(600);
    // Releasing a task that is not current does nothing and returns no result.
    EXPECT_FALSE(tracker.ReleaseCurrentTask("2").has_value());
    EXPECT_EQ(Setting("TaskActive"), "1");

    std::optional<StopResult> released = tracker.ReleaseCurrentTask("1");
    ASSERT_TRUE(released.has_value());
    EXPECT_EQ(released->outcome, StopOutcome::Recorded);
    EXPECT_EQ(Setting("CurrentTask"), "");
    EXPECT_EQ(Setting("TaskActive"), "0");
    // Once released, no task is current, so the status falls back to the hint text.
    EXPECT_EQ(tracker.StatusText(), "Inactive:\r\nDouble click on task to start it");
}

TEST_F(Tracking, BrokenRunningStateIsClearedWithoutAnEntry) {
    At({2024, 3, 11}, 9 * kHour);
    SetSetting("Settings", "CurrentTask", "1");
    SetFlagSetting("Settings", "TaskActive", true);
    // The flag says running but the start is empty: the running entry cannot be built, and the
    // stop clears the flag and writes nothing.
    SetSetting("Settings", "TaskStart", "");
    TimeSheetEntry running;
    EXPECT_FALSE(tracker.GetRunningEntry(running));
    EXPECT_EQ(tracker.StopActiveTask(0).outcome, StopOutcome::NoStart);
    EXPECT_EQ(Setting("TaskActive"), "0");
    EXPECT_TRUE(Day("2024-03-11").empty());
}

TEST_F(Tracking, RunningEntryAndRow) {
    At({2024, 3, 11}, 9 * kHour);
    TimeSheetEntry running;
    running.notes = "kept";
    // Before any start there is no running entry, and running.notes is left for the check after
    // the start.
    EXPECT_FALSE(tracker.GetRunningEntry(running));
    EXPECT_FALSE(tracker.CurrentDayRow("2024-03-11", "  --- All Accounts ---  "));

    StartOn("1");
    // 25 h 3 min 7 s is 90187 seconds. The running entry keeps the caller's notes, and
    // ElapsedDisplay shows hours beyond 24 without wrapping.
    Clock::AdvanceForTesting(25 * kHour + 3 * 60 + 7);
    ASSERT_TRUE(tracker.GetRunningEntry(running));
    EXPECT_EQ(running, (TimeSheetEntry{"2024-03-11", "tester", "1", "09:00:00", 90187, "kept"}));
    EXPECT_EQ(tracker.ElapsedDisplay(), "25:03:07");

    struct Case {
        const char* day;
        const char* filter;
        bool shown;
    } cases[] = {
        {"2024-03-11", "  --- All Accounts ---  ", true},
        {"2024-03-11", "Acme", true},
        {"2024-03-11", "Other", false},
        {"2024-03-12", "  --- All Accounts ---  ", false},
    };
    // A row is shown only for the start day of the period and only when the filter is the
    // all-accounts text or the task's own account.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.filter);
        std::optional<RunningRow> row = tracker.CurrentDayRow(c.day, c.filter);
        ASSERT_EQ(row.has_value(), c.shown);
        if (row) {
            EXPECT_EQ(row->fullName, "Build");
            EXPECT_EQ(row->start, "09:00:00");
            EXPECT_EQ(row->account, "Acme");
        }
    }
    // A running task whose record is gone gets no row.
    data.tasks.erase("1");
    EXPECT_FALSE(tracker.CurrentDayRow("2024-03-11", "  --- All Accounts ---  "));
}

TEST_F(Tracking, StartUpAndShutDown) {
    At({2024, 3, 11}, 9 * kHour);
    StartOn("2");

    // A run that ended without stopping (a crash): the next start-up drops the period.
    {
        // A new RunningTask on the same settings acts as the next opening of the program after the
        // first one ended without stopping. OnOpen(false) drops the period, writes no entry and
        // clears CurrentTask.
        RunningTask next(data, questioner, "tester");
        next.OnCreate(false);
        EXPECT_FALSE(next.OnOpen(false));
        EXPECT_EQ(Setting("CurrentTask"), "");
        EXPECT_EQ(Setting("TaskActive"), "0");
        EXPECT_EQ(next.StatusText(), "Inactive:\r\nDouble click on task to start it");
    }
    EXPECT_TRUE(Day("2024-03-11").empty());

    // With "StartupResumeTask" the current task starts a new period at start-up.
    StartOn("2");
    At({2024, 3, 11}, 11 * kHour);
    {
        RunningTask next(data, questioner, "tester");
        next.OnCreate(true);
        EXPECT_TRUE(next.OnOpen(true));
        EXPECT_EQ(Setting("TaskStart"), std::to_string(Clock::Now()));
        EXPECT_EQ(next.StatusText(), "Active:\r\nBuild>Tests\r\nStarted: 11:00:00");
        // StatusNotificationText puts the program name before the same status words.
        EXPECT_EQ(StatusNotificationText(true, next.ActiveFullName()), "Stintwise Active:\r\nBuild>Tests");

        // Quitting records the running period.
        Clock::AdvanceForTesting(900);
        EXPECT_EQ(next.OnShutDown().outcome, StopOutcome::Recorded);
    }
    EXPECT_EQ(Day("2024-03-11"), (std::vector<TimeSheetEntry>{{"2024-03-11", "tester", "2", "11:00:00", 900, ""}}));

    // With a current task but no resume: the status names it.
    RunningTask next(data, questioner, "tester");
    next.OnCreate(true);
    // Without resume the task stays current but is not started, so the status names it as
    // inactive.
    EXPECT_FALSE(next.OnOpen(false));
    EXPECT_EQ(next.StatusText(), "Inactive:\r\nBuild>Tests");
    EXPECT_EQ(StatusNotificationText(false, std::string("Build>Tests")), "Stintwise Inactive:\r\nBuild>Tests");
    EXPECT_EQ(StatusNotificationText(false, std::nullopt), "Stintwise Inactive");
}

TEST_F(Tracking, NoticesChangesMadeElsewhere) {
    At({2024, 3, 11}, 9 * kHour);
    // PollOutsideChange reports true only when the settings were changed by another RunningTask
    // since this one last looked. A repeated poll returns false.
    EXPECT_FALSE(tracker.PollOutsideChange());
    StartOn("1");
    EXPECT_FALSE(tracker.PollOutsideChange()) << "its own changes are not news";

    // Another copy of the program stops and records the period.
    RunningTask other(data, questioner, "tester");
    Clock::AdvanceForTesting(300);
    // The other copy reads the running period from the settings and stops it. tracker keeps its
    // cached running state until it polls.
    ASSERT_EQ(other.StopActiveTask(0).outcome, StopOutcome::Recorded);
    EXPECT_TRUE(tracker.IsRunning());
    EXPECT_TRUE(tracker.PollOutsideChange());
    EXPECT_FALSE(tracker.IsRunning());
    EXPECT_EQ(tracker.StatusText(), "Inactive:\r\nBuild");
    EXPECT_FALSE(tracker.PollOutsideChange());

    // ... and starts another task.
    ASSERT_TRUE(other.MakeCurrentTask("2"));
    ASSERT_EQ(other.StartCurrentTask(), StartOutcome::Started);
    EXPECT_TRUE(tracker.PollOutsideChange());
    // The other copy started task 2 at 09:05:00, 300 seconds after the first start.
    EXPECT_EQ(tracker.RunningStart(), Clock::Now());
    EXPECT_EQ(tracker.ActiveFullName(), "Build>Tests");
    EXPECT_EQ(tracker.StatusText(), "Active:\r\nBuild>Tests\r\nStarted: 09:05:00");

    // A stop here then sees the state as it is on disk: one period recorded, by whoever stopped first.
    Clock::AdvanceForTesting(60);
    // Both copies act on the state on disk, so only the first stop records the period and the
    // second finds nothing running. The day file holds 300 s on task 1 and 60 s on task 2.
    EXPECT_EQ(tracker.StopActiveTask(0).entry.task, "2");
    EXPECT_EQ(other.StopActiveTask(0).outcome, StopOutcome::NotRunning);
    EXPECT_EQ(Day("2024-03-11").size(), 2u);
}

TEST_F(Tracking, FailedWriteIsReported) {
    At({2024, 3, 11}, 9 * kHour);
    StartOn("1");
    Clock::AdvanceForTesting(600);
    // The time sheet folder cannot be made: a file is in its way.
    ASSERT_TRUE(WriteFileBytes(data.folders.root, "not a folder"));
    StopResult stop = tracker.StopActiveTask(0);
    EXPECT_EQ(stop.outcome, StopOutcome::WriteFailed);
    // The failure text shows the lost period's date, start and duration in H:MM:SS, here 600
    // seconds as 0:10:00.
    EXPECT_EQ(RecordFailedText(stop.entry),
              "The period could not be written to the time sheet:\r\n2024-03-11 09:00:00, 0:10:00\r\n"
              "Please add it with New Entry.");
}

namespace {

// A period that `stint start` began while no window was open is adopted by
// the next opening; one the window itself left running is dropped as before.
TEST_F(Tracking, OpeningAdoptsOnlyAPeriodStartedFromTheCommandLine) {
    At({2024, 3, 11}, 9 * kHour);
    ASSERT_TRUE(tracker.MakeCurrentTask("1"));
    // A start from the command line sets the outside mark, "TaskStartedOutside".
    ASSERT_EQ(tracker.StartCurrentTask(/*fromCommandLine=*/true), StartOutcome::Started);
    EXPECT_EQ(Setting("TaskStartedOutside"), "1");
    At({2024, 3, 11}, 10 * kHour);
    {
        // Opening at 10:00 keeps the 09:00 period running and clears the mark. The period then
        // counts as the window's own.
        RunningTask window(data, questioner, "tester");
        window.OnCreate(false);
        EXPECT_FALSE(window.OnOpen(false));
        EXPECT_TRUE(window.IsRunning());
        EXPECT_EQ(window.StatusText(), "Active:\r\nBuild\r\nStarted: 09:00:00");
        EXPECT_EQ(Setting("TaskStartedOutside"), "0") << "adopted, the period is the window's";
    }
    // The window ended without stopping it: the next opening drops it.
    RunningTask next(data, questioner, "tester");
    next.OnCreate(false);
    EXPECT_FALSE(next.OnOpen(false));
    EXPECT_FALSE(next.IsRunning());
    EXPECT_EQ(Setting("CurrentTask"), "");
    EXPECT_TRUE(Day("2024-03-11").empty());
}

TEST_F(Tracking, EveryStartButTheCommandLinesAndEveryStopClearTheOutsideMark) {
    At({2024, 3, 11}, 9 * kHour);
    ASSERT_TRUE(tracker.MakeCurrentTask("1"));
    ASSERT_EQ(tracker.StartCurrentTask(true), StartOutcome::Started);
    tracker.StopActiveTask(0);
    EXPECT_EQ(Setting("TaskStartedOutside"), "0");

    // A command-line start sets the mark again. Switching stops that period, and the normal start
    // that follows leaves the mark cleared.
    ASSERT_EQ(tracker.StartCurrentTask(true), StartOutcome::Started);
    ASSERT_TRUE(tracker.MakeCurrentTask("2"));  // stops the period on 1
    ASSERT_EQ(tracker.StartCurrentTask(), StartOutcome::Started);
    EXPECT_EQ(Setting("TaskStartedOutside"), "0");
    // A start while a period runs changes nothing, the mark included.
    EXPECT_EQ(tracker.StartCurrentTask(true), StartOutcome::AlreadyRunning);
    EXPECT_EQ(Setting("TaskStartedOutside"), "0");
}

// A window killed while its period runs (it never stops it): its heartbeat,
// noted once a minute, tells the next opening how long the period ran.
TEST_F(Tracking, APeriodAWindowLeftRunningIsRecordedUpToItsHeartbeatOrDropped) {
    struct Case {
        const char* answer;
        std::size_t button;
        std::vector<TimeSheetEntry> recorded;
    } cases[] = {
        {"Record", 0, {{"2024-03-11", "tester", "1", "09:00:00", 121, ""}}},
        {"Drop", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The day files are removed for each case, so the recorded entries can be compared
        // exactly.
        std::filesystem::remove_all(data.folders.root);
        At({2024, 3, 11}, 9 * kHour);
        // Held in a unique_ptr so the test can end this window in the middle, while its period is
        // still running.
        auto crashed = std::make_unique<RunningTask>(data, questioner, "tester");
        crashed->OnCreate(false);
        crashed->OnOpen(false);
        StartOn("1");
        // The period was started through the fixture's tracker, so this window learns of it only
        // by polling.
        crashed->PollOutsideChange();
        // The one-second tick for two and a half minutes: a note at most once a minute.
        std::vector<std::time_t> notes;
        // The first tick writes a note. Later ticks write only once 60 seconds have passed since
        // the last note. So 150 one-second ticks give notes at start + 1, + 61 and + 121.
        for (int tick = 0; tick < 150; ++tick) {
            Clock::AdvanceForTesting(1);
            crashed->NoteAlive();
            const std::optional<Heartbeat> beat = ReadHeartbeat();
            ASSERT_TRUE(beat);
            if (notes.empty() || notes.back() != beat->alive) notes.push_back(beat->alive);
        }
        const std::time_t start = LocalInstant({2024, 3, 11}, 9 * kHour);
        EXPECT_EQ(notes, (std::vector<std::time_t>{start + 1, start + 61, start + 121}));

        // While the window is open its period is no one's to settle: a second window keeps it running.
        EXPECT_FALSE(RunningTask::LeftRunningPeriod());
        {
            RunningTask second(data, questioner, "tester");
            second.OnCreate(false);
            EXPECT_FALSE(second.OnOpen(false));
            EXPECT_TRUE(second.IsRunning());
        }
        crashed.reset();  // as the kernel does for a killed process: its lock goes

        At({2024, 3, 11}, 11 * kHour);
        const std::optional<LeftPeriod> left = RunningTask::LeftRunningPeriod();
        ASSERT_TRUE(left);
        // start + 121 is 09:02:01. This is the end used when the period is recorded.
        EXPECT_EQ(left->lastAlive, start + 121);
        questioner.answers = {c.button};
        questioner.asked.clear();
        RunningTask next(data, questioner, "tester");
        next.OnCreate(false);
        std::optional<StopResult> settled;
        // Opening asks exactly one question and reports the settled stop through the out
        // parameter. Recording gives a 121-second entry and dropping gives none. Either way the
        // running state and the heartbeat are cleared.
        EXPECT_FALSE(next.OnOpen(false, &settled));
        ASSERT_EQ(questioner.asked.size(), 1u);
        EXPECT_EQ(questioner.asked[0],
                  "Task Left Running|Stintwise ended without stopping the task Build.\r\nThe period began at "
                  "2024-03-11 09:00:00 and was last seen running at 2024-03-11 09:02:01 (0:02:01).\r\nDo you want to "
                  "record it up to then?|Record/Drop");
        ASSERT_TRUE(settled);
        EXPECT_EQ(settled->Recorded(), !c.recorded.empty());
        EXPECT_EQ(Day("2024-03-11"), c.recorded);
        EXPECT_EQ(Setting("TaskActive"), "0");
        EXPECT_EQ(Setting("CurrentTask"), "");
        EXPECT_FALSE(ReadHeartbeat());
        EXPECT_FALSE(next.IsRunning());
    }
}

TEST_F(Tracking, OutsideAWindowALeftPeriodStopsAtItsHeartbeatAndANormalEndLeavesNothingToAsk) {
    At({2024, 3, 11}, 9 * kHour);
    {
        RunningTask window(data, questioner, "tester");
        window.OnCreate(false);
        window.OnOpen(false);
        StartOn("2");
        window.PollOutsideChange();
        Clock::AdvanceForTesting(90);
        // The window is destroyed after a note at 90 seconds, without stopping its period.
        window.NoteAlive();
    }
    // `stint stop` an hour later: the period ends when the window was last seen.
    Clock::AdvanceForTesting(kHour);
    // A stop made outside any window an hour later ends the period at the heartbeat, so the entry
    // lasts 90 seconds, not 3690.
    EXPECT_EQ(tracker.StopActiveTask(0).entry, (TimeSheetEntry{"2024-03-11", "tester", "2", "09:00:00", 90, ""}));

    // Quitting records the period; the next opening has nothing to ask.
    {
        RunningTask window(data, questioner, "tester");
        window.OnCreate(true);
        window.OnOpen(false);
        ASSERT_EQ(window.StartCurrentTask(), StartOutcome::Started);
        Clock::AdvanceForTesting(61);
        window.NoteAlive();
        // A normal shutdown records the period and removes the heartbeat, so the next opening has
        // no left period to ask about.
        EXPECT_EQ(window.OnShutDown().outcome, StopOutcome::Recorded);
    }
    EXPECT_FALSE(ReadHeartbeat());
    RunningTask next(data, questioner, "tester");
    next.OnCreate(true);
    EXPECT_FALSE(next.OnOpen(false));
    EXPECT_TRUE(questioner.asked.empty());
    EXPECT_EQ(Day("2024-03-11").size(), 2u);
}

}  // namespace

// Every change of the running state is one replacement of the settings file
// (none when nothing changes), so that the flag, the start, the task and the
// outside mark change together.
TEST_F(Tracking, EachChangeOfTheRunningStateIsOneWriteOfTheSettings) {
    At({2024, 3, 11}, 9 * kHour);
    ASSERT_TRUE(tracker.MakeCurrentTask("1"));
    // Counts replacements of the settings file. Take is read after each step, so the count is per
    // step.
    SettingsReplacements replacements;
    struct Step {
        const char* what;
        std::function<void()> run;
        int replacements;
    };
    // A switch while running and a release each stop and change the current task in one write.
    // StartTask on another task while one runs costs two writes, a stop and a start. The four
    // recorded periods come from the switch, the stop, the second StartTask and the release.
    const Step steps[] = {
        {"start", [&] { tracker.StartCurrentTask(); }, 1},
        {"start while running", [&] { tracker.StartCurrentTask(true); }, 0},
        {"switch while running", [&] { tracker.MakeCurrentTask("2"); }, 1},
        {"start from the command line", [&] { tracker.StartCurrentTask(true, Clock::Now() - 60); }, 1},
        {"stop", [&] { tracker.StopActiveTask(0); }, 1},
        {"stop while stopped", [&] { tracker.StopActiveTask(0); }, 0},
        {"start another task", [&] { tracker.StartTask("1"); }, 1},
        {"start another while running", [&] { tracker.StartTask("2"); }, 2},
        {"release the running task", [&] { tracker.ReleaseCurrentTask("2"); }, 1},
    };
    for (const Step& step : steps) {
        // Advancing an hour before each step keeps every recorded period above zero length.
        Clock::AdvanceForTesting(kHour);
        step.run();
        EXPECT_EQ(replacements.Take(), step.replacements) << step.what;
    }
    EXPECT_EQ(Day("2024-03-11").size(), 4u);
    EXPECT_EQ(Setting("TaskActive"), "0");
    EXPECT_EQ(Setting("CurrentTask"), "");
}

// While one process starts and stops over and over, a reader in another
// never sees the running flag beside the start or the task of an earlier
// period. Round i starts task "1" or "2" (by i's parity) at second kFirst + i.
TEST_F(Tracking, AReaderNeverSeesARunningFlagWithAnEarlierStartOrTask) {
    constexpr int kRounds = 30;
    constexpr std::time_t kFirst = 1'700'000'000;
    auto taskOfRound = [](long long round) { return round % 2 ? "2" : "1"; };
    ASSERT_TRUE(tracker.MakeCurrentTask("2"));
    // With the start set to one second before kFirst, a reader that pairs the flag with this stale
    // start computes round -1 and fails.
    ASSERT_TRUE(SetSetting("Settings", "TaskStart", std::to_string(kFirst - 1)));
    // Process 0 is the writer and the other process is the reader. The exit codes tell the cases
    // apart: 1 means the writer could not start, 2 means a mismatched snapshot and 3 means the
    // reader never saw a running period.
    EXPECT_TRUE(RunInChildProcesses(2, [&](int process) {
        if (process == 0) {
            for (int round = 0; round < kRounds; ++round) {
                Clock::SetForTesting(kFirst + round);
                tracker.MakeCurrentTask(taskOfRound(round));
                if (tracker.StartCurrentTask() != StartOutcome::Started) return 1;
                usleep(500);  // a chance for the reader to see the period running
                tracker.StopActiveTask(0);
            }
            // The WriterDone flag in the "Test" section ends the reader's loop.
            return SetFlagSetting("Test", "WriterDone", true) ? 0 : 1;
        }
        int seenRunning = 0;
        for (;;) {
            // One snapshot per pass, so the flag, the start and the task all come from the same
            // version of the settings file.
            const SettingsSnapshot settings;
            if (ReadSetting(settings, SettingKeys::kTaskActive)) {
                ++seenRunning;
                const long long round = ReadSetting(settings, SettingKeys::kTaskStart) - kFirst;
                if (round < 0 || ReadSetting(settings, SettingKeys::kCurrentTask) != taskOfRound(round)) return 2;
            }
            if (settings.GetFlag("Test", "WriterDone", false)) return seenRunning > 0 ? 0 : 3;
        }
    }));
}
