/*
 * Tests for the account properties dialog and the account list window, driven through the scripted
 * prompter. Each test queues handlers for the modal windows in the order they will open, then
 * calls RunAccountDialog or RunAccountListWindow and checks the store afterwards. The fixture
 * seeds "Unallocated" at 0 and "Globex" at 2500 stored units, which the list shows as $25.00, so
 * rates are stored in cents. Rows and SelectNames read and set the list by account name, so they
 * do not depend on the current sort order.
 */
#include "dialogs/AccountDialog.h"
#include "dialogs/AccountListWindow.h"

#include "DialogFixture.h"
#include "tracking/TaskIndex.h"
#include "store/TimeSheetFile.h"
#include "support/TmpfsMount.h"

#include <QtCore/qnamespace.h>

namespace {

using AD = AccountDialog;
using AL = AccountListWindow;

class AccountDialogs : public DialogTest {
protected:
    AccountDialogs() {
        data.AddAccount("Unallocated", 0);
        data.AddAccount("Globex", 2500);
    }
    // Joins the name and rate cells as "name|rate". Displayed rates carry a trailing space, which
    // the expected rows include.
    std::vector<std::string> Rows(const AL& window) const {
        std::vector<std::string> rows;
        for (int row = 0; row < window.List().GetRowCount(); ++row)
            rows.push_back(window.List().GetCellText(row, 0) + "|" + window.List().GetCellText(row, 1));
        return rows;
    }
    // Clears the selection first, so an empty list deselects everything. Names that are not found
    // are ignored. Selection order is row order, not argument order.
    void SelectNames(AL& window, std::initializer_list<std::string> names) {
        window.List().ClearSelection();
        for (const std::string& name : names)
            for (int row = 0; row < window.List().GetRowCount(); ++row)
                if (window.List().GetCellText(row, 0) == name) window.List().SelectRow(row);
    }
};

}  // namespace

TEST_F(AccountDialogs, RefusesInTheFixedOrderWithABalloonAtTheField) {
    struct Case {
        std::string name, rate;
        int control;
        std::string message;
    };
    // The cases run in one open dialog, and each refusal leaves it open for the next. "Ac&me" with
    // a bad rate is refused on the name, so the name is checked before the rate. "Globex" with a
    // valid rate reaches the duplicate check.
    const Case cases[] = {
        {"", "abc", AD::kName, "Please enter a name for this account."},
        {"Ac&me", "abc", AD::kName, "Special characters like '&' cannot be used in an account name."},
        {"&Acme", "40", AD::kName, "Special characters like '&' cannot be used in an account name."},
        {"Acme", "abc", AD::kRate, "Enter a proper hourly rate. For description only (non charge items) enter 0."},
        {"Acme", "4O.00", AD::kRate, "Enter a proper hourly rate. For description only (non charge items) enter 0."},
        // The bound counts stored units (10,000,000,000,000), whatever the message says.
        {"Acme", "$100,000,000,000", AD::kRate, "The hourly rate must be less than $10,000,000."},
        {"Acme", "-5", AD::kRate,
         "The hourly rate can't be negative. Please choose correct value for the hourly rate."},
        {"Globex", "1", AD::kName, "An account with the same name already exists."},
    };
    std::string name;
    prompter.OnNextModal([&](WindowDriver& d) {
        for (const Case& c : cases) {
            d.Type(AD::kName, c.name);
            d.Type(AD::kRate, c.rate);
            EXPECT_FALSE(d.PressOK()) << c.name << " " << c.rate;
            EXPECT_EQ(prompter.LastBalloon().text, c.message) << c.name << " " << c.rate;
            EXPECT_EQ(prompter.LastBalloon().controlId, c.control);
            EXPECT_EQ(d.Window().GetFocusItem(), c.control) << "the offending field gets the focus";
        }
        // Checked only after every case has been refused.
        EXPECT_FALSE(store.accounts.Exists("Acme")) << "nothing is written before every check passed";
        d.Type(AD::kName, "Acme");
        // Accepted with a dollar sign and comma separators, and stored as 999999999 cents.
        d.Type(AD::kRate, "$9,999,999.99");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunAccountDialog(nullptr, store, name));
    EXPECT_EQ(name, "Acme");
    EXPECT_EQ(FieldOf("Accounts", "Acme", "HourlyRate"), "999999999");
}

TEST_F(AccountDialogs, NewAccountProposesTheDefaultRateAndAcceptsZero) {
    // The default rate is written before the dialog opens, so a new account proposes it: 1250
    // shows as "$12.50".
    Record options;
    options.OpenOrCreate(store.options, kOptionsRecord);
    options.SetInt64("DefaultHourlyRate", 1250);
    options.Commit();
    std::string name;
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetTitle(), "Account Properties");
        EXPECT_EQ(d.Window().HelpTopic(), "accountproperties");
        EXPECT_EQ(d.Window().GetItemText(AD::kName), "");
        EXPECT_EQ(d.Window().GetItemText(AD::kRate), "$12.50");
        EXPECT_EQ(d.Window().GetFocusItem(), AD::kName);
        d.Type(AD::kName, "Pro bono");
        d.Type(AD::kRate, "0");
        // After Return the dialog must already be closed, which is checked next.
        d.PressKey(Qt::Key_Return);  // Enter presses OK
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_TRUE(RunAccountDialog(nullptr, store, name));
    EXPECT_EQ(FieldOf("Accounts", "Pro bono", "HourlyRate"), "0");
}

