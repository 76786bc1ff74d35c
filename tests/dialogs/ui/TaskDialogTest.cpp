/*
 * Tests the task properties dialog by scripting it. Each test adds tasks to the fixture's accounts
 * and queues callbacks that drive the dialog, or the account list it opens, in the order the
 * windows open. It then calls RunTaskDialog and reads the task back through a freshly read
 * TaskIndex. Rates are whole cents: Acme's 4000 shows as $40.00. Tests check the order in which
 * input is refused, which account and rate a sub task shows, and how a base task's changes reach
 * its sub tasks.
 */
#include "dialogs/AccountListWindow.h"
#include "dialogs/TaskDialog.h"

#include "DialogFixture.h"
#include "tracking/TaskIndex.h"
#include "support/ui/AccountListScript.h"

namespace {

using TD = TaskDialog;

// Unallocated is the fallback account when a task's account is unknown; Acme and Globex have
// different rates so label changes show.
class TaskDialogs : public DialogTest {
protected:
    TaskDialogs() {
        data.AddAccount("Unallocated", 0);
        data.AddAccount("Acme", 4000);
        data.AddAccount("Globex", 2500);
    }
    // Reads the index on each call so it sees what the dialog just stored. An unknown id gives a
    // TaskInfo named "<missing>".
    TaskInfo Task(const std::string& id) const {
        const TaskIndex index = TaskIndex::Read(store);
        const TaskInfo* task = index.Find(id);
        return task ? *task : TaskInfo{"<missing>"};
    }
};

}  // namespace

TEST_F(TaskDialogs, BaseTaskWithoutItsOwnRateShowsAndKeepsTheAccountRate) {
    const std::string id = data.AddTask("Design", "acme");  // the account is found ignoring letter case
    prompter.OnNextModal([](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetTitle(), "Task Properties");
        EXPECT_EQ(w.HelpTopic(), "taskproperties");
        EXPECT_EQ(w.GetItemText(TD::kName), "Design");
        EXPECT_EQ(w.GetItemText(TD::kAccount), "Acme");
        // The three fixture accounts.
        EXPECT_EQ(w.GetDropDownCount(TD::kAccount), 3);
        EXPECT_TRUE(w.IsItemChecked(TD::kUseAccountRate));
        EXPECT_FALSE(w.IsItemEnabled(TD::kRate));
        EXPECT_EQ(w.GetItemText(TD::kAccountRateLabel), "Account Hourly Rate: $40.00");
        EXPECT_EQ(w.GetItemText(TD::kRate), "$40.00");

        d.Click(TD::kUseOwnRate);
        EXPECT_TRUE(w.IsItemEnabled(TD::kRate));
        d.Click(TD::kUseAccountRate);
        EXPECT_FALSE(w.IsItemEnabled(TD::kRate));

        d.ChooseText(TD::kAccount, "Globex");
        EXPECT_EQ(w.GetItemText(TD::kAccountRateLabel), "Account Hourly Rate: $25.00");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunTaskDialog(nullptr, store, id, ""));
    const TaskInfo task = Task(id);
    EXPECT_EQ(task.account, "Globex");
    EXPECT_TRUE(task.useAccountRate);
    // The account changes to Globex, yet the task keeps using the account rate and stores Acme's
    // 4000 that the rate field showed when the dialog opened.
    EXPECT_EQ(task.rate, 4000) << "the rate the field showed becomes the task's own";
}

TEST_F(TaskDialogs, NewTaskTakesTheProposedAccountElseUnallocated) {
    const std::string id = data.AddTask("Untitled Task", "");
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "Globex");
        d.PressCancel();
    });
    // A proposed account that exists is preselected; an unknown one falls back to Unallocated.
    EXPECT_FALSE(RunTaskDialog(nullptr, store, id, "Globex"));
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "Unallocated");
        d.PressCancel();
    });
    EXPECT_FALSE(RunTaskDialog(nullptr, store, id, "No such account"));
    EXPECT_EQ(Task(id).account, "") << "Cancel writes nothing";
}

