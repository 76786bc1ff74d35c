// The rows of a day: each entry's task, account and rate read from the
// records the entry names, exactly as a walk of the tasks folder gives them.
#include <fstream>
#include <gtest/gtest.h>

#include "tracking/DayRows.h"
#include "store/TimeSheetFile.h"
#include "tracking/TaskOperations.h"
#include "support/TestDataStore.h"

namespace {
// Every entry and every row built here belongs to this one day.
const char* const kDay = "2024-03-07";

// The fixture owns a data store through TestDataStore, and SetUp fills it before each test.
struct DayRowsTest : ::testing::Test, TestDataStore {
    void SetUp() override {
        // The account rate of 4000 shows as "$40.00" on any task that uses the account rate.
        AddAccount("Acme", 4000);
        design = AddTask("Design", "Acme");
        // This task turns off the account rate and sets its own rate of 2500, so its rows show
        // "$25.00".
        ownRate = AddTask("Own rate", "Acme");
        Record task;
        task.Open(store.tasks, ownRate);
        task.SetInt(kFieldUseAccountHourlyRate, 0);
        task.SetInt64(kFieldHourlyRate, 2500);
        task.Commit();
        // The account "Gone Inc" has no record, so its row keeps the name but shows "$0.00".
        noAccount = AddTask("Lost account", "Gone Inc");
    }
    // Appends one entry per task id, all otherwise alike, so rows come back in the order given.
    void AddEntries(const std::vector<std::string>& tasks) {
        for (const std::string& task : tasks)
            AppendEntry(store.timeSheets, {kDay, "tester", task, "09:00:00", 3600, ""});
    }
    // Task, account and rate of each row.
    std::vector<std::vector<std::string>> Rows() {
        std::vector<std::vector<std::string>> cells;
        for (const DayRow& row : BuildDayRows(store, kDay, ""))
            cells.push_back({row.taskFullName, row.account, row.rateText});
        return cells;
    }
    // The ids AddTask returned, which entries use to name their task records.
    std::string design, ownRate, noAccount;
};

TEST_F(DayRowsTest, EachEntryShowsTheTaskItsFileHolds) {
    // Files the folder walk skips or names differently are no task of that name.
    std::ofstream(store.tasks.Folder() + "/.hidden.dat") << "Name=Hidden&FullName=Hidden";
    // "999" names no file, "" names nothing, ".hidden" is a file the walk skips,
    // "../Accounts/Acme" points outside the tasks folder, and the 300-digit name is none the walk
    // gives. Each of these must fall back to the untitled row.
    AddEntries({design, ownRate, noAccount, "999", "", ".hidden", "../Accounts/Acme", std::string(300, '7')});
    const std::vector<std::string> untitled{"Untitled Task", "", "$0.00"};
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"Design", "Acme", "$40.00"},
                                                             {"Own rate", "Acme", "$25.00"},
                                                             {"Lost account", "Gone Inc", "$0.00"},
                                                             untitled,
                                                             untitled,
                                                             untitled,
                                                             untitled,
                                                             untitled}));
}

TEST_F(DayRowsTest, ChangesMadeBetweenTwoReadingsShow) {
    AddEntries({design});
    // This first reading comes before the task and account records change.
    ASSERT_EQ(Rows()[0][0], "Design");
    Record task;
    task.Open(store.tasks, design);
    SetTaskName(store, task, "Drafting");
    task.Commit();
    Record account;
    account.Open(store.accounts, "Acme");
    account.SetInt64(kFieldHourlyRate, 6000);
    // The second reading must pick up both the new name and the account's new rate of 6000, shown
    // as "$60.00", so nothing from the first reading may be reused.
    account.Commit();
    EXPECT_EQ(Rows(), (std::vector<std::vector<std::string>>{{"Drafting", "Acme", "$60.00"}}));
}
}  // namespace
