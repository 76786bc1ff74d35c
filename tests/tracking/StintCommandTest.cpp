// `stint` run as a real second process on a temporary home.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tracking/RunningTask.h"
#include "store/DataLocations.h"
#include "tracking/EntryRules.h"
#include "tracking/EntryTime.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tracking/StoredTracking.h"
#include "support/TempHome.h"

// The process environment, handed to posix_spawn so the helper inherits it, as the shell-run stint
// commands do.
extern char** environ;

namespace {

// Exit code, plus everything the stint process wrote to stdout and stderr, read back from files.
struct StintRun {
    int code;
    std::string out;
    std::string err;
};

// Any question fails the test, since these flows are expected never to ask; it returns 1 to keep
// going.
struct NoQuestions : Questioner {
    std::size_t Ask(const std::string& title, const std::string&, const std::vector<std::string>&) override {
        ADD_FAILURE() << "unexpected question " << title;
        return 1;
    }
};

struct StintCommands : ::testing::Test {
    TempHome home;
    // Day files for user tester, one per date, named date.csv.
    std::string dayFolder = home.DataFolder() + "/TimeSheets/tester";

    // Task 1 can be started; tasks 2 and 3 carry the Closed and Complete marks that the start and
    // entry refusals below rely on.
    StintCommands() {
        AddTask("1", "Build", "Acme");
        AddTask("2", "Shelved", "Acme", "Closed");
        AddTask("3", "Finished", "Acme", "Complete");
    }
    // Writes one record into the Tasks list; a non-empty mark names a field that is set to "1".
    static void AddTask(const std::string& id, const std::string& name, const std::string& account,
                        const std::string& mark = "") {
        Record task;
        task.CreateNamed(RecordList(ApplicationDataFolder(), "Tasks"), id);
        task.SetText("Name", name);
        task.SetText("FullName", name);
        task.SetText("Account", account);
        if (!mark.empty()) task.SetText(mark, "1");
        ASSERT_TRUE(task.Commit());
    }
    // Runs the binary through a shell with stdin from /dev/null, so a question cannot be answered
    // interactively. Arguments are pasted into the command line, so the shell parses the quoting
    // in the tests. stdout and stderr go to files in the home and are read back.
    StintRun Stint(const std::string& arguments) {
        const std::string out = home.Path() + "/out", err = home.Path() + "/err";
        const int code = RunCommand(std::string(SW_BINARY_DIR) + "/stint " + arguments + " >'" + out + "' 2>'" + err +
                                    "' </dev/null");
        return {code, ReadFileBytes(out), ReadFileBytes(err)};
    }
    std::string Day(const std::string& date) { return ReadFileBytes(dayFolder + "/" + date + ".csv"); }
};

}  // namespace

TEST_F(StintCommands, WindowNoticesAStartAndStopInAnotherProcess) {
    const DataStore store = OpenProgramDataStore();
    StoredTracking data(store);
    NoQuestions questioner;
    // The running-task view in this process; it reads the same stored settings the stint process
    // writes.
    RunningTask window(data, questioner, "tester");
    // Loads the current state; after this, PollOutsideChange reports nothing until another process
    // writes.
    window.OnOpen(false);
    EXPECT_FALSE(window.PollOutsideChange());

    StintRun start = Stint("start 1 --json");
    ASSERT_EQ(start.code, 0) << start.err;
    EXPECT_NE(start.out.find("\"current_task\":\"1\",\"full_name\":\"Build\",\"active\":true"), std::string::npos)
        << start.out;
    // Each outside change is reported once: the first poll after it is true, and the next is
    // false.
    EXPECT_TRUE(window.PollOutsideChange());
    EXPECT_TRUE(window.IsRunning());
    EXPECT_EQ(window.ActiveFullName(), "Build");
    EXPECT_EQ(window.StatusText().rfind("Active:\r\nBuild\r\nStarted: ", 0), 0u);
    EXPECT_FALSE(window.PollOutsideChange());

    // Back-date the start so that the stop has a period to record.
    SetIntSetting("Settings", "TaskStart", GetIntSetting("Settings", "TaskStart", 0) - 90);
    // Changing the setting here is also an outside change as far as the window is concerned.
    EXPECT_TRUE(window.PollOutsideChange());
    StintRun stop = Stint("stop --json");
    ASSERT_EQ(stop.code, 0) << stop.err;
    EXPECT_NE(stop.out.find("\"recorded\":true"), std::string::npos) << stop.out;
    EXPECT_TRUE(window.PollOutsideChange());
    EXPECT_FALSE(window.IsRunning());
    EXPECT_EQ(window.StatusText(), "Inactive:\r\nBuild");

    StintRun status = Stint("status --json");
    EXPECT_EQ(status.out,
              "{\"current_task\":\"1\",\"full_name\":\"Build\",\"active\":false,\"start\":\"\",\"elapsed\":\"\",\"left_"
              "running\":false,\"last_seen\":\"\"}\n");
}

