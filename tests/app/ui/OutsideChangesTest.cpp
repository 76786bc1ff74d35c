// What another process writes (`stint`, a second copy of the program) shows
// in the window at its next one-second tick; a tick with nothing changed
// reads nothing again.
#include <QThread>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "dialogs/AccountListWindow.h"
#include "store/TimeSheetFile.h"
#include "toolkit/LListView.h"

namespace {

class OutsideChangesTest : public MainWindowTest {
protected:
    // Runs the writes in a child process, as another program would, and waits for it.
    void InAnotherProcess(const std::function<void()>& writes) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writes();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> DropDownItems(int id) const {
        std::vector<std::string> items;
        for (int i = 0; i < window->GetDropDownCount(id); ++i) items.push_back(window->GetDropDownItemText(id, i));
        return items;
    }
};

TEST_F(OutsideChangesTest, TasksEntriesAndAccountsOfAnotherProcessShowAtTheNextTick) {
    const std::string design = AddAcmeWithDesign();
    Open();
    InAnotherProcess([&] {
        data.AddTask("Review", "Acme");
        data.AddAccount("Zenith", 9000);
    });
    Tick();
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Design [normal]", "Review [normal]"}));
    EXPECT_EQ(DropDownItems(kAccountsDropDown), (std::vector<std::string>{"Acme", "Unallocated", "Zenith"}));
    EXPECT_EQ(window->GetItemText(kAccountsDropDown), "Acme") << "the choice stays";

    // An entry appended to today's file and a new day file alike.
    InAnotherProcess([&] { AddEntry("2024-03-14", design, "08:00:00", 600, "from stint"); });
    Tick();
    ASSERT_EQ(DayRows().size(), 1u);
    EXPECT_EQ(DayRows()[0][4], "from stint");
    SelectRows({0});
    InAnotherProcess([&] { AddEntry("2024-03-14", design, "09:00:00", 300, "second"); });
    Tick();
    EXPECT_EQ(DayRows().size(), 2u);
    EXPECT_EQ(window->GetListView(kDayList)->GetSelectedRows(), std::vector<int>{0}) << "the selection stays";

    // Deleted in the other process: gone here too.
    InAnotherProcess([&] {
        DeleteEntry(data.store.timeSheets, {"2024-03-14", data.store.user, design, "08:00:00", 600, "from stint"});
    });
    Tick();
    ASSERT_EQ(DayRows().size(), 1u);
    EXPECT_EQ(DayRows()[0][4], "second");
}

TEST_F(OutsideChangesTest, ATickWithNothingChangedReadsNothingAgain) {
    const std::string design = AddAcmeWithDesign();
    AddEntry("2024-03-14", design, "08:00:00", 600, "standup");
    Open();
    // File times step with the kernel's clock: a look within a step of the
    // last write cannot tell and counts as a change once more.
    QThread::msleep(40);
    Tick();
    // A mark only this window knows of: a re-read would wipe it.
    LListView* list = window->GetListView(kDayList);
    list->SetCellText(0, 4, "not re-read");
    window->GetTreeView(kTaskTree)->SetItemText(window->GetTreeView(kTaskTree)->topLevelItem(0), "not re-read");
    for (int i = 0; i < 3; ++i) Tick();
    EXPECT_EQ(list->GetCellText(0, 4), "not re-read");
    EXPECT_EQ(TreeLines(), std::vector<std::string>{"not re-read [normal]"});
}

TEST_F(OutsideChangesTest, TheAccountListPicksUpAccountsOfAnotherProcess) {
    AddAcmeWithDesign();
    Open();
    prompter.OnNextModal([&](WindowDriver& d) {
        auto& list = d.As<AccountListWindow>();
        EXPECT_EQ(list.List().GetRowCount(), 2);
        InAnotherProcess([&] { data.AddAccount("Zenith", 9000); });
        list.OnTimer(AccountListWindow::kRefreshTimer);
        EXPECT_EQ(list.List().GetRowCount(), 3);
        EXPECT_EQ(list.List().GetCellText(2, 0), "Zenith");
        d.PressCancel();
    });
    Command(kCmdListAccounts);
}

}  // namespace