TEST_F(TaskDialogs, SubTaskShowsItsParentsAccountAndRateChoice) {
    const std::string base = data.AddTask("Base", "Globex");
    SetTaskField(base, kFieldUseAccountHourlyRate, "0");
    SetTaskField(base, kFieldHourlyRate, "7000");
    // The sub task's own Acme is ignored: it shows the parent's Globex, the parent's own-rate
    // choice and 7000 cents as $70.00, with every account and rate control disabled.
    const std::string sub = data.AddTask("Sub", "Acme", base);  // a stale account of its own
    prompter.OnNextModal([](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetItemText(TD::kAccount), "Globex");
        EXPECT_TRUE(w.IsItemChecked(TD::kUseOwnRate));
        EXPECT_EQ(w.GetItemText(TD::kRate), "$70.00") << "the parent's rate";
        for (int id : {TD::kAccount, TD::kAccountsButton, TD::kUseAccountRate, TD::kUseOwnRate, TD::kRate})
            EXPECT_FALSE(w.IsItemEnabled(id)) << id;
        EXPECT_TRUE(d.PressOK());
    });
    // OK copies the parent's account and rate choice onto the sub task.
    EXPECT_TRUE(RunTaskDialog(nullptr, store, sub, ""));
    EXPECT_EQ(Task(sub).account, "Globex");
    EXPECT_FALSE(Task(sub).useAccountRate);
    EXPECT_EQ(Task(sub).rate, 7000);
}

TEST_F(TaskDialogs, RefusesInTheFixedOrder) {
    const std::string base = data.AddTask("Base", "Acme");
    const std::string closedSub = data.AddTask("Archive", "Acme", base);
    SetTaskField(closedSub, kFieldClosed, "1");
    data.AddTask("Elsewhere", "Globex");
    const std::string id = data.AddTask("Mine", "Acme");
    struct Case {
        std::string name, rate;
        int control;
        std::string message;
    };
    // Checks run in order: empty name, '&', a name already used in the account, then the rate.
    // "Elsewhere" belongs to Globex, so it passes the name check for this Acme task and the rate
    // "x" is refused.
    const Case cases[] = {
        {"", "x", TD::kName, "Please enter a name for this task."},
        {"R&D", "x", TD::kName, "Special characters like '&' cannot be used in a task name."},
        // Another task of the account, closed and lying elsewhere in the tree, still counts.
        {"Archive", "x", TD::kName, "Task with this name already exist. Please choose another name."},
        {"Base", "x", TD::kName, "Task with this name already exist. Please choose another name."},
        {"Elsewhere", "x", TD::kRate, "Enter a proper hourly rate. For description only (non charge items) enter 0."},
        {"Mine", "100000000000", TD::kRate, "The hourly rate must be less than $10,000,000."},
        {"Mine", "-1", TD::kRate,
         "The hourly rate can't be negative. Please choose correct value for the hourly rate."},
    };
    prompter.OnNextModal([&](WindowDriver& d) {
        // Own rate is chosen first so the rate field is enabled and read.
        d.Click(TD::kUseOwnRate);
        for (const Case& c : cases) {
            d.Type(TD::kName, c.name);
            d.Type(TD::kRate, c.rate);
            EXPECT_FALSE(d.PressOK()) << c.name;
            EXPECT_EQ(prompter.LastBalloon().text, c.message) << c.name;
            EXPECT_EQ(prompter.LastBalloon().controlId, c.control) << c.name;
            EXPECT_EQ(d.Window().GetFocusItem(), c.control) << c.name;
        }
        d.Type(TD::kName, "Mine");
        d.Type(TD::kRate, "12.5");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunTaskDialog(nullptr, store, id, ""));
    // "12.5" dollars is stored as 1250 cents.
    EXPECT_EQ(Task(id).rate, 1250);
    EXPECT_FALSE(Task(id).useAccountRate);
}

TEST_F(TaskDialogs, NoAccountToChoose) {
    // With no Unallocated fallback and no "Gone" account, nothing is selected, and OK is refused
    // at the account.
    store.accounts.Delete("Unallocated");
    const std::string id = data.AddTask("Lost", "Gone");
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "");
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastBalloon().text, "Please select an account.");
        EXPECT_EQ(prompter.LastBalloon().controlId, TD::kAccount);
        d.PressCancel();
    });
    EXPECT_FALSE(RunTaskDialog(nullptr, store, id, ""));
}