// Each case runs a fresh process. Exit 1 is a refusal and 2 a usage error whose text is not
// checked (err is null); stop with no running task succeeds silently.
TEST_F(StintCommands, StartRefusals) {
    struct Case {
        const char* arguments;
        int code;
        const char* err;
    } cases[] = {
        {"start", 1, "Click on task to select it as a current task or double click to start immediately.\n"},
        {"start 2", 1, "You can't start closed or complete task. Select another one.\n"},
        {"start 3", 1, "You can't start closed or complete task. Select another one.\n"},
        {"start 9", 1, "There is no task 9.\n"},
        {"start 1 2", 2, nullptr},
        {"start --fast", 2, nullptr},
        {"stop", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        StintRun run = Stint(c.arguments);
        EXPECT_EQ(run.code, c.code);
        if (c.err) {
            EXPECT_EQ(run.err, c.err);
        }
    }
    // None of the runs left a task active.
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "");
}

// entry add applies the dialog's checks, and only the start of stderr is compared.
TEST_F(StintCommands, EntryAddRunsTheDialogChecks) {
    struct Case {
        const char* arguments;
        int code;
        const char* err;  // start of stderr
    } cases[] = {
        {"entry add --task 1 --date 2024-03-11 --start 09:00 --end 10:00 --notes 'a, \"b\"'", 0, ""},
        {"entry add --task 1 --date 2024-03-11 --start 09:30 --end 10:30", 1,
         "Period overlaps: An entered period overlaps with period of task:\n\"Acme>Build\"\nPeriod: 09:00:00 - "
         "10:00:00\n"},
        {"entry add --task 1 --date 2024-03-10 --start 22:00 --end 01:00", 1,
         "Create Overnight Task?: Please confirm you are creating a task that spans multiple days.\n(answer with --yes "
         "or --no)\n"},
        {"entry add --task 1 --date 2024-03-10 --start 22:00 --end 01:00 --no", 1, ""},
        {"entry add --task 1 --date 2024-03-10 --start 22:00 --end 01:00 --yes", 0, ""},
        {"entry add --task 1 --date 2024-03-10 --duration 1:075", 1,
         "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive.\n"},
        {"entry add --task 3 --date 2024-03-10 --duration 1:00", 1, "Please Select a Task: You should select a task\n"},
        {"entry add --task 2 --date 2024-03-10 --duration 1:00", 1, "Please Select a Task: You should select a task\n"},
        {"entry add --task 1 --date 2999-01-01 --duration 1:00", 1,
         "Invalid Date Entry: The date must not be in the future\n"},
        {"entry add --task 1 --date 2024-03-12 --duration 1:60", 0, ""},
        {"entry add --task 1 --date 2024-03-10", 2, "stint entry add: give --start and --end, or --duration\n"},
        {"entry add --task 1 --date 2024-3-10x --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date 2024-03-10 --start 9 --end 10:00", 2,
         "stint entry add: --start needs HH:MM[:SS]\n"},
        {"entry add --task 1 --date 2024-02-30 --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date 2023-02-29 --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date 0000-01-01 --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date -001-01-01 --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date ' 2024-1-1' --duration 1:00", 2, "stint entry add: --date YYYY-MM-DD is needed\n"},
        {"entry add --task 1 --date 2024-1-9 --duration 500000:00", 1,
         "The number of hours must be lower than 500000.\n"},
    };
    // The runs share one home, so the first case's 09:00 to 10:00 line causes the second case's
    // overlap. --duration 1:60 is taken as 60 minutes, which gives the 7200 seconds in the
    // 2024-03-12 file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        StintRun run = Stint(c.arguments);
        EXPECT_EQ(run.code, c.code);
        // An empty expected prefix compares an empty substring, so those cases accept any stderr.
        EXPECT_EQ(run.err.substr(0, std::string(c.err).size()), c.err);
    }
    // Every text field is quoted, inner quotes are doubled, and lines end with CRLF.
    EXPECT_EQ(Day("2024-03-11"), "\"2024-03-11\",\"tester\",\"1\",\"09:00:00\",3600,\"a, \"\"b\"\"\"\r\n");
    EXPECT_EQ(Day("2024-03-10"), "\"2024-03-10\",\"tester\",\"1\",\"22:00:00\",10800,\"\"\r\n");
    EXPECT_EQ(Day("2024-03-12"), "\"2024-03-12\",\"tester\",\"1\",\"\",7200,\"\"\r\n");
    // The duration of the last added entry is kept as a setting.
    EXPECT_EQ(GetSetting("Settings", "LastEntryDuration", ""), "7200");

    StintRun help = Stint("entry add --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.out.rfind("usage: stint entry add", 0), 0u);
}

