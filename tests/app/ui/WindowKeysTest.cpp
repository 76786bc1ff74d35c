// The main window from the keyboard, and what it says when something cannot
// be done: menus with mnemonics, Start and Stop keys, Enter and Delete in the
// lists, the empty tree's hint, the explanation of a task that cannot start.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <set>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "dialogs/AccountListWindow.h"
#include "store/DataStore.h"
#include "store/SettingsStore.h"
#include "toolkit/LListView.h"
#include "toolkit/LMnemonic.h"
#include "toolkit/LTreeView.h"

namespace {

class WindowKeysTest : public MainWindowTest {
protected:
    // Only meaningful for ids of push buttons, since the cast is unchecked.
    QPushButton* Button(int id) const { return static_cast<QPushButton*>(window->GetItem(id)); }
};

// The letter after "&" (lower case); 0 when there is none.
char MnemonicOf(const QString& label) {
    // The scan stops one character before the end because a trailing "&" has no letter. "&&" is a
    // literal ampersand and skips both characters, so "Save && &Quit" gives 'q'.
    for (qsizetype i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QLatin1Char('&')) continue;
        if (label[i + 1] != QLatin1Char('&')) return char(label[i + 1].toLower().toLatin1());
        ++i;
    }
    return 0;
}

// Menu titles must have distinct letters across the bar, and items distinct letters within their
// own menu. Separators are skipped, and letters may repeat between different menus.
TEST_F(WindowKeysTest, EveryMenuAndItemHasItsOwnMnemonic) {
    AddAcmeWithDesign();
    Open();
    QMenuBar* bar = static_cast<QMainWindow*>(window->Widget())->menuBar();
    std::set<char> titles;
    for (QAction* menuAction : bar->actions()) {
        const char title = MnemonicOf(menuAction->text());
        EXPECT_NE(title, 0) << "menu " << menuAction->text().toStdString();
        EXPECT_TRUE(titles.insert(title).second)
            << "menu " << menuAction->text().toStdString() << " repeats its letter";
        std::set<char> items;
        for (QAction* item : menuAction->menu()->actions()) {
            if (item->isSeparator()) continue;
            const char letter = MnemonicOf(item->text());
            EXPECT_NE(letter, 0) << item->text().toStdString();
            EXPECT_TRUE(items.insert(letter).second) << item->text().toStdString() << " repeats a letter in its menu";
        }
    }
    EXPECT_EQ(bar->actions().front()->text(), "&File");
}

TEST_F(WindowKeysTest, StartAndStopHaveKeysThatTheirTipsName) {
    AddAcmeWithDesign();
    Open();
    struct Case {
        int button;
        const char* key;
        const char* tip;
    };
    // Each tip has to name the same key string that the button's shortcut uses.
    const Case cases[] = {{kStartButton, "Ctrl+Shift+S", "Start current task (Ctrl+Shift+S)"},
                          {kStopButton, "Ctrl+Shift+X", "Stop current task (Ctrl+Shift+X)"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Button(c.button)->shortcut(), QKeySequence(QString::fromLatin1(c.key)));
        EXPECT_EQ(Button(c.button)->toolTip().toStdString(), c.tip);
    }
}

TEST_F(WindowKeysTest, EnterOnATaskStartsItAndDeleteOnAnEntryAsksFirst) {
    const std::string design = AddAcmeWithDesign();
    AddEntry("2024-03-14", design, "08:00:00", 600, "standup");
    AddEntry("2024-03-14", design, "08:30:00", 900, "review");
    Open();
    WindowDriver driver(*window);

    SelectTask(design);
    window->SetFocusItem(kTaskTree);
    driver.PressKey(Qt::Key_Return);
    EXPECT_TRUE(window->Tracker().IsRunning()) << "Enter starts the selected task";
    // Stopped here so that the day list below holds only the two entries added before Open.
    window->StopActiveTask(0);

    LListView* list = window->GetListView(kDayList);
    SelectRows({RowOfTask("Design")});
    window->SetFocusItem(kDayList);
    // Each answer is queued before the Delete key that triggers the question.
    prompter.AnswerMessage("Cancel");
    driver.PressKey(Qt::Key_Delete);
    EXPECT_EQ(prompter.LastMessage().title, "Confirm Delete");
    EXPECT_EQ(DayEntries("2024-03-14").size(), 2u) << "Cancel keeps the entry";
    prompter.AnswerMessage("Delete");
    driver.PressKey(Qt::Key_Delete);
    EXPECT_EQ(DayEntries("2024-03-14").size(), 1u);
    EXPECT_EQ(list->GetRowCount(), 1);
}

TEST_F(WindowKeysTest, ACompleteOrClosedTaskExplainsWhyItDoesNotStart) {
    AddAccount("Unallocated", 4000);
    AddAccount("Acme", 6000);
    SetSetting("Settings", "CurrentAccount", "Acme");
    const std::string done = AddTask("Done", "Acme");
    const std::string old = AddTask("Old", "Acme");
    Mark(done, kFieldComplete);
    Mark(old, kFieldClosed);
    Open();
    LTreeView* tree = window->GetTreeView(kTaskTree);
    for (const std::string& id : {done, old}) {
        prompter.ClearRecords();
        SelectTask(id);
        // The double-click signal is emitted directly on the current item, the same path a real
        // double-click takes.
        emit tree->itemDoubleClicked(tree->currentItem(), 0);
        EXPECT_FALSE(window->Tracker().IsRunning());
        EXPECT_EQ(prompter.LastBalloon().text, kClosedOrCompleteBalloon);
        EXPECT_EQ(prompter.LastBalloon().controlId, kTaskTree);
    }
}

// The account list belongs to the main window (it stays in front of it) and
// closes with Escape or Ctrl+W like the report window.
TEST_F(WindowKeysTest, TheAccountListIsAChildOfTheMainWindowAndClosesWithItsKeys) {
    AddAcmeWithDesign();
    Open();
    // Runs once the account list opens modally. It finds the close action by its command id in the
    // action data, checks both of its keys, and closes the list through that command.
    prompter.OnNextModal([&](WindowDriver& d) {
        QWidget* list = d.Window().Widget();
        EXPECT_EQ(list->parentWidget(), window->Widget());
        EXPECT_TRUE(list->isWindow());
        QAction* close = nullptr;
        for (QAction* action : list->findChildren<QAction*>())
            if (action->data().toInt() == AccountListWindow::kCloseWindow) close = action;
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->shortcuts(),
                  (QList<QKeySequence>{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}));
        d.Command(AccountListWindow::kCloseWindow);
        EXPECT_FALSE(d.IsOpen());
    });
    Command(kCmdListAccounts);
}

TEST_F(WindowKeysTest, AnEmptyTreeSaysHowToMakeTheFirstTask) {
    AddAccount("Unallocated", 4000);
    Open();
    LTreeView* tree = window->GetTreeView(kTaskTree);
    EXPECT_EQ(tree->GetItemCount(), 0);
    EXPECT_NE(tree->EmptyText().toStdString().find("Ctrl+T"), std::string::npos);
    // Finds the action whose data is kCmdNewBaseTask. If none exists, the empty sequence returned
    // makes the comparison below fail.
    const QKeySequence newTaskKey = [&] {
        for (QAction* action : window->Widget()->findChildren<QAction*>())
            if (action->data().toInt() == kCmdNewBaseTask) return action->shortcut();
        return QKeySequence();
    }();
    EXPECT_EQ(newTaskKey, QKeySequence(QStringLiteral("Ctrl+T"))) << "the hint names the real key";
}

}  // namespace