TEST_F(AccountDialogs, ASaveThatFailsIsShownAndTheDialogStays) {
    // Mounts a tmpfs over the accounts folder and makes it read-only so the save fails. If the
    // mount can't be made, the test is skipped and the helper's reason is reported.
    TmpfsMount readOnly(store.accounts.Folder());
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Problem();
    ASSERT_TRUE(readOnly.MakeReadOnly());
    std::string name;
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Type(AD::kName, "Initech");
        d.Type(AD::kRate, "10");
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastBalloon().text, "The account could not be saved: the folder is not writable.");
        EXPECT_EQ(prompter.LastBalloon().title, "Not saved");
        EXPECT_TRUE(d.IsOpen());
        d.PressCancel();
    });
    // A refused save followed by Cancel returns false and leaves the in/out name empty.
    EXPECT_FALSE(RunAccountDialog(nullptr, store, name));
    EXPECT_EQ(name, "");
}

TEST_F(AccountDialogs, RenamingTakesTheTasksAlongAndCancelWritesNothing) {
    data.AddAccount("Acme", 4000);
    const std::string task = data.AddTask("Design", "Acme");
    std::string name = "Acme";
    // Escape cancels the typed rename, so "Acme" must still exist. 4000 stored shows as "$40.00".
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(AD::kRate), "$40.00");
        d.Type(AD::kName, "Initech");
        d.PressKey(Qt::Key_Escape);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_FALSE(RunAccountDialog(nullptr, store, name));
    EXPECT_TRUE(store.accounts.Exists("Acme"));

    prompter.OnNextModal([](WindowDriver& d) {
        d.Type(AD::kName, "ACME");  // a change of letter case only is a rename
        d.Type(AD::kRate, "45");
        EXPECT_TRUE(d.PressOK());
    });
    // The name is in/out: the dialog starts from "Acme" and returns "ACME". The rate 45 is stored
    // as 4500, and the task's Account field follows the rename.
    EXPECT_TRUE(RunAccountDialog(nullptr, store, name));
    EXPECT_EQ(name, "ACME");
    EXPECT_EQ(FieldOf("Accounts", "ACME", "HourlyRate"), "4500");
    EXPECT_EQ(FieldOf("Tasks", task, "Account"), "ACME");
}