TEST_F(StintCommands, EntryEditAndDeleteNameAnEntryByItsValues) {
    ASSERT_EQ(Stint("entry add --task 1 --date 2024-03-11 --start 09:00 --end 10:00 --notes n").code, 0);
    ASSERT_EQ(Stint("entry add --task 1 --date 2024-03-11 --start 11:00 --end 12:00").code, 0);
    // An entry is named by its values (date, task, start, duration and notes); the user is not
    // given on the command line.
    const std::string first = "--date 2024-03-11 --task 1 --start 09:00:00 --duration 1:00:00 --notes n";

    // Moving its end into the next period is refused; the file is untouched.
    StintRun overlap = Stint("entry edit " + first + " --set-end 11:30");
    EXPECT_EQ(overlap.code, 1);
    EXPECT_EQ(overlap.err.rfind("Period overlaps:", 0), 0u);
    // Unchanged: no overlap with itself, nothing rewritten.
    EXPECT_EQ(Stint("entry edit " + first).code, 0);

    StintRun edit = Stint("entry edit " + first + " --set-end 09:45 --set-notes done --json");
    ASSERT_EQ(edit.code, 0) << edit.err;
    EXPECT_EQ(edit.out,
              "{\"date\":\"2024-03-11\",\"user\":\"tester\",\"task\":\"1\",\"start\":\"09:00:00\",\"duration\":2700,"
              "\"notes\":\"done\"}\n");
    // After the edit, the old values no longer match any line, so the run exits 1.
    EXPECT_EQ(Stint("entry edit " + first).code, 1) << "the old values name nothing now";

    // Without --notes, the empty notes do not match "done".
    EXPECT_EQ(Stint("entry delete --date 2024-03-11 --task 1 --start 09:00:00 --duration 2700").code, 1)
        << "the notes are one of the six values";
    EXPECT_EQ(Stint("entry delete --date 2024-03-11 --task 1 --start 09:00:00 --duration 2700 --notes done").code, 0);
    EXPECT_EQ(Day("2024-03-11"), "\"2024-03-11\",\"tester\",\"1\",\"11:00:00\",3600,\"\"\n");
    // Missing start and duration is a usage error, exit 2.
    EXPECT_EQ(Stint("entry delete --date 2024-03-11 --task 1").code, 2);
}

