/*
 * Tests the stint command line end to end. Each test runs the built executable in a temporary home
 * and checks its exit status, its output and the exact files it leaves in the data folder. The
 * Stint fixture wraps RunStint, lists the files under a folder, and appends time-sheet entries
 * straight through the store so day listings have data without running a period. StintBackup
 * extends it: when constructed, it backs up one account, one task and one entry into a usb folder.
 * It adds helpers that start a confirmed restore as a child process and that list what lies beside
 * the data folder. The restore tests interrupt or kill that child, then require the data to be
 * exactly the previous data or the whole backup, with nothing left beside it.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>

#include "StintRun.h"
#include "tracking/EntryTime.h"
#include "store/SettingsStore.h"
#include "store/TimeSheetFile.h"
#include "support/TempHome.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using Result = StintResult;

struct Stint : ::testing::Test {
    TempHome home;
    // Members are built in declaration order, so this reads the data folder of a TempHome that
    // already exists; placing it above home would read an unconstructed object.
    std::string data = home.DataFolder();

    Result Run(const std::vector<std::string>& arguments) { return RunStint(home, arguments); }
    // Paths come back relative to folder and only regular files are kept, so the folder's location
    // and empty directories drop out; set comparison ignores listing order.
    std::set<std::string> FilesUnder(const std::string& folder) {
        std::set<std::string> files;
        for (const auto& item : fs::recursive_directory_iterator(folder))
            if (item.is_regular_file()) files.insert(fs::relative(item.path(), folder).string());
        return files;
    }
    void Append(const TimeSheetEntry& entry) {
        // Writes the entry into the time sheets under the data folder, with a folder under the
        // cache home as the second path, without running stint, and asserts that the append
        // succeeded.
        ASSERT_TRUE(AppendEntry({data + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"}, entry));
    }
};
}  // namespace

TEST_F(Stint, RefusesWithTheDialogsMessages) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* err;
    };
    // The cases run in order against one home, so later ones depend on earlier ones: the first
    // adds Acme, which makes re-adding it fail; the task added with "acme" is accepted for Acme
    // and becomes task 1, which the --parent cases use.
    const Case cases[] = {
        {{"account", "add", "Acme", "--rate", "40"}, 0, ""},
        {{"account", "add", "Acme"}, 1, "An account with the same name already exists.\n"},
        {{"account", "add", "R&D"}, 1, "Special characters like '&' cannot be used in an account name.\n"},
        {{"account", "add", "&Co"}, 1, "Special characters like '&' cannot be used in an account name.\n"},
        {{"account", "add", ""}, 1, "Please enter a name for this account.\n"},
        {{"account", "add", "X", "--rate", "ten"},
         1,
         "Enter a proper hourly rate. For description only (non charge items) enter 0.\n"},
        {{"account", "add", "X", "--rate", "-1"},
         1,
         "The hourly rate can't be negative. Please choose correct value for the hourly rate.\n"},
        {{"account", "add", "X", "--rate", "100000000000"}, 1, "The hourly rate must be less than $10,000,000.\n"},
        {{"account", "add", "Free", "--rate", "0"}, 0, ""},
        {{"task", "add", "Design", "--account", "acme"}, 0, ""},
        {{"task", "add", "Design", "--account", "Acme"},
         1,
         "Task with this name already exist. Please choose another name.\n"},
        {{"task", "add", "Design", "--account", "Free"}, 0, ""},
        {{"task", "add", "A&B", "--parent", "1"}, 1, "Special characters like '&' cannot be used in a task name.\n"},
        {{"task", "add", "Design", "--parent", "1"},
         1,
         "Task with this name already exist. Please choose another name.\n"},
        {{"task", "add", "N", "--parent", "1", "--notes", std::string(1025, 'n')},
         1,
         "The size of the notes is more than 1024 bytes.\n"},
        {{"task", "add", "N", "--account", "Nobody"}, 1, "There is no account named \"Nobody\".\n"},
        {{"task", "rename", "1", ""}, 1, "Please enter a name for this task.\n"},
        {{"account", "rename", "Unallocated", "U"}, 1, "The account \"Unallocated\" cannot be renamed.\n"},
        {{"account", "rename", "Acme", "Free"}, 1, "An account with the same name already exists.\n"},
        {{"account", "delete", "Unallocated", "--move-tasks"}, 1, "The account \"Unallocated\" cannot be deleted.\n"},
    };
    for (const Case& c : cases) {
        Result result = Run(c.arguments);
        // A refusal exits with 1 and a success with 0; every case has at least three arguments, so
        // index 2 is in range for the failure message.
        EXPECT_EQ(result.status, c.status) << c.arguments[0] << " " << c.arguments[1] << " " << c.arguments[2];
        // An empty expected error also checks that a success writes nothing to stderr.
        EXPECT_EQ(result.err, c.err) << c.arguments[2];
    }
}

TEST_F(Stint, UsageErrorsAndHelp) {
    // Each of these is a usage error: a missing or extra argument, an option without its value, an
    // unknown option, a missing or doubled choice of options that exclude each other, or a date in
    // the wrong form.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{},
                                               {"nonsense"},
                                               {"account", "add"},
                                               {"account", "add", "A", "B"},
                                               {"account", "add", "A", "--rate"},
                                               {"account", "add", "A", "--colour", "red"},
                                               {"account", "delete", "A"},
                                               {"account", "delete", "A", "--move-tasks", "--delete-tasks"},
                                               {"task", "add", "T"},
                                               {"task", "add", "T", "--account", "A", "--parent", "1"},
                                               {"task", "add", "T", "--parent", "1", "--rate", "5"},
                                               {"day", "7 March"},
                                               {"stop", "--yes", "--no"},
                                               {"account", "delete", "A", "--move-tasks", "--no", "--yes"}}) {
        Result result = Run(arguments);
        // The first argument is printed only when there is one, since the first case is empty.
        EXPECT_EQ(result.status, 2) << (arguments.empty() ? "" : arguments[0]);
        EXPECT_NE(result.err.find("usage: stint"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--help"},
                                               {"accounts", "--help"},
                                               {"account", "delete", "--help"},
                                               {"task", "add", "--help"},
                                               {"tasks", "--help"},
                                               {"day", "--help"},
                                               {"task", "rename", "--help"},
                                               {"account", "rename", "--help"},
                                               {"account", "add", "--help"}}) {
        Result result = Run(arguments);
        EXPECT_EQ(result.status, 0) << arguments[0];
        // rfind starting at 0 can only match at position 0, so this checks that the help output
        // begins with the usage text.
        EXPECT_EQ(result.out.rfind("usage: stint", 0), 0u) << arguments[0];
    }
    // No command above may create the accounts folder, because each one either prints help or is
    // refused before anything is saved.
    EXPECT_FALSE(fs::exists(data + "/Accounts")) << "help and usage errors touch no data";
}

TEST_F(Stint, WritesExactlyTheDescribedFiles) {
    // The rate may carry a currency sign and decimals; it is stored in hundredths, so "$40.00"
    // becomes HourlyRate=4000 as checked below.
    ASSERT_EQ(Run({"account", "add", "Acme", "--rate", "$40.00"}).status, 0);
    // Refused for its '&', so no file for this account appears in the listing below.
    ASSERT_EQ(Run({"account", "add", "A&B=C %"}).status, 1);
    ASSERT_EQ(Run({"account", "add", "Globex Corp.", "--rate", "0"}).status, 0);
    // Task numbers are printed on stdout, one per command, as 1, 2, 3 in order, and the last one
    // handed out is kept in Tasks/.last-number.
    Result base = Run({"task", "add", "Design review", "--account", "Acme"});
    ASSERT_EQ(base.status, 0);
    EXPECT_EQ(base.out, "1\n");
    EXPECT_EQ(Run({"task", "add", "Sketch", "--parent", "1", "--notes", "first & rough"}).out, "2\n");
    // A task on an account with rate 0 can have its own rate: 12.5 is stored as 1250 with
    // UseAccountHourlyRate=0.
    EXPECT_EQ(Run({"task", "add", "Own rate", "--account", "Globex Corp.", "--rate", "12.5"}).out, "3\n");
    // The rename moves the account's file and rewrites the Account field of its task, as
    // Tasks/3.dat shows below, and no file under the old name is left.
    ASSERT_EQ(Run({"account", "rename", "Globex Corp.", "Globex"}).status, 0);

    // The exact set of files means that any stray or temporary file left behind by a save fails
    // the test.
    EXPECT_EQ(FilesUnder(data),
              (std::set<std::string>{"Accounts/Acme.dat", "Accounts/Globex.dat", "Options/Options.dat", "Tasks/1.dat",
                                     "Tasks/2.dat", "Tasks/3.dat", "Tasks/.last-number"}));
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/.last-number"), "3");
    EXPECT_EQ(ReadFileBytes(data + "/Accounts/Acme.dat"), "HourlyRate=4000");
    EXPECT_EQ(ReadFileBytes(data + "/Accounts/Globex.dat"), "HourlyRate=0");
    // Options are written with their defaults on first use; values are percent-encoded, so '$' and
    // ',' appear as %24 and %2C.
    EXPECT_EQ(
        ReadFileBytes(data + "/Options/Options.dat"),
        "CurrencySymbol=%24&CurrencyOrder=0&CurrencyDigits=2&DecimalSymbol=.&ThousandsSymbol=%2C&PaperSize=1&Init=1");
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/1.dat"),
              "Account=Acme&Name=Design%20review&FullName=Design%20review&Complete=0&Closed=0&UseAccountHourlyRate=1&"
              "HourlyRate=4000&Notes=");
    // A sub task takes its parent's account and rate. Its FullName joins the parent's name and its
    // own with '>', encoded as %3E. Spaces and '&' in the notes are percent-encoded.
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/2.dat"),
              "Account=Acme&ParentTask=1&Name=Sketch&FullName=Design%20review%3ESketch&Complete=0&Closed=0&"
              "UseAccountHourlyRate=1&HourlyRate=4000&Notes=first%20%26%20rough");
    EXPECT_EQ(ReadFileBytes(data + "/Tasks/3.dat"),
              "Account=Globex&Name=Own%20rate&FullName=Own%20rate&Complete=0&Closed=0&UseAccountHourlyRate=0&"
              "HourlyRate=1250&Notes=");
}

TEST_F(Stint, ListsAsJson) {
    ASSERT_EQ(Run({"account", "add", "Acme", "--rate", "40"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Leaf \"quoted\"", "--parent", "1"}).status, 0);
    // Entries are appended straight to the time sheet: one starts at 23:30 and lasts 5400 seconds,
    // one has no start time, one belongs to a task number that does not exist, and one belongs to
    // another user name and is absent from the expected listing.
    Append({"2024-03-07", "tester", "2", "23:30:00", 5400, "late, \"very\""});
    Append({"2024-03-07", "tester", "1", "", 1, ""});
    Append({"2024-03-07", "tester", "99", "10:00:00", 3600, "gone"});
    Append({"2024-03-07", "someone", "1", "10:00:00", 60, "not mine"});

    // The rate is given in hundredths, with the formatted text beside it.
    EXPECT_EQ(Run({"accounts", "--json"}).out, "[{\"name\":\"Acme\",\"rate\":4000,\"rate_text\":\"$40.00\"}]\n");
    Result tasks = Run({"tasks", "--json", "--account", "Acme"});
    // JSON escapes the embedded quotes both in the name and in the full name built from the
    // parent.
    EXPECT_NE(
        tasks.out.find("{\"id\":\"2\",\"name\":\"Leaf \\\"quoted\\\"\",\"full_name\":\"Base>Leaf \\\"quoted\\\"\","
                       "\"parent\":\"1\",\"account\":\"Acme\",\"complete\":false,\"closed\":false,"
                       "\"use_account_rate\":true,\"rate\":4000,\"effective_rate\":4000}"),
        std::string::npos)
        << tasks.out;
    // An account name that matches no tasks gives an empty array on stdout.
    EXPECT_EQ(Run({"tasks", "--json", "--account", "Other"}).out, "[]\n");

    Result day = Run({"day", "2024-03-07", "--json"});
    EXPECT_EQ(day.status, 0);
    // Worked figures: 23:30:00 plus 5400 seconds ends at 01:00:00, past midnight. 1.5 hours at
    // 4000 per hour costs 6000, shown as $60.00. One second at 4000 per hour is 1.11, kept as 1.
    // The unknown task 99 shows as Untitled Task with no account, rate 0 and cost 0.
    EXPECT_EQ(
        day.out,
        "[{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"2\",\"task_full_name\":\"Base>Leaf \\\"quoted\\\"\","
        "\"account\":\"Acme\",\"start\":\"23:30:00\",\"end\":\"01:00:00\",\"duration\":5400,"
        "\"duration_text\":\"1:30:00\",\"notes\":\"late, \\\"very\\\"\",\"rate\":4000,\"cost\":6000,"
        "\"cost_text\":\"$60.00\",\"running\":false},"
        "{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"1\",\"task_full_name\":\"Base\",\"account\":\"Acme\","
        "\"start\":\"\",\"end\":\"\",\"duration\":1,\"duration_text\":\"0:00:01\",\"notes\":\"\",\"rate\":4000,"
        "\"cost\":1,\"cost_text\":\"$0.01\",\"running\":false},"
        "{\"date\":\"2024-03-07\",\"user\":\"tester\",\"task\":\"99\",\"task_full_name\":\"Untitled Task\","
        "\"account\":\"\",\"start\":\"10:00:00\",\"end\":\"11:00:00\",\"duration\":3600,"
        "\"duration_text\":\"1:00:00\",\"notes\":\"gone\",\"rate\":0,\"cost\":0,\"cost_text\":\"$0.00\","
        "\"running\":false}]\n");
    // A day without a time sheet lists as an empty array.
    EXPECT_EQ(Run({"day", "2024-03-08", "--json"}).out, "[]\n");
}

TEST_F(Stint, DeletingAnAccountWithItsTasksRemovesTheirEntries) {
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    ASSERT_EQ(Run({"account", "add", "Keep"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Leaf", "--parent", "1"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Kept", "--account", "Keep"}).status, 0);
    // One entry is for task 2, a sub task of Acme's task 1, and one is for task 3 of Keep;
    // deleting Acme with its tasks must remove only the first entry.
    Append({"2024-03-07", "tester", "2", "09:00:00", 60, ""});
    Append({"2024-03-07", "tester", "3", "10:00:00", 60, ""});

    ASSERT_EQ(Run({"account", "delete", "Acme", "--delete-tasks"}).status, 0);
    // Only Keep's task file and the number counter remain, and the day's sheet is rewritten in CSV
    // form with quoted text fields, holding just the entry of task 3.
    EXPECT_EQ(FilesUnder(data + "/Tasks"), (std::set<std::string>{".last-number", "3.dat"}));
    EXPECT_EQ(ReadFileBytes(data + "/TimeSheets/tester/2024-03-07.csv"),
              "\"2024-03-07\",\"tester\",\"3\",\"10:00:00\",60,\"\"\n");
    ASSERT_EQ(Run({"account", "delete", "Keep", "--move-tasks"}).status, 0);
    // Moving the tasks reassigns them to the Unallocated account instead of deleting them, and the
    // deleted account's own file still goes.
    EXPECT_NE(ReadFileBytes(data + "/Tasks/3.dat").find("Account=Unallocated"), std::string::npos);
    EXPECT_EQ(FilesUnder(data + "/Accounts"), std::set<std::string>{});
}

TEST_F(Stint, DayShowsTheRunningPeriodAsTheDayListDoes) {
    ASSERT_EQ(Run({"account", "add", "Acme", "--rate", "40"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
    ASSERT_EQ(Run({"start", "1"}).status, 0);
    // The start is read from the settings stint saved, so the expected date and time of day match
    // what stint recorded rather than this process's clock.
    const std::time_t start = GetIntSetting("Settings", "TaskStart", 0);
    const std::string date = DateText(start);
    Append({date, "tester", "1", "", 60, "earlier"});

    Result day = Run({"day", date, "--json"});
    ASSERT_EQ(day.status, 0) << day.err;
    // The running period is listed last, with the placeholder end text, a zero duration and empty
    // duration and cost texts, while its rate is still shown.
    const std::string running = "{\"date\":\"" + date +
                                "\",\"user\":\"tester\",\"task\":\"1\",\"task_full_name\":"
                                "\"Base\",\"account\":\"Acme\",\"start\":\"" +
                                TimeOfDayText(start) +
                                "\",\"end\":\"Currently Active...\",\"duration\":0,\"duration_text\":\"\","
                                "\"notes\":\"\",\"rate\":4000,\"cost\":0,\"cost_text\":\"\",\"running\":true}]\n";
    ASSERT_GT(day.out.size(), running.size());
    EXPECT_EQ(day.out.substr(day.out.size() - running.size()), running) << day.out;
    // 60 seconds at 4000 per hour is 66.67, which is expected as 66 and $0.66, so the cost is
    // rounded down.
    EXPECT_NE(
        day.out.find("\"notes\":\"earlier\",\"rate\":4000,\"cost\":66,\"cost_text\":\"$0.66\",\"running\":false}"),
        std::string::npos);
    // The plain listing is tab separated in the order name, start, end, duration, notes, rate,
    // cost, account, with empty fields where a value is missing.
    EXPECT_EQ(Run({"day", date}).out, "Base\t\t\t0:01:00\tearlier\t$40.00\t$0.66\tAcme\nBase\t" + TimeOfDayText(start) +
                                          "\tCurrently Active...\t\t\t$40.00\t\tAcme\n");
    EXPECT_EQ(Run({"day", "2024-03-07", "--json"}).out, "[]\n") << "the period did not start that day";
    ASSERT_EQ(Run({"stop"}).status, 0);
    // After the stop the period becomes a recorded entry, so the placeholder is no longer listed.
    EXPECT_EQ(Run({"day", date}).out.find("Currently Active..."), std::string::npos);
}

TEST_F(Stint, DeletingAnAccountWithItsTasksReleasesTheCurrentTask) {
    auto addTask = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"task", "add"});
        Result added = Run(arguments);
        EXPECT_EQ(added.status, 0) << added.err;
        // Returns the new task's number, which is the first line stint prints.
        return added.out.substr(0, added.out.find('\n'));
    };
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    ASSERT_EQ(Run({"account", "add", "Keep"}).status, 0);
    addTask({"Base", "--account", "Acme"});
    const std::string kept = addTask({"Kept", "--account", "Keep"});

    // A current task of another account, or one that only moves, stays current.
    ASSERT_EQ(Run({"start", kept}).status, 0);
    ASSERT_EQ(Run({"account", "delete", "Acme", "--move-tasks"}).status, 0);
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    addTask({"Base2", "--account", "Acme"});
    ASSERT_EQ(Run({"account", "delete", "Acme", "--delete-tasks"}).status, 0);
    // CurrentTask and TaskActive are read straight from the settings store, so these checks cover
    // what stint saved, not what it printed.
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), kept);
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "1");

    // The running sub task of a deleted account: stopped, and nothing of it is left.
    const std::string base = addTask({"Base", "--account", "Keep"});
    const std::string leaf = addTask({"Leaf", "--parent", base});
    ASSERT_EQ(Run({"start", leaf}).status, 0);
    // The start is moved two minutes back, so the running period spans time that would be recorded
    // if it survived; the day listing below must still be empty.
    const std::time_t start = GetIntSetting("Settings", "TaskStart", 0) - 120;
    SetIntSetting("Settings", "TaskStart", static_cast<int>(start));
    ASSERT_EQ(Run({"account", "delete", "Keep", "--delete-tasks"}).status, 0);
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "0");
    EXPECT_EQ(Run({"day", DateText(start), "--json"}).out, "[]\n") << "the recorded period went with its task";
    EXPECT_EQ(Run({"status"}).out, "No current task.\n");

    // A current task that is not running is released too.
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    // The task is started and then stopped, which leaves it current but not running.
    ASSERT_EQ(Run({"start", addTask({"Base", "--account", "Acme"})}).status, 0);
    ASSERT_EQ(Run({"stop"}).status, 0);
    ASSERT_EQ(Run({"account", "delete", "Acme", "--delete-tasks"}).status, 0);
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
}

// toggle acts as the hot key; --at moves a start or a stop earlier today,
// checked as a hand entry is.
TEST_F(Stint, ToggleAndPeriodsThatBeganOrEndedEarlier) {
    const std::time_t now = std::time(nullptr);
    // Skips when an hour before or after now falls on another date, because the --at times below
    // reach 50 minutes back and 10 minutes ahead.
    if (DateText(now - 3600) != DateText(now) || DateText(now + 3600) != DateText(now))
        GTEST_SKIP() << "within an hour of midnight the times below fall on another day";
    // at(n) is the time of day n minutes before now; a negative n, as in at(-10), gives a time in
    // the future.
    auto at = [&](int minutesAgo) { return TimeOfDayText(now - minutesAgo * 60); };
    ASSERT_EQ(Run({"account", "add", "Acme"}).status, 0);
    ASSERT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);

    // With no current task, toggle acts as start and gets its refusal, status 1.
    EXPECT_EQ(Run({"toggle"}).status, 1) << "no current task: the start's refusal";
    ASSERT_EQ(Run({"start", "1", "--at", at(40)}).status, 0);
    // The stored start is exactly now minus 40 minutes, so the time of day printed by at() is
    // resolved against today down to the second.
    EXPECT_EQ(GetIntSetting("Settings", "TaskStart", 0), now - 40 * 60);
    Result running = Run({"start", "1", "--at", at(50)});
    EXPECT_EQ(running.status, 1);
    EXPECT_EQ(running.err, "A period is running: stop it first.\n");

    // A stop in the future, a stop earlier than the period's own start, and a malformed time; the
    // last is a usage error with status 2, and its message is not checked.
    struct Refused {
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } refusals[] = {
        {{"stop", "--at", at(-10)}, 1, "The time " + at(-10) + " is in the future.\n"},
        {{"stop", "--at", at(45)}, 1, "The running period began at " + at(40) + ", after " + at(45) + ".\n"},
        {{"stop", "--at", "25:00"}, 2, ""},
    };
    for (const Refused& r : refusals) {
        Result refused = Run(r.arguments);
        EXPECT_EQ(refused.status, r.status) << r.arguments[2];
        if (!r.error.empty()) {
            EXPECT_EQ(refused.err, r.error);
        }
    }
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "1") << "a refusal changes nothing";

    // Stopping at 10 minutes ago records one entry that starts 40 minutes ago and lasts 30
    // minutes, that is 1800 seconds.
    ASSERT_EQ(Run({"stop", "--at", at(10)}).status, 0);
    const std::string today = DateText(now);
    // The entries are read through the store rather than through stint, so the start text and the
    // duration are checked as they were saved.
    EXPECT_EQ(ReadDayEntries({data + "/TimeSheets", ""}, "tester", today),
              (std::vector<TimeSheetEntry>{{today, "tester", "1", at(40), 30 * 60, ""}}));
    // A start 15 minutes ago with no task given falls inside the entry from 40 to 10 minutes ago,
    // so it is refused with a message naming account>task and the entry's span.
    Result overlap = Run({"start", "--at", at(15)});
    EXPECT_EQ(overlap.status, 1);
    EXPECT_EQ(overlap.err,
              "The period would overlap the entry of Acme>Base on " + today + ", " + at(40) + " - " + at(10) + ".\n");

    ASSERT_EQ(Run({"toggle"}).status, 0);
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "1") << "stopped: toggle starts the current task";
    ASSERT_EQ(Run({"toggle"}).status, 0);
    EXPECT_EQ(GetSetting("Settings", "TaskActive", ""), "0") << "running: toggle stops it";
}

// A backup made by tester, restored by ben.
struct StintBackup : Stint {
    // The backup destination, inside the temporary home, so it goes away with it.
    std::string usb = home.Path() + "/usb";
    std::string backup;

    StintBackup() {
        fs::create_directories(usb);
        // The backed-up data is account Acme at rate 40, its task 1, and one one-hour entry of the
        // test user on 2024-03-07.
        EXPECT_EQ(Run({"account", "add", "Acme", "--rate", "40"}).status, 0);
        EXPECT_EQ(Run({"task", "add", "Base", "--account", "Acme"}).status, 0);
        Append({"2024-03-07", "tester", "1", "09:00:00", 3600, "backed up"});
        Result made = Run({"backup", usb, "--json"});
        EXPECT_EQ(made.status, 0) << made.err;
        // usb is empty before this backup, so its only entry is the new backup folder, and that
        // path must be the one --json reported.
        backup = usb + "/" + fs::directory_iterator(usb)->path().filename().string();
        EXPECT_EQ(made.out, "{\"backup_folder\":\"" + backup + "\"}\n");
    }
    // Enough files that a restore's copy is still running when a signal comes.
    void MakeBackupBig() {
        // Adds 4000 one-byte files under Bulk in the backup, so a restore's copy lasts long enough
        // to be caught; one test waits for Bulk to appear in the data folder.
        for (int i = 0; i < 4000; ++i) WriteFileBytes(backup + "/Bulk/" + std::to_string(i), "x");
    }
    // `stint restore` of the backup, confirmed, as a process of its own.
    pid_t StartRestore() {
        // In the child, stdout goes to /dev/null and exec replaces the process with stint;
        // _exit(127) runs only if exec fails, skipping the test process's exit handlers.
        const pid_t child = fork();
        if (child == 0) {
            freopen("/dev/null", "w", stdout);
            execl((std::string(SW_BINARY_DIR) + "/stint").c_str(), "stint", "restore", backup.c_str(), "--yes",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        return child;
    }
    // Names of the entries in the data folder's parent; once any restore is settled, only the data
    // folder itself may be there, so a leftover note or set-aside copy shows up.
    std::set<std::string> BesideData() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(fs::path(data).parent_path()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

TEST_F(StintBackup, BacksUpTheWholeDataFolder) {
    // The backup folder's name is the 17-character prefix followed by 10 more characters, which is
    // why the prefix starts 27 characters from the end.
    EXPECT_EQ(backup.substr(backup.size() - 27, 17), "Stintwise-Backup-");
    std::set<std::string> expected = FilesUnder(data);
    // The backup holds every data file plus one marker file, and the data folder must never gain
    // that marker.
    expected.insert("checkappstintwise.dat");
    EXPECT_EQ(FilesUnder(backup), expected);
    EXPECT_FALSE(fs::exists(data + "/checkappstintwise.dat"));
    // Making a backup saves a nonzero LastBackup time.
    EXPECT_GT(GetIntSetting("Setting", "LastBackup", 0), 0);

    // A second backup on the same day reuses the same folder and, without --json, prints only its
    // path.
    Result again = Run({"backup", usb});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, backup + "\n") << "the same day's folder again";
    // A destination that does not exist is refused with status 1, while a missing destination
    // argument is a usage error with status 2.
    Result refused = Run({"backup", home.Path() + "/nowhere"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Cannot write to the destination folder. Please check you have write access.\n");
    EXPECT_EQ(Run({"backup"}).status, 2);
}

// A backup is the user's to keep and hand on: its folders follow the user's
// mask; its files keep their (private) bits. The data itself stays private.
TEST_F(StintBackup, BackupsFollowTheUsersMaskAndTheDataStaysPrivate) {
    // With umask 027, new folders get 0777 & ~027 = 0750, while copied files keep the data's 0600;
    // the previous mask is put back before the checks.
    const mode_t previous = umask(027);
    // The fixture's backup is removed so its folders are created again under this mask.
    fs::remove_all(backup);
    ASSERT_EQ(Run({"backup", usb}).status, 0);
    umask(previous);
    auto modeOf = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(modeOf(backup), fs::perms(0750));
    EXPECT_EQ(modeOf(backup + "/Accounts"), fs::perms(0750));
    EXPECT_EQ(modeOf(backup + "/Accounts/Acme.dat"), fs::perms(0600));
    // The data folder stays 0700 and its files 0600, whatever the mask was.
    EXPECT_EQ(modeOf(data), fs::perms(0700));
    EXPECT_EQ(modeOf(data + "/Accounts/Acme.dat"), fs::perms(0600));
}

TEST_F(StintBackup, RestoresUnderAnotherUserNameKeepingAllData) {
    // From here stint runs under another user name through the inherited environment, while the
    // backup's time sheets belong to the user who made it.
    setenv("LOGNAME", "ben", 1);
    ASSERT_EQ(Run({"account", "add", "Later"}).status, 0);
    const std::set<std::string> bensData = FilesUnder(data);

    // Without --yes or --no, the restore only asks and exits with status 1.
    Result unconfirmed = Run({"restore", backup});
    EXPECT_EQ(unconfirmed.status, 1);
    EXPECT_EQ(unconfirmed.err,
              "Confirm Restore Data: Do you really want to restore the data?  All current information will be lost.\n"
              "(answer with --yes or --no)\n");
    // Adopting a user name that has no time sheets in the backup is refused.
    EXPECT_EQ(Run({"restore", backup, "--yes", "--adopt", "carl"}).err,
              "The backup holds no time sheets of \"carl\".\n");
    // The usb folder contains a backup but is not one itself, so it is rejected; none of these
    // three refusals may change the data.
    Result invalid = Run({"restore", usb, "--yes"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.err, "Invalid backup folder: Selected folder is not a valid Stintwise backup folder!\n");
    EXPECT_EQ(FilesUnder(data), bensData);

    // Adopting the backup's user moves that user's time sheets under the current user name, and
    // the data made after the backup, such as Later, is replaced.
    Result restored = Run({"restore", backup, "--yes", "--adopt", "tester", "--json"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out, "{\"data_folder\":\"" + data + "\",\"adopted\":\"tester\"}\n");
    std::set<std::string> expected;
    // The expected data is the backup without its marker, with each path under TimeSheets/tester/
    // (18 characters) moved under the current user's folder.
    for (const std::string& file : FilesUnder(backup))
        if (file != "checkappstintwise.dat")
            expected.insert(file.rfind("TimeSheets/tester/", 0) == 0 ? "TimeSheets/ben/" + file.substr(18) : file);
    EXPECT_EQ(FilesUnder(data), expected);
    EXPECT_NE(Run({"day", "2024-03-07"}).out.find("backed up"), std::string::npos) << "ben's days now";
    // Neither the replaced data nor any restore note may be left beside the data folder.
    EXPECT_EQ(BesideData(), std::set<std::string>{"Stintwise"});
}

TEST_F(StintBackup, ANewUserRestoresWithoutTimeSheets) {
    setenv("LOGNAME", "ben", 1);
    Result restored = Run({"restore", backup, "--yes"});
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(restored.out,
              "Data Restore Success: Please select the account you want to start working with from the Accounts drop "
              "down menu.\n");
    // Without --adopt, the backup's time sheets stay under their own user name and no folder is
    // made for the current user.
    EXPECT_TRUE(fs::exists(data + "/TimeSheets/tester/2024-03-07.csv"));
    EXPECT_FALSE(fs::exists(data + "/TimeSheets/ben"));
}

TEST_F(StintBackup, AnInterruptedRestoreLeavesThePreviousDataExactly) {
    MakeBackupBig();
    ASSERT_EQ(Run({"account", "add", "Later"}).status, 0);
    const std::set<std::string> before = FilesUnder(data);

    const pid_t child = StartRestore();
    ASSERT_GE(child, 0);
    // Something beside the data (the restore's note, then the data put aside) means the restore has begun.
    int status = 0;
    while (BesideData().size() < 2 && waitpid(child, &status, WNOHANG) == 0) usleep(200);
    // SIGINT lets stint handle the interrupt: it must exit with status 1 and put back the previous
    // data exactly.
    kill(child, SIGINT);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the copy finished before the interrupt: make the backup bigger";
    EXPECT_EQ(FilesUnder(data), before);
    EXPECT_EQ(BesideData(), std::set<std::string>{"Stintwise"});
}

TEST_F(StintBackup, ARestoreKilledHalfWayIsUndoneByTheNextCommand) {
    MakeBackupBig();
    ASSERT_EQ(Run({"account", "add", "Later"}).status, 0);
    const std::set<std::string> before = FilesUnder(data);

    const pid_t child = StartRestore();
    ASSERT_GE(child, 0);
    // The copy is running once the backup's folders appear in the fresh data folder.
    int status = 0;
    while (!fs::exists(data + "/Bulk") && waitpid(child, &status, WNOHANG) == 0) usleep(200);
    // SIGKILL gives stint no chance to clean up, so the data folder is left half restored, as the
    // next check confirms.
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the restore finished before the kill: make the backup bigger";
    EXPECT_NE(FilesUnder(data), before);

    // The next command, whatever it is, first undoes the half-done restore; Later is listed again
    // because only the previous data holds it.
    Result accounts = Run({"accounts"});
    ASSERT_EQ(accounts.status, 0) << accounts.err;
    EXPECT_NE(accounts.out.find("Later"), std::string::npos) << accounts.out;
    EXPECT_EQ(FilesUnder(data), before);
    EXPECT_EQ(BesideData(), std::set<std::string>{"Stintwise"});
}

namespace {
// Maps each regular file's relative path to its bytes, so a comparison catches changed contents as
// well as added or missing files.
std::map<std::string, std::string> ContentsUnder(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file()) contents[fs::relative(item.path(), folder).string()] = ReadFileBytes(item.path());
    return contents;
}
}  // namespace

// Restores killed (kill -9) at random instants, each followed by a command
// that finishes or undoes it: the data is always either the data before or
// the whole backup, and nothing is left beside the data folder.
// SW_RESTORE_KILLS sets the number of rounds (scripts/restore-kills runs 1,000).
TEST_F(StintBackup, RestoresKilledAtRandomInstantsLeaveWholeDataAndNoLeftovers) {
    const char* rounds = std::getenv("SW_RESTORE_KILLS");
    // The round count comes from SW_RESTORE_KILLS when it is set and 60 otherwise; a non-numeric
    // value makes atoi return 0, so no round runs and the final kills check fails.
    const int count = rounds ? std::atoi(rounds) : 60;
    ASSERT_EQ(Run({"account", "add", "Later"}).status, 0);
    // Later exists only in the data from before the restore, so this state and the restored one
    // differ.
    const auto before = ContentsUnder(data);
    // One whole restore measures how long one takes; the kills fall inside that time.
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"restore", backup, "--yes"}).status, 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    const auto restored = ContentsUnder(data);
    ASSERT_NE(restored, before);

    // A fixed seed gives the same sequence of kill delays on every run, scaled by the measured
    // restore time.
    std::srand(12345);
    int kills = 0, finished = 0, caughtHalfWay = 0, broken = 0, leftovers = 0;
    for (int round = 0; round < count; ++round) {
        // Each round starts from the data before: if the last round left the backup in place,
        // adding Later again must rebuild exactly that state.
        if (ContentsUnder(data) != before) {
            ASSERT_EQ(Run({"account", "add", "Later"}).status, 0);
        }
        ASSERT_EQ(ContentsUnder(data), before);
        const pid_t child = StartRestore();
        // Waits a random number of microseconds below the length of one whole restore; the max
        // with 1 keeps the modulus nonzero.
        usleep(static_cast<useconds_t>(std::rand() % std::max<long>(1, whole.count())));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A restore counts as confirmed only if it ran to completion with status 0 before the kill
        // arrived.
        const bool confirmed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (WIFSIGNALED(status)) ++kills;
        if (confirmed) ++finished;
        // A round is caught half-way when the restore did not finish yet something lies beside the
        // data or the data has changed.
        if (!confirmed && (BesideData().size() > 1 || ContentsUnder(data) != before)) ++caughtHalfWay;

        // Listing the accounts settles whatever the killed restore left, by finishing it or
        // undoing it.
        ASSERT_EQ(Run({"accounts"}).status, 0);  // every command settles a restore left behind
        const auto after = ContentsUnder(data);
        // The data is broken when, once settled, it is neither state, or when a restore that
        // reported success does not leave the whole backup.
        if (after != before && after != restored) ++broken;
        if (confirmed && after != restored) ++broken;
        if (BesideData() != std::set<std::string>{"Stintwise"}) {
            ++leftovers;
            // Names each leftover so the failure shows what a killed restore left behind.
            for (const std::string& name : BesideData()) ADD_FAILURE() << "left beside the data: " << name;
        }
    }
    // The counts are recorded as test properties and printed; only broken, leftovers and having at
    // least one kill decide the result.
    RecordProperty("kills", kills);
    RecordProperty("finished", finished);
    std::printf("restore rounds %d: killed %d (%d of them half-way), finished %d, broken %d, leftovers %d\n", count,
                kills, caughtHalfWay, finished, broken, leftovers);
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(leftovers, 0);
    EXPECT_GT(kills, 0);
}