TEST_F(AccountDialogs, TheDefaultAccountKeepsItsName) {
    std::string name = "Unallocated";
    prompter.OnNextModal([](WindowDriver& d) {
        // The default account's name field is disabled, so focus starts on the rate. 15 is stored
        // as 1500.
        EXPECT_FALSE(d.Window().IsItemEnabled(AD::kName));
        EXPECT_EQ(d.Window().GetFocusItem(), AD::kRate);
        d.Type(AD::kRate, "15");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunAccountDialog(nullptr, store, name));
    EXPECT_EQ(FieldOf("Accounts", "Unallocated", "HourlyRate"), "1500");
}

TEST_F(AccountDialogs, ListShowsEveryAccountAndAddsAndEdits) {
    data.AddAccount("Acme", 123456);
    // Adding and pressing Enter each open an account dialog. These are answered, in order, by the
    // handlers queued below: Initech first, then the Globex rename.
    prompter.OnNextModal([&](WindowDriver& d) {
        auto& window = d.As<AL>();
        EXPECT_EQ(window.GetTitle(), "Stintwise Time Sheet Accounts");
        EXPECT_EQ(window.PlacementName(), "AccountList");
        EXPECT_EQ(Rows(window), (std::vector<std::string>{"Acme|$1,234.56 ", "Globex|$25.00 ", "Unallocated|$0.00 "}));
        window.List().SetSortColumn(1, true);  // rates sort by amount, not as text
        window.List().Sort();
        // As text, "$1,234.56" would sort before "$25.00". By amount, Globex comes before Acme.
        EXPECT_EQ(Rows(window), (std::vector<std::string>{"Unallocated|$0.00 ", "Globex|$25.00 ", "Acme|$1,234.56 "}));
        // Sorting by name again keeps Acme as the first row for the check after the rename.
        window.List().SetSortColumn(0, true);
        window.List().Sort();

        d.Command(AL::kAddAccount);
        EXPECT_EQ(Rows(window).size(), 4u);

        SelectNames(window, {"Globex"});
        d.Window().SetFocusItem(AL::kAccountList);
        d.PressKey(Qt::Key_Return);  // Enter on a row edits it, as a double click does
        EXPECT_EQ(window.List().GetSelectedCount(), 0) << "a renamed account ends up unselected";
        EXPECT_EQ(Rows(window).front(), "Acme|$1,234.56 ");
        d.Command(AL::kCloseWindow);
    });
    prompter.OnNextModal([](WindowDriver& d) {
        d.Type(AD::kName, "Initech");
        d.Type(AD::kRate, "5");
        EXPECT_TRUE(d.PressOK());
    });
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(AD::kName), "Globex");
        d.Type(AD::kName, "Globex Corp");
        EXPECT_TRUE(d.PressOK());
    });
    // false opens the list outside selection mode, so no account is chosen.
    const AccountListResult result = RunAccountListWindow(nullptr, store, false);
    EXPECT_EQ(result.chosenAccount, "");
    EXPECT_FALSE(result.deletedRunningTask);
    EXPECT_TRUE(store.accounts.Exists("Initech"));
    EXPECT_TRUE(store.accounts.Exists("Globex Corp"));
}

TEST_F(AccountDialogs, CommandStatesFollowTheSelection) {
    data.AddAccount("Acme", 0);
    data.AddAccount("Zeta", 0);
    prompter.OnNextModal([&](WindowDriver& d) {
        auto& window = d.As<AL>();
        struct Case {
            std::initializer_list<std::string> selected;
            bool edit, remove;
        };
        // Edit and Select need exactly one row selected. Delete is off when the first selected
        // row, in name order, is "Unallocated". That is why {"Unallocated", "Zeta"} is off, while
        // {"Initech", "Unallocated"} in the delete test is allowed.
        for (const Case& c : {Case{{}, false, false}, Case{{"Acme"}, true, true}, Case{{"Acme", "Globex"}, false, true},
                              Case{{"Unallocated"}, true, false}, Case{{"Unallocated", "Zeta"}, false, false}}) {
            SelectNames(window, c.selected);
            EXPECT_EQ(window.IsCommandEnabled(AL::kEditAccount), c.edit) << c.selected.size();
            EXPECT_EQ(window.IsCommandEnabled(AL::kDeleteAccounts), c.remove) << c.selected.size();
            EXPECT_EQ(window.IsCommandEnabled(AL::kSelectAccount), c.edit);
        }
        // With "Unallocated" selected first, deleting does nothing, not even ask.
        window.OnCommand(AL::kDeleteAccounts);
        // The selection at this point is the last case, {"Unallocated", "Zeta"}.
        EXPECT_TRUE(prompter.Messages().empty());

        SelectNames(window, {"Acme"});
        // The menu answer is queued before the context menu opens. The labels come from the
        // recorded menu.
        prompter.AnswerMenu(0);
        window.OnCommand(AL::kContextMenu);
        std::vector<std::string> labels;
        for (const MenuItemState& item : prompter.LastMenu()) labels.push_back(item.label);
        EXPECT_EQ(labels, (std::vector<std::string>{"Add New Account", "Delete Account(s)", "Edit this Account"}));
        d.PressCancel();
    });
    RunAccountListWindow(nullptr, store, false);
}