TEST_F(StintCommands, EntryEditToAnotherDayMovesItAndFailedWritesSaySo) {
    ASSERT_EQ(Stint("entry add --task 1 --date 2024-03-11 --start 09:00 --end 10:00").code, 0);
    StintRun move =
        Stint("entry edit --date 2024-03-11 --task 1 --start 09:00:00 --duration 3600 --set-date 2024-03-10");
    // Moving to another date removes the line from the old day file and writes it into the new
    // one.
    ASSERT_EQ(move.code, 0) << move.err;
    EXPECT_EQ(Day("2024-03-11"), "");
    EXPECT_EQ(Day("2024-03-10"), "\"2024-03-10\",\"tester\",\"1\",\"09:00:00\",3600,\"\"\r\n");

    // A day file that cannot be written (here a folder in its place).
    std::filesystem::create_directories(dayFolder + "/2024-03-09.csv");
    StintRun add = Stint("entry add --task 1 --date 2024-03-09 --start 09:00 --end 10:00");
    EXPECT_EQ(add.code, 1);
    EXPECT_EQ(add.err,
              "Entry Not Recorded: The entry could not be written to the time sheet:\n2024-03-09 09:00:00, "
              "1:00:00\nNothing was changed; please try again.\n");
    // The move to the unwritable day fails, and the source day file is left as it was.
    StintRun edit =
        Stint("entry edit --date 2024-03-10 --task 1 --start 09:00:00 --duration 3600 --set-date 2024-03-09");
    EXPECT_EQ(edit.code, 1);
    EXPECT_EQ(edit.err.rfind("Entry Not Recorded:", 0), 0u);
    EXPECT_EQ(Day("2024-03-10"), "\"2024-03-10\",\"tester\",\"1\",\"09:00:00\",3600,\"\"\r\n") << "nothing lost";

    // day refuses an impossible date as a usage error but takes an unpadded month that entry add
    // refuses.
    EXPECT_EQ(Stint("day 2024-02-30").code, 2);
    EXPECT_EQ(Stint("day 2024-3-10").code, 0);
}

TEST_F(StintCommands, MarkingAndDeletingReleaseTheRunningTask) {
    AddTask("4", "Sub", "Acme");
    {
        // Makes task 4 a sub task of 1 with a matching full name.
        Record sub;
        sub.Open(RecordList(ApplicationDataFolder(), "Tasks"), "4");
        sub.SetText("ParentTask", "1");
        sub.SetText("FullName", "Build>Sub");
        ASSERT_TRUE(sub.Commit());
    }
    ASSERT_EQ(Stint("start 4").code, 0);
    // Back-dates the start by 60 seconds so stop has a minute to record; the stderr check leaves
    // the last seconds digit open.
    SetIntSetting("Settings", "TaskStart", GetIntSetting("Settings", "TaskStart", 0) - 60);

    // Closing the base task closes the running sub task: its period is recorded, no current task remains.
    StintRun mark = Stint("task mark 1 closed on --json");
    ASSERT_EQ(mark.code, 0) << mark.err;
    EXPECT_EQ(mark.out,
              "{\"current_task\":\"\",\"full_name\":\"\",\"active\":false,\"start\":\"\",\"elapsed\":\"\",\"left_"
              "running\":false,\"last_seen\":\"\"}\n");
    EXPECT_EQ(mark.err.rfind("The running task Build>Sub was stopped.\nIts time was recorded: 0:01:0", 0), 0u)
        << mark.err;
    Record record;
    ASSERT_TRUE(record.Open(RecordList(ApplicationDataFolder(), "Tasks"), "4"));
    EXPECT_EQ(record.GetText("Closed", ""), "1");
    // The recorded period goes into the day file for the real current date, since the stint
    // process runs on the system clock.
    const std::string today = Day(DateText(std::time(nullptr)));
    EXPECT_NE(today.find("\"tester\",\"4\","), std::string::npos) << today;
    // Closing task 1 marked task 4 as closed too, so it cannot be started.
    EXPECT_EQ(Stint("start 4").code, 1);
    EXPECT_EQ(Stint("task mark 1 closed off").code, 0);
    // Task 9 does not exist (exit 1), and "finished" is not a mark the command takes (usage error,
    // 2).
    EXPECT_EQ(Stint("task mark 9 closed off").code, 1);
    EXPECT_EQ(Stint("task mark 1 finished on").code, 2);

    // Deleting needs confirmation; it removes the subtree and its entries.
    ASSERT_EQ(Stint("start 4").code, 0);
    // Without --yes or --no the question cannot be answered, so it is printed and the run exits 1.
    StintRun asked = Stint("task delete 1");
    EXPECT_EQ(asked.code, 1);
    // The counts cover the one sub task and two entries, the running period among them, plus their
    // total time.
    const std::string question =
        "Confirm Delete: Are you sure you want to delete the task Build?\nThis also deletes its 1 "
        "sub task and 2 time sheet entries of all users (0:01:0";
    EXPECT_EQ(asked.err.substr(0, question.size()), question);
    EXPECT_NE(asked.err.find(", the running period among them.\n(answer with --yes or --no)\n"), std::string::npos)
        << asked.err;
    EXPECT_EQ(Stint("task delete 1 --no").code, 1);
    EXPECT_TRUE(std::filesystem::exists(home.DataFolder() + "/Tasks/4.dat"));
    ASSERT_EQ(Stint("task delete 1 --yes").code, 0);
    EXPECT_FALSE(std::filesystem::exists(home.DataFolder() + "/Tasks/1.dat"));
    EXPECT_FALSE(std::filesystem::exists(home.DataFolder() + "/Tasks/4.dat"));
    // Deleting the running task clears the current task and leaves TaskActive at 0.
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "0");
    // No day file keeps a line for task 4.
    for (const auto& day : std::filesystem::directory_iterator(dayFolder))
        EXPECT_EQ(ReadFileBytes(day.path().string()).find("\"tester\",\"4\","), std::string::npos);
}