TEST_F(TaskDialogs, NotesUpTo1024Bytes) {
    const std::string id = data.AddTask("Design", "Acme");
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Type(TD::kName, "Drawing");
        d.Click(TD::kComplete);
        d.Type(TD::kNotes, std::string(1025, 'n'));
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastBalloon().title, "Wrong size");
        EXPECT_EQ(prompter.LastBalloon().text, "The size of the notes is more than 1024 bytes.");
        EXPECT_EQ(prompter.LastBalloon().controlId, TD::kNotes);
        // The values before the notes are stored already; the notes are not.
        EXPECT_EQ(Task(id).name, "Drawing");
        EXPECT_TRUE(Task(id).complete);
        EXPECT_EQ(FieldOf("Tasks", id, "Notes"), "<absent>");

        // The last character is two bytes, so 1024 characters make 1025 bytes and are refused;
        // 1022 plus the same character is exactly 1024.
        d.Type(TD::kNotes, std::string(1023, 'n') + "\xC3\xA9");  // 1025 bytes in 1024 characters
        EXPECT_FALSE(d.PressOK()) << "the limit counts bytes";
        d.Type(TD::kNotes, std::string(1022, 'n') + "\xC3\xA9");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunTaskDialog(nullptr, store, id, ""));
    EXPECT_EQ(FieldOf("Tasks", id, "Notes").size(), 1024u);
}

TEST_F(TaskDialogs, ChangesAreCarriedDownTheTree) {
    const std::string base = data.AddTask("Base", "Acme");
    const std::string middle = data.AddTask("Middle", "Acme", base);
    const std::string leaf = data.AddTask("Leaf", "Acme", middle);
    prompter.OnNextModal([](WindowDriver& d) {
        d.Type(TD::kName, "Root");
        d.ChooseText(TD::kAccount, "Globex");
        d.Click(TD::kUseOwnRate);
        // A leading dollar sign is accepted: 9900 cents.
        d.Type(TD::kRate, "$99.00");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunTaskDialog(nullptr, store, base, ""));
    for (const std::string& id : {middle, leaf}) {
        EXPECT_EQ(Task(id).account, "Globex") << id;
        EXPECT_FALSE(Task(id).useAccountRate) << id;
        EXPECT_EQ(Task(id).rate, 9900) << id;
    }
    // The new base name appears in each descendant's full name.
    EXPECT_EQ(Task(leaf).fullName, "Root>Middle>Leaf");
}

TEST_F(TaskDialogs, AccountsButtonPicksAnAccountInTheList) {
    const std::string id = data.AddTask("Design", "Acme");
    prompter.OnNextModal([](WindowDriver& d) {
        // Opens the account list, which the second queued script drives; the second click opens
        // the list that the third script closes.
        d.Click(TD::kAccountsButton);
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "Initech");
        EXPECT_EQ(d.Window().GetItemText(TD::kAccountRateLabel), "Account Hourly Rate: $1.00");
        d.Click(TD::kAccountsButton);  // closed without a pick: the choice stays
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "Initech");
        EXPECT_TRUE(d.PressOK());
    });
    prompter.OnNextModal([this](WindowDriver& d) {
        // Initech gets 100 cents, shown below as $1.00.
        data.AddAccount("Initech", 100);  // as if added in the list
        auto& list = d.As<AccountListWindow>();
        list.Refill();
        for (int row = 0; row < list.List().GetRowCount(); ++row)
            list.List().SelectRow(row, list.List().GetCellText(row, 0) == "Initech");
        d.Command(AccountListWindow::kSelectAccount);
    });
    prompter.OnNextModal([](WindowDriver& d) { d.Command(AccountListWindow::kCloseWindow); });
    EXPECT_TRUE(RunTaskDialog(nullptr, store, id, ""));
    EXPECT_EQ(Task(id).account, "Initech");
}

TEST_F(TaskDialogs, TaskDeletedWithItsAccountInTheListIsNotMadeAgain) {
    const std::string id = data.AddTask("Design", "Globex");
    // The task runs, so deleting it through its account is reported by the out flag.
    StartTask(id);
    prompter.OnNextModal([](WindowDriver& d) {
        d.Click(TD::kAccountsButton);
        // Deleting Globex in the list also removed the task, so the dialog falls back to
        // Unallocated.
        EXPECT_EQ(d.Window().GetItemText(TD::kAccount), "Unallocated") << "the task's account is gone";
        EXPECT_TRUE(d.PressOK()) << "the dialog closes, as cancelled";
    });
    prompter.OnNextModal([this](WindowDriver& d) { DeleteAccountInList(d, prompter, "Globex"); });
    bool deletedRunningTask = false;
    // The dialog ends as cancelled, so the deleted task is not written again.
    EXPECT_FALSE(RunTaskDialog(nullptr, store, id, "", &deletedRunningTask));
    EXPECT_TRUE(deletedRunningTask);
    EXPECT_FALSE(store.tasks.Exists(id));
}
