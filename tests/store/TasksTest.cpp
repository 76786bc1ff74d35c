/*
 * Tests the task tree together with its time sheet entries, accounts and rates, and the reading
 * and formatting of entry dates and times. The fixture joins gtest with TestDataStore, which
 * supplies the store, AddTask, AddAccount and RecordFile. Its helpers open a task Record by id and
 * pass it to the task operations under test. Several tests write record files by hand in the
 * key=value& form to set up loops, empty records or odd fields. The EntryTime test changes TZ and
 * calls tzset so local times are fixed, and it ends with TZ set to UTC.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "tracking/EntryTime.h"
#include "store/SettingsStore.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"
#include "support/TestDataStore.h"

namespace fs = std::filesystem;

namespace {
struct Tasks : ::testing::Test, TestDataStore {
    std::string FullName(const std::string& id) {
        Record task;
        task.Open(store.tasks, id);
        // "(none)" cannot be mistaken for a real full name, so an absent field shows up in a
        // failure.
        return task.GetText(kFieldFullName, "(none)");
    }
    std::string Field(const std::string& id, const char* field) {
        Record task;
        task.Open(store.tasks, id);
        // "(absent)" likewise marks a field that the record lacks.
        return task.GetText(field, "(absent)");
    }
    void Rename(const std::string& id, const std::string& name) {
        Record task;
        task.Open(store.tasks, id);
        SetTaskName(store, task, name);
    }
    void Reparent(const std::string& id, const std::string& parent) {
        Record task;
        task.Open(store.tasks, id);
        SetTaskParent(store, task, parent);
    }
    // Every entry falls on 2024-03-07 at 09:00:00, the day that TasksOfDay reads back.
    TimeSheetEntry Entry(const std::string& task, const std::string& user = "tester", int duration = 60) {
        return {"2024-03-07", user, task, "09:00:00", duration, ""};
    }
    std::vector<std::string> TasksOfDay(const std::string& user = "tester") {
        std::vector<std::string> tasks;
        for (const TimeSheetEntry& entry : ReadDayEntries(store.timeSheets, user, "2024-03-07"))
            tasks.push_back(entry.task);
        return tasks;
    }
    bool Delete(const std::string& id) {
        Record task;
        task.Open(store.tasks, id);
        return DeleteTask(store, task);
    }
};
}  // namespace

TEST_F(Tasks, FullNamesFollowRenamesAndMoves) {
    // Full names join the names from the root down with '>'.
    std::string base = AddTask("Base", "Acme");
    std::string middle = AddTask("Middle", "Acme", base);
    std::string leaf = AddTask("Leaf", "Acme", middle);
    std::string other = AddTask("Other", "Acme");
    EXPECT_EQ(FullName(leaf), "Base>Middle>Leaf");

    // Renaming an ancestor rewrites the full names of every task below it.
    Rename(base, "Root");
    EXPECT_EQ(FullName(middle), "Root>Middle");
    EXPECT_EQ(FullName(leaf), "Root>Middle>Leaf");

    Reparent(middle, other);
    EXPECT_EQ(FullName(leaf), "Other>Middle>Leaf");
    // An empty parent makes the task top level, so its own name starts its full name.
    Reparent(middle, "");
    EXPECT_EQ(FullName(leaf), "Middle>Leaf");

    // A parent id with no record reads as a task named Untitled Task.
    Reparent(middle, "999");
    EXPECT_EQ(FullName(middle), "Untitled Task>Middle");

    std::string longName(200, 'n');
    std::string deep = AddTask(longName, "Acme", AddTask(longName, "Acme"));
    // 200 + 1 + 200 = 401 bytes, cut to the first 259.
    EXPECT_EQ(FullName(deep), (longName + ">" + longName).substr(0, 259));
}

TEST_F(Tasks, AbsentFieldsReadAsTheirDefaults) {
    // An empty record file still counts as a task, with every field at its default.
    WriteFileBytes(store.dataFolder + "/Tasks/5.dat", "");
    const TaskIndex index = TaskIndex::Read(store);
    const TaskInfo* task = index.Find("5");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->name, "Untitled Task");
    EXPECT_EQ(task->fullName, "Untitled Task");
    // With no UseAccountHourlyRate field, the task uses its account's rate.
    EXPECT_TRUE(task->useAccountRate);
    EXPECT_FALSE(task->complete || task->closed || task->hasOwnRate);
    EXPECT_EQ(task->rate, 0);
}

TEST_F(Tasks, IdsOfDeletedTasksAreNeverGivenAgain) {
    EXPECT_EQ(AddTask("One", "Acme"), "1");
    EXPECT_EQ(AddTask("Two", "Acme"), "2");
    EXPECT_EQ(AddTask("Three", "Acme"), "3");
    Delete("2");
    Delete("3");
    // Ids keep counting after deletes: with 2 and 3 gone, the next id is 4, not 2.
    EXPECT_EQ(AddTask("Four", "Acme"), "4");
}

TEST_F(Tasks, DeletingATaskTakesItsSubtreeAndEveryUsersEntries) {
    std::string base = AddTask("Base", "Acme");
    std::string child = AddTask("Child", "Acme", base);
    std::string grandchild = AddTask("Grandchild", "Acme", child);
    std::string other = AddTask("Other", "Acme");
    for (const std::string& id : {base, child, grandchild, other})
        ASSERT_TRUE(AppendEntry(store.timeSheets, Entry(id)));
    // An entry on another day and one by another user, both on the child, must also be removed.
    ASSERT_TRUE(AppendEntry(store.timeSheets, {"2024-03-08", "tester", child, "", 30, ""}));
    ASSERT_TRUE(AppendEntry(store.timeSheets, Entry(child, "someone")));

    // Nothing is running, so the delete reports false while still removing the task, its child and
    // its grandchild.
    EXPECT_FALSE(Delete(base));
    for (const std::string& id : {base, child, grandchild}) EXPECT_FALSE(store.tasks.Exists(id)) << id;
    EXPECT_TRUE(store.tasks.Exists(other));
    // Only the entry on the untouched task is left for the day.
    EXPECT_EQ(TasksOfDay(), std::vector<std::string>{other});
    EXPECT_TRUE(ReadDayEntries(store.timeSheets, "tester", "2024-03-08").empty());
    EXPECT_TRUE(TasksOfDay("someone").empty()) << "the task's number is given again: no user keeps entries on it";
}

TEST_F(Tasks, DeletingTheRunningTaskReportsIt) {
    std::string base = AddTask("Base", "Acme");
    std::string child = AddTask("Child", "Acme", base);
    std::string idle = AddTask("Idle", "Acme");
    // The child of base is both current and running.
    SetSetting("Settings", "CurrentTask", child);
    SetFlagSetting("Settings", "TaskActive", true);
    EXPECT_FALSE(Delete(idle));
    // The running task lies in the deleted subtree, so deleting its ancestor reports true.
    EXPECT_TRUE(Delete(base));

    std::string again = AddTask("Again", "Acme");
    SetSetting("Settings", "CurrentTask", again);
    SetFlagSetting("Settings", "TaskActive", false);
    EXPECT_FALSE(Delete(again)) << "current but not running";
}

TEST_F(Tasks, ParentLoopsEndEveryWalk) {
    // Tasks 1 and 2 name each other as parent and task 3 names itself, so every walk up or down
    // must stop at a task it has already seen.
    WriteFileBytes(store.dataFolder + "/Tasks/1.dat", "Name=A&ParentTask=2&Account=Acme");
    WriteFileBytes(store.dataFolder + "/Tasks/2.dat", "Name=B&ParentTask=1&Account=Acme");
    WriteFileBytes(store.dataFolder + "/Tasks/3.dat", "Name=C&ParentTask=3&Account=Acme");
    const TaskIndex index = TaskIndex::Read(store);
    // Each walk yields a single task instead of going round the loop.
    EXPECT_EQ(index.Descendants("1").size(), 1u);
    EXPECT_EQ(index.SubtreeChildrenFirst("3").size(), 1u);

    Rename("1", "A2");
    // The full name of 2 stops at the loop: 1's full name followed by its own name.
    EXPECT_EQ(FullName("2"), FullName("1") + ">B");
    Record task;
    task.Open(store.tasks, "1");
    task.SetText(kFieldAccount, "Other");
    // Carrying the account down from 1 reaches 2 once and then stops.
    CarryAccountDown(store, task);
    EXPECT_EQ(Field("2", kFieldAccount), "Other");
    ASSERT_TRUE(AppendEntry(store.timeSheets, Entry("2")));
    // Deleting 1 also removes 2 and the entry on it, and reports false since nothing is running.
    EXPECT_FALSE(Delete("1"));
    EXPECT_FALSE(store.tasks.Exists("1") || store.tasks.Exists("2"));
    EXPECT_TRUE(TasksOfDay().empty());
    EXPECT_FALSE(Delete("3"));
}

TEST_F(Tasks, CarryAccountDownGivesTheSubtreeAccountAndRate) {
    std::string base = AddTask("Base", "Acme");
    std::string child = AddTask("Child", "Old");
    // The child starts with another account and is then moved under base, so the carry must
    // overwrite its old account.
    Reparent(child, base);
    std::string grandchild = AddTask("Grandchild", "Old", child);
    Record task;
    task.Open(store.tasks, base);
    task.SetText(kFieldAccount, "Globex");
    task.SetInt64(kFieldHourlyRate, 12345);
    task.SetText(kFieldUseAccountHourlyRate, "0");
    // The account, the hourly rate and the use-account flag are copied to every task below base.
    CarryAccountDown(store, task);
    for (const std::string& id : {child, grandchild}) {
        EXPECT_EQ(Field(id, kFieldAccount), "Globex");
        EXPECT_EQ(Field(id, kFieldHourlyRate), "12345");
        EXPECT_EQ(Field(id, kFieldUseAccountHourlyRate), "0");
    }
    // A parent without a rate of its own passes on 0, its own effective rate.
    std::string bare = AddTask("Bare", "Acme");
    std::string below = AddTask("Below", "Acme", bare);
    task.Open(store.tasks, bare);
    CarryAccountDown(store, task);
    EXPECT_EQ(Field(below, kFieldHourlyRate), "0");
    // The parent uses its account's rate, so the child gets the flag 1 alongside the rate 0.
    EXPECT_EQ(Field(below, kFieldUseAccountHourlyRate), "1");
}

TEST_F(Tasks, RenamingAnAccountRetargetsItsTasks) {
    AddAccount("Acme", 5000);
    std::string a = AddTask("A", "Acme");
    std::string b = AddTask("B", "Acme", a);
    // Its account text differs only in case.
    std::string c = AddTask("C", "acme");
    Record account;
    account.Open(store.accounts, "Acme");
    // Renaming moves the account record to the new name and retargets tasks whose account matches
    // exactly; the lowercase one is left unchanged.
    RenameAccount(store, account, "ACME");
    // Commit writes the renamed record, after which RecordFile shows its content under the new
    // file name.
    account.Commit();
    EXPECT_TRUE(store.accounts.Exists("ACME"));
    EXPECT_FALSE(fs::exists(store.dataFolder + "/Accounts/Acme.dat"));
    EXPECT_EQ(RecordFile("Accounts", "ACME.dat"), "HourlyRate=5000");
    EXPECT_EQ(Field(a, kFieldAccount), "ACME");
    EXPECT_EQ(Field(b, kFieldAccount), "ACME");
    EXPECT_EQ(Field(c, kFieldAccount), "acme");
}

TEST_F(Tasks, EffectiveHourlyRate) {
    AddAccount("Acme", 4000);
    struct Case {
        const char* file;
        Money rate;
    };
    // The task's own rate is used only when UseAccountHourlyRate is exactly 0; an absent flag, 1
    // or -3 all give the account's 4000. An unknown account gives 0, and 9000000000 shows that
    // rates go past the int range.
    const Case cases[] = {
        {"Account=Acme&HourlyRate=100", 4000},
        {"Account=Acme&UseAccountHourlyRate=1&HourlyRate=100", 4000},
        {"Account=Acme&UseAccountHourlyRate=0&HourlyRate=100", 100},
        {"Account=Acme&UseAccountHourlyRate=0&HourlyRate=9000000000", 9'000'000'000},
        {"Account=Acme&UseAccountHourlyRate=0", 0},
        {"Account=Nobody", 0},
        {"Account=Acme&UseAccountHourlyRate=-3&HourlyRate=7", 4000},
    };
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    for (const Case& c : cases) {
        WriteFileBytes(store.dataFolder + "/Tasks/1.dat", c.file);
        Record task;
        ASSERT_TRUE(task.Open(store.tasks, "1"));
        EXPECT_EQ(EffectiveHourlyRate(store, task), c.rate) << c.file;
        // The store-based overload and the one taking TaskInfo with accounts must agree on every
        // case.
        EXPECT_EQ(EffectiveHourlyRate(TaskInfoFromRecord(task), accounts), c.rate) << c.file;
    }
}

TEST(EntryTime, ReadsDatesAndTimesLeniently) {
    // Fixes the local zone so that local times and the summer time case have known values.
    setenv("TZ", "Europe/London", 1);
    tzset();
    auto local = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        // tm_isdst -1 lets mktime decide whether summer time applies on that date.
        tm.tm_isdst = -1;
        return mktime(&tm);
    };
    struct Case {
        const char* date;
        const char* start;
        std::time_t expected;
    };
    // Short years, missing fields and stray text are read leniently. 24 and 150 become 2024 and
    // 2050, while 99 becomes 1999. A missing month or day reads as 1, and a missing or unreadable
    // time reads as midnight. A bare "-" reads as 2000-01-01, and an empty date gives 0.
    const Case cases[] = {
        {"2024-03-07", "09:15:30", local(2024, 3, 7, 9, 15, 30)},
        {"2024-07-01", "12:00:00", 1719831600},  // summer time: 11:00 UTC
        {"24-3-7", "9:5", local(2024, 3, 7, 9, 5, 0)},
        {"99-12-31", "", local(1999, 12, 31, 0, 0, 0)},
        {"150-1-2", "", local(2050, 1, 2, 0, 0, 0)},
        {"2024", "x", local(2024, 1, 1, 0, 0, 0)},
        {"-", "", local(2000, 1, 1, 0, 0, 0)},
        {"", "10:00:00", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EntryStartTime(c.date, c.start), c.expected) << c.date << " " << c.start;
    // A month at the end of the int range is read without overflow (found by fuzz_dates; UBSan checks).
    EXPECT_EQ(EntryStartTime("2005--3150040510", ""), EntryStartTime("2005--2147483647", ""));
    // A month far below the int range is held at its end, without overflowing on the way.
    EXPECT_EQ(EntryStartTime("2024--99999999999", ""), EntryStartTime("2024--2147483647", ""));
    // 1719831600 is 11:00 UTC, so in the London summer zone set above it formats as 12:00:00 on
    // the same day.
    EXPECT_EQ(DateText(1719831600), "2024-07-01");
    EXPECT_EQ(TimeOfDayText(1719831600), "12:00:00");
    setenv("TZ", "UTC", 1);
    tzset();

    // Without a date the end wraps within a day: 23:30 plus 5400 s (1.5 h) is 01:00, 90000 s (25
    // h) from 08:00 is 09:00, and -1200 s from 00:10 is 23:50.
    EXPECT_EQ(EntryEndText("23:30:00", 5400), "01:00:00");
    EXPECT_EQ(EntryEndText("08:00:00", 90000), "09:00:00");
    EXPECT_EQ(EntryEndText("00:10:00", -1200), "23:50:00");
    // An empty start gives an empty end.
    EXPECT_EQ(EntryEndText("", 60), "");
    setenv("TZ", "America/New_York", 1);  // clocks go forward at 02:00 on 2024-03-10
    tzset();
    // With a date the sum is taken in local time; the hour from 02:00 is skipped that day, so one
    // hour after 01:30 reads 03:30.
    EXPECT_EQ(EntryEndText("2024-03-10", "01:30:00", 3600), "03:30:00");
    // On the day before the change, 1.5 hours after 23:30 is 01:00 on the next day.
    EXPECT_EQ(EntryEndText("2024-03-09", "23:30:00", 5400), "01:00:00");
    EXPECT_EQ(EntryEndText("2024-03-10", "", 60), "");
    setenv("TZ", "UTC", 1);
    tzset();
    // 1 h, 5 min and 30 s are 3600 + 300 + 30 = 3930 seconds.
    EXPECT_EQ(HmsSeconds("1:05:30"), 3930);
    // Hours are not wrapped: 100 h and 1 s are 360001 seconds.
    EXPECT_EQ(HmsSeconds("100:00:01"), 360001);
}