// A window process killed with SIGKILL while its period runs: `stint status`
// shows the period it left, `stint stop` records it up to its last heartbeat.
TEST_F(StintCommands, StopRecordsAPeriodAKilledWindowLeftUpToItsHeartbeat) {
    // 09:00 on the fixture day in local time, passed to the helper as the running start.
    const std::time_t start = LocalInstant({2024, 3, 11}, 9 * 3600);
    const std::string ready = home.Path() + "/ready";
    std::vector<std::string> arguments = {std::string(SW_TEST_TOOLS_DIR) + "/sw_running_window", "1",
                                          std::to_string(start), "150", ready};
    // posix_spawn takes a null-terminated array of mutable char pointers; they point into
    // arguments, which outlives the call.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t window = -1;
    ASSERT_EQ(posix_spawn(&window, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Waits up to 20 seconds, polling every 20 ms, for the helper to create the ready file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(ready));

    StintRun alive = Stint("status --json");
    EXPECT_NE(alive.out.find("\"active\":true,\"start\":\"2024-03-11 09:00:00\""), std::string::npos) << alive.out;
    EXPECT_NE(alive.out.find("\"left_running\":false"), std::string::npos) << "the window is open";

    // SIGKILL cannot be caught, so the helper gets no chance to stop its period.
    ASSERT_EQ(kill(window, SIGKILL), 0);
    int status = 0;
    // Reaps the child; WIFSIGNALED confirms that it died by the signal.
    ASSERT_EQ(waitpid(window, &status, 0), window);
    ASSERT_TRUE(WIFSIGNALED(status));

    StintRun left = Stint("status");
    // Last seen at 09:02:01 is 121 seconds after the start, the duration that stop then records.
    EXPECT_EQ(left.out,
              "Left running: Build (task 1)\nStarted: 2024-03-11 09:00:00\nLast seen running: 2024-03-11 09:02:01 "
              "(0:02:01)\nThe program ended without stopping it; `stint stop` records it up to the last time it was "
              "seen running.\n");
    StintRun stop = Stint("stop");
    EXPECT_EQ(stop.code, 0) << stop.err;
    EXPECT_EQ(Day("2024-03-11"), "\"2024-03-11\",\"tester\",\"1\",\"09:00:00\",121,\"\"\r\n");
    EXPECT_EQ(Stint("status").out, "Inactive: Build (task 1)\n");
}

TEST_F(StintCommands, DecliningAPeriodOfMoreThanADayIsNoFailure) {
    ASSERT_EQ(Stint("start 1").code, 0);
    // 90000 seconds is 25 hours, more than a day, so stop asks whether to record it; --no declines
    // recording but still stops.
    SetIntSetting("Settings", "TaskStart", GetIntSetting("Settings", "TaskStart", 0) - 90000);
    StintRun stop = Stint("stop --no");
    EXPECT_EQ(stop.code, 0);
    EXPECT_EQ(stop.out, "Stopped; the period of more than a day was not recorded.\n");
    EXPECT_EQ(stop.err, "");
    // Nothing was written, so not even the day folder exists.
    EXPECT_FALSE(std::filesystem::exists(dayFolder));
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "0");
}