TEST_F(AccountDialogs, DeletingMovesOrDeletesTheTasks) {
    data.AddAccount("Acme", 0);
    data.AddAccount("Initech", 0);
    // "moved" belongs to Acme. "doomed" and its child belong to Initech, and the child has a time
    // entry and is running. "kept" already belongs to the default account.
    const std::string moved = data.AddTask("Design", "Acme");
    const std::string doomed = data.AddTask("Build", "Initech");
    const std::string doomedChild = data.AddTask("Tests", "Initech", doomed);
    const std::string kept = data.AddTask("Filing", "Unallocated");
    ASSERT_TRUE(AppendEntry(store.timeSheets, {"2024-03-11", "tester", doomedChild, "09:00:00", 600, ""}));
    StartTask(doomedChild);

    prompter.OnNextModal([&](WindowDriver& d) {
        auto& window = d.As<AL>();
        SelectNames(window, {"Acme"});
        // The first attempt is answered Cancel, leaving one recorded message: asked[0].
        prompter.AnswerMessage("Cancel");
        d.Command(AL::kDeleteAccounts);
        EXPECT_TRUE(store.accounts.Exists("Acme")) << "Cancel deletes nothing";

        // Two answers are queued: confirm the deletion, then move the tasks to the default
        // account. This produces asked[1] and asked[2].
        prompter.AnswerMessage("Delete");
        prompter.AnswerMessage("Move");
        d.Command(AL::kDeleteAccounts);
        const std::vector<PromptRecord> asked = prompter.Messages();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[1].title, "Delete Accounts");
        EXPECT_EQ(asked[1].text, "Are you sure you want to delete the selected account(s)?");
        EXPECT_EQ(asked[1].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
        EXPECT_EQ(asked[2].title, "Move Account(s)");
        EXPECT_EQ(asked[2].text, "Do you want to move the task(s) to default account?");
        EXPECT_EQ(asked[2].buttons, (std::vector<std::string>{"Move", "Delete"}));

        // "Delete" with the default account in the selection (not first): it stays, with its tasks.
        SelectNames(window, {"Initech", "Unallocated"});
        ASSERT_EQ(window.List().GetCellText(window.List().GetFirstSelectedRow(), 0), "Initech");
        // Confirming the deletion and then choosing Delete for the tasks removes Initech, its
        // task, the child task and the child's time entry. "Unallocated" stays.
        prompter.AnswerMessage("Delete");
        prompter.AnswerMessage("Delete");
        d.Command(AL::kDeleteAccounts);
        EXPECT_EQ(Rows(window), (std::vector<std::string>{"Globex|$25.00 ", "Unallocated|$0.00 "}));
        d.Command(AL::kCloseWindow);
    });
    const AccountListResult result = RunAccountListWindow(nullptr, store, false);
    // True because the deleted child task was the running one.
    EXPECT_TRUE(result.deletedRunningTask);
    EXPECT_FALSE(store.accounts.Exists("Acme"));
    EXPECT_FALSE(store.accounts.Exists("Initech"));
    EXPECT_EQ(FieldOf("Tasks", moved, "Account"), "Unallocated");
    EXPECT_FALSE(store.tasks.Exists(doomed));
    EXPECT_FALSE(store.tasks.Exists(doomedChild));
    EXPECT_TRUE(store.tasks.Exists(kept));
    EXPECT_TRUE(ReadDayEntries(store.timeSheets, "tester", "2024-03-11").empty());
}

TEST_F(AccountDialogs, SelectionModePicksOneAccount) {
    data.AddAccount("Acme", 0);
    prompter.OnNextModal([&](WindowDriver& d) {
        auto& window = d.As<AL>();
        SelectNames(window, {"Acme", "Globex"});
        EXPECT_FALSE(window.IsCommandEnabled(AL::kSelectAccount)) << "one account only";
        SelectNames(window, {"Globex"});
        // In selection mode a double click chooses the single selected account and closes the
        // window.
        window.OnCommand(AL::kDoubleClick);  // a double click selects in selection mode
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(RunAccountListWindow(nullptr, store, true).chosenAccount, "Globex");

    prompter.OnNextModal([&](WindowDriver& d) {
        SelectNames(d.As<AL>(), {"Acme"});
        d.Command(AL::kSelectAccount);
    });
    EXPECT_EQ(RunAccountListWindow(nullptr, store, true).chosenAccount, "Acme");

    // Closing without choosing returns an empty name.
    prompter.OnNextModal([](WindowDriver& d) { d.Command(AL::kCloseWindow); });
    EXPECT_EQ(RunAccountListWindow(nullptr, store, true).chosenAccount, "") << "closing picks nothing";
}
