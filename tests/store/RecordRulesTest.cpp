/*
 * Checks the validation rules for account names, task names and hourly rates, and the store
 * operations that apply them: saving, renaming and deleting accounts, finishing an account change
 * cut off halfway, and writing task properties. Each rule returns a RuleResult that is empty when
 * the input passes and otherwise carries a message and a title. MessageOf folds both outcomes into
 * one string so expectations compare plain text. The fixture tests run on a TestDataStore, whose
 * helpers add accounts and tasks and read record files back as raw text.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "tracking/AccountChangeNote.h"
#include "tracking/RecordRules.h"
#include "tracking/TaskOperations.h"
#include "tracking/TaskIndex.h"
#include "support/TestDataStore.h"

namespace {
// A RuleResult tests true when the input was refused; "passes" stands in for the empty result, so
// one EXPECT_EQ covers both outcomes.
std::string MessageOf(const RuleResult& result) { return result ? result->message : "passes"; }

// Expectations compare these texts verbatim, so a change of wording in the rules must be repeated
// here.
const char kProperRate[] = "Enter a proper hourly rate. For description only (non charge items) enter 0.";
const char kTooHigh[] = "The hourly rate must be less than $10,000,000.";
const char kNegative[] = "The hourly rate can't be negative. Please choose correct value for the hourly rate.";
const char kDuplicateAccount[] = "An account with the same name already exists.";
const char kDuplicateTask[] = "Task with this name already exist. Please choose another name.";

// Mixing the gtest fixture with TestDataStore lets TEST_F bodies use store, AddAccount, AddTask
// and RecordFile directly.
struct Rules : ::testing::Test, TestDataStore {};
}  // namespace

TEST(RecordRules, NamesAndRates) {
    const char kAmpersand[] = "Special characters like '&' cannot be used in an account name.";
    EXPECT_EQ(MessageOf(CheckAccountName("")), "Please enter a name for this account.");
    // '&' is refused wherever it stands, in the middle or at the start, while commas and dots
    // pass.
    EXPECT_EQ(MessageOf(CheckAccountName("R&D")), kAmpersand);
    EXPECT_EQ(MessageOf(CheckAccountName("&Co")), kAmpersand);
    EXPECT_EQ(MessageOf(CheckAccountName("Acme, Inc.")), "passes");
    EXPECT_EQ(MessageOf(CheckTaskName("")), "Please enter a name for this task.");
    EXPECT_EQ(MessageOf(CheckTaskName("a&b")), "Special characters like '&' cannot be used in a task name.");

    // Swapped decimal and thousands symbols plus a currency text after the number, so the parser
    // must follow the settings rather than fixed characters.
    RegionalSettings euros;
    euros.currencySymbol = "EUR";
    euros.decimalSymbol = ",";
    euros.thousandsSymbol = ".";
    struct Case {
        const RegionalSettings settings;
        const char* text;
        std::string message;
        Money rate;
    };
    // Rates come back in hundredths: "$40.00" gives 4000, and " $1,234.56 " gives 123456 once the
    // spaces, symbol and thousands separator are dropped. The cases bracket the upper limit, where
    // 99999999999.99 passes and 100000000000 is refused. Exponents and a trailing currency code
    // are refused, and under euros the dollar spelling fails too.
    const Case cases[] = {
        {{}, "0", "passes", 0},
        {{}, "$40.00", "passes", 4000},
        {{}, " $1,234.56 ", "passes", 123456},
        {{}, "+12", "passes", 1200},
        {{}, "abc", kProperRate, 0},
        {{}, "", kProperRate, 0},
        {{}, "12 USD", kProperRate, 0},
        {{}, "1e3", kProperRate, 0},
        {{}, "99999999999.99", "passes", 9'999'999'999'999},
        {{}, "100000000000", kTooHigh, 0},
        {{}, "-5", kNegative, 0},
        {euros, "1.234,50 EUR", "passes", 123450},
        {euros, "1,234.50 $", kProperRate, 0},
    };
    for (const Case& c : cases) {
        // Preset to -1 so a pass that never stores the rate shows up; the rate is compared only
        // for cases that pass.
        Money rate = -1;
        EXPECT_EQ(MessageOf(CheckRateText(c.settings, c.text, &rate)), c.message) << c.text;
        if (c.message == "passes") {
            EXPECT_EQ(rate, c.rate) << c.text;
        }
    }
}

TEST_F(Rules, SavingAccounts) {
    // An empty held name means a new account; after a successful save held carries the saved name,
    // which is how a later call turns into a rename.
    std::string held;
    EXPECT_FALSE(SaveAccount(store, held, "Acme", "$50.00"));
    EXPECT_EQ(held, "Acme");
    // The file holds only the rate, in hundredths ("$50.00" gives 5000); the account name lives in
    // the file name.
    EXPECT_EQ(RecordFile("Accounts", "Acme.dat"), "HourlyRate=5000");

    std::string fresh;
    EXPECT_EQ(MessageOf(SaveAccount(store, fresh, "Acme", "1")), kDuplicateAccount);
    // A bad rate is reported even when the name is also a duplicate, so the rate check runs first,
    // and fresh stays empty after every refusal.
    EXPECT_EQ(MessageOf(SaveAccount(store, fresh, "Acme", "x")), kProperRate) << "the rate is checked first";
    EXPECT_EQ(fresh, "");

    std::string task = AddTask("Design", "Acme");
    // Changing only the letter case of the held account is a rename, not a duplicate: the file
    // moves to ACME.dat and the task's account follows.
    EXPECT_FALSE(SaveAccount(store, held, "ACME", "$60"));
    EXPECT_EQ(held, "ACME");
    EXPECT_EQ(RecordFile("Accounts", "ACME.dat"), "HourlyRate=6000");
    EXPECT_FALSE(store.accounts.Exists("Acme"));
    EXPECT_EQ(TaskIndex::Read(store).Find(task)->account, "ACME");

    std::string globex;
    EXPECT_FALSE(SaveAccount(store, globex, "Globex", "0"));
    // Renaming onto another existing account is refused before anything is written, and held keeps
    // its old value.
    EXPECT_EQ(MessageOf(SaveAccount(store, held, "Globex", "1")), kDuplicateAccount);
    EXPECT_EQ(held, "ACME");
    EXPECT_EQ(RecordFile("Accounts", "ACME.dat"), "HourlyRate=6000") << "nothing written on refusal";
}

TEST_F(Rules, DeletingAccounts) {
    AddAccount("Unallocated", 0);
    AddAccount("Acme", 100);
    AddAccount("Globex", 100);
    std::string moved = AddTask("Moved", "Acme");
    std::string doomed = AddTask("Doomed", "Globex");
    ASSERT_TRUE(AppendEntry(store.timeSheets, {"2024-03-07", "tester", doomed, "", 60, ""}));

    // An empty result means success; MoveToDefault hands the account's tasks to "Unallocated",
    // while Delete removes the tasks and their time sheet entries.
    EXPECT_FALSE(DeleteAccount(store, "Acme", AccountTasks::MoveToDefault));
    EXPECT_FALSE(store.accounts.Exists("Acme"));
    EXPECT_EQ(TaskIndex::Read(store).Find(moved)->account, "Unallocated");

    EXPECT_FALSE(DeleteAccount(store, "Globex", AccountTasks::Delete));
    EXPECT_FALSE(store.tasks.Exists(doomed));
    EXPECT_TRUE(ReadDayEntries(store.timeSheets, "tester", "2024-03-07").empty());

    // For "Unallocated" itself either choice reports no refusal, yet the account and the task
    // moved onto it both remain.
    for (AccountTasks tasks : {AccountTasks::MoveToDefault, AccountTasks::Delete}) {
        EXPECT_FALSE(DeleteAccount(store, "Unallocated", tasks));
        EXPECT_TRUE(store.accounts.Exists("Unallocated"));
        EXPECT_TRUE(store.tasks.Exists(moved)) << "the default account keeps its tasks";
    }
}

TEST_F(Rules, AnInterruptedAccountChangeIsCompletedByTheNextStart) {
    AddAccount("Unallocated", 0);
    AddAccount("Acme", 100);
    AddAccount("Globex", 100);
    const std::string moved = AddTask("Moved", "Acme"), left = AddTask("Left", "Acme");
    const std::string onGlobex = AddTask("Other", "Globex");
    const std::string note = store.dataFolder + "/.account-change";
    {
        // A rename killed after its note and its first task: the account
        // file still has the old name, one task already the new one.
        AccountChangeNote noted(store, AccountChange::Rename, "Acme", "Zeta");
        ASSERT_TRUE(noted.Written());
        // All of Acme's tasks are moved to Zeta, then one is set back to Acme to leave a half-done
        // state as if the process died midway.
        ASSERT_EQ(RetargetTasks(store, "Acme", "Zeta"), 0);
        Record task;
        ASSERT_TRUE(task.Open(store.tasks, left));
        task.SetText(kFieldAccount, "Acme");
        ASSERT_TRUE(task.Commit());
        EXPECT_FALSE(CompleteInterruptedAccountChange(store.dataFolder)) << "its writer is still at work";
    }
    // The note outlives its object when the change was not finished, just as it would after a
    // kill.
    ASSERT_TRUE(std::filesystem::exists(note));
    // Completion renames the account file and moves both tasks to Zeta whatever their current
    // account, then removes the note.
    EXPECT_TRUE(CompleteInterruptedAccountChange(store.dataFolder));
    EXPECT_FALSE(std::filesystem::exists(note));
    EXPECT_FALSE(store.accounts.Exists("Acme"));
    EXPECT_EQ(RecordFile("Accounts", "Zeta.dat"), "HourlyRate=100");
    for (const std::string& id : {moved, left}) EXPECT_EQ(TaskIndex::Read(store).Find(id)->account, "Zeta");

    // A delete that moves the tasks to "Unallocated", killed before the delete.
    {
        AccountChangeNote noted(store, AccountChange::MoveTasksAndDelete, "Globex", "Unallocated");
        ASSERT_TRUE(noted.Written());
    }
    EXPECT_TRUE(CompleteInterruptedAccountChange(store.dataFolder));
    EXPECT_FALSE(store.accounts.Exists("Globex"));
    EXPECT_EQ(TaskIndex::Read(store).Find(onGlobex)->account, "Unallocated");

    // A note that makes no sense is dropped and changes nothing.
    ASSERT_TRUE(WriteFileBytes(note, "Change=rename&From=Zeta"));
    EXPECT_FALSE(CompleteInterruptedAccountChange(store.dataFolder));
    EXPECT_FALSE(std::filesystem::exists(note));
    EXPECT_TRUE(store.accounts.Exists("Zeta"));
}

TEST_F(Rules, TaskNamesAreUniqueWithinAnAccount) {
    std::string base = AddTask("Base", "Acme");
    std::string closed = AddTask("Closed one", "Acme", base);
    {
        Record record;
        record.Open(store.tasks, closed);
        record.SetText(kFieldClosed, "1");
    }
    TaskProperties properties{"Closed one", "Acme", true, "0"};
    Money rate = 0;
    // A closed task still blocks its name within the account; passing the task's own id exempts it
    // from the check against itself.
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, "", properties, &rate)), kDuplicateTask);
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, closed, properties, &rate)), "passes") << "its own name";
    properties.account = "Globex";
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, "", properties, &rate)), "passes");
    properties.account = "";
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, "", properties, &rate)), "Please select an account.");
    // Renaming the closed task to its sibling's name in the same account is refused.
    properties = {"Base", "Acme", true, "0"};
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, closed, properties, &rate)), kDuplicateTask);
    properties = {"New", "Acme", false, "-1"};
    EXPECT_EQ(MessageOf(CheckTaskProperties(store, "", properties, &rate)), kNegative);
}

TEST_F(Rules, WritingTaskProperties) {
    std::string base = AddTask("Base", "Acme");
    std::string child = AddTask("Child", "Acme", base);
    Record task;
    task.Open(store.tasks, base);
    TaskProperties properties{"Renamed", "Globex", false, "$12.50", true, false, std::string(1024, 'n')};
    EXPECT_FALSE(WriteTaskProperties(store, task, properties, 1250));
    // The fields are written in a fixed order regardless of which ones changed; the notes, exactly
    // 1024 bytes here, are accepted.
    EXPECT_EQ(RecordFile("Tasks", base + ".dat"),
              "Account=Globex&Name=Renamed&FullName=Renamed&Complete=1&Closed=0&UseAccountHourlyRate=0&HourlyRate=1250"
              "&Notes=" +
                  std::string(1024, 'n'));
    // The index is read back from disk: the child's full name follows the renamed parent as
    // "Renamed>Child", and its account and rate follow the parent as well.
    const TaskIndex index = TaskIndex::Read(store);
    EXPECT_EQ(index.Find(child)->fullName, "Renamed>Child");
    EXPECT_EQ(index.Find(child)->account, "Globex");
    EXPECT_EQ(index.Find(child)->rate, 1250);
    EXPECT_FALSE(index.Find(child)->useAccountRate);

    // One byte past the limit is refused with its own message and title, but the fields that come
    // before the notes are still written.
    properties.notes = std::string(1025, 'n');
    properties.closed = true;
    RuleResult refused = WriteTaskProperties(store, task, properties, 1250);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "The size of the notes is more than 1024 bytes.");
    EXPECT_EQ(refused->title, "Wrong size");
    // Reset releases the record, saving what it holds, before the index is read from disk.
    task.Reset();
    EXPECT_EQ(TaskIndex::Read(store).Find(base)->closed, true) << "the values before the notes stay written";
}
