/*
 * Tests LMainWindow: menu bars declared as a flat list where LMenuBegin and LMenuEnd bracket
 * nested menus, items with command ids, & mnemonics and shortcut text, enabling and checking
 * commands, the toolkit's own Window menu, popup menus answered by the scripted prompter,
 * toolbars, status text and modal runs ended by EndModal. Commands from menus, popups and
 * TriggerCommand reach OnCommand, except the Window menu's, which act on the window. Tests find a
 * command's QAction through the id stored in its data.
 */
#include "support/TempHome.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LListView.h"
#include "toolkit/LMainWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Two top-level menus, with More nested inside Task, so the bar ends up with Task, TimeSheet and
// the toolkit's Window menu.
const std::vector<LMenuItem> kMenu = {
    LMenuBegin("&Task"),
    {3001, "&New Base Task...", "Ctrl+T"},
    {3002, "New Sub Task..."},
    LMenuSeparator(),
    {3011, "Mark Task &Complete"},
    LMenuBegin("More"),
    {3013, "Delete Task"},
    LMenuEnd(),
    LMenuEnd(),
    LMenuBegin("Ti&meSheet"),
    {4001, "&New Entry...", "Ctrl+E"},
    LMenuEnd(),
};

constexpr int kList = 211;

class SampleListWindow : public LMainWindow {
public:
    explicit SampleListWindow(bool selectionMode = false)
        : LMainWindow("Stintwise Time Sheet Accounts", "AccountList") {
        AddControls({{kList, LControlKind::ListView, "", 0, 0}});
        LListView& list = *GetListView(kList);
        list.AddColumn("Account", 26);
        list.AddColumn("Hourly Rate ", 14, LColumnKind::Money, LAlign::Right);
        list.SetAlternateRowColors(true);
        // The second slot is the Enter command, which the list tests show sent for Enter on a
        // selection.
        list.SetNotifyCommands(0, 1004, 0);
        SetMenuBar({LMenuBegin("&Account"),
                    {1005, "&Select this Account"},
                    {1001, "Add &New Account", "Ctrl+N"},
                    {1002, "Delete this Account"},
                    {1003, "Edit this Account"},
                    LMenuEnd()});
        QStyle* style = Widget()->style();
        SetToolbar({{1001, "New", "Add a new account", style->standardIcon(QStyle::SP_FileIcon)},
                    {1003, "Edit", "Edit this account", style->standardIcon(QStyle::SP_FileDialogDetailedView)},
                    {0, "", "", {}},
                    {1002, "Delete", "Delete this account", style->standardIcon(QStyle::SP_TrashIcon)}});
        // Only a window built in selection mode enables 1005, and that command ends a modal run
        // with IDOK.
        EnableCommand(1005, selectionMode);
    }
    void OnInitDialog() override {
        LListView& list = *GetListView(kList);
        for (auto [name, rate] :
             std::vector<std::pair<const char*, const char*>>{{"Unallocated", "$0.00 "},
                                                              {"Acme Corporation", "$45.00 "},
                                                              {"Globex", "$120.50 "},
                                                              {"Initech", "$80.00 "},
                                                              {"Umbrella Research & Co", "$1,250.00 "}})
            list.AddRow({name, rate});
        list.Sort();
        list.SelectRow(1);
        SetStatusText("5 accounts");
    }
    void OnCommand(int id) override {
        commands.push_back(id);
        if (id == 1005) EndModal(IDOK);
    }
    std::vector<int> commands;
};

class MainWindowTest : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompter prompter;
};

// Searches every QAction under the window for the one whose data equals the command. Actions that
// open a submenu are skipped so only command items match, and null is returned when none does.
QAction* FindAction(LMainWindow& window, int command) {
    for (QAction* action : window.Widget()->findChildren<QAction*>())
        if (action->data().toInt() == command && !action->menu()) return action;
    return nullptr;
}

TEST_F(MainWindowTest, MenusCarryCommandsKeysAndState) {
    LMainWindow window("Main", "");
    // The local struct takes LMainWindow's constructors and logs each command it receives.
    struct Recorder : LMainWindow {
        using LMainWindow::LMainWindow;
        void OnCommand(int id) override { got.push_back(id); }
        std::vector<int> got;
    } frame("Main", "");
    frame.SetMenuBar(kMenu);
    QMenuBar* bar = static_cast<QMainWindow*>(frame.Widget())->menuBar();
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions()[0]->text(), "&Task");
    EXPECT_EQ(bar->actions()[2]->text(), "&Window") << "the toolkit's menu comes last";
    QAction* newTask = FindAction(frame, 3001);
    ASSERT_NE(newTask, nullptr);
    EXPECT_EQ(newTask->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    ASSERT_NE(FindAction(frame, 3013), nullptr) << "submenus nest";

    // The first trigger is delivered. The second comes after disabling and must be dropped,
    // leaving one entry.
    frame.TriggerCommand(3001);
    frame.EnableCommand(3001, false);
    EXPECT_FALSE(newTask->isEnabled());
    frame.TriggerCommand(3001);
    EXPECT_EQ(frame.got, std::vector<int>{3001}) << "a disabled command does nothing";

    frame.CheckCommand(3011, true);
    EXPECT_TRUE(FindAction(frame, 3011)->isChecked());
    frame.CheckCommand(3011, false);
    EXPECT_FALSE(FindAction(frame, 3011)->isChecked());
}

// The "Window" menu holds what a Linux desktop knows; its commands act on the
// window and never reach the window's own OnCommand.
TEST_F(MainWindowTest, TheWindowMenuMinimizesAndMaximizes) {
    struct Recorder : LMainWindow {
        using LMainWindow::LMainWindow;
        void OnCommand(int id) override { got.push_back(id); }
        std::vector<int> got;
    } frame("First", "");
    frame.SetMenuBar(kMenu);
    frame.Show();
    frame.Widget()->resize(300, 200);
    QMenu* windowMenu = static_cast<QMainWindow*>(frame.Widget())->menuBar()->actions().back()->menu();
    ASSERT_NE(windowMenu, nullptr);
    QStringList items;
    for (QAction* action : windowMenu->actions()) items << action->text();
    EXPECT_EQ(items, (QStringList{"Mi&nimize", "Ma&ximize"}));
    EXPECT_EQ(FindAction(frame, kCmdWindowMinimize)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));

    QWidget* window = frame.Widget();
    // Maximize toggles, so the second trigger restores the window. None of these commands reaches
    // OnCommand.
    frame.TriggerCommand(kCmdWindowMaximize);
    EXPECT_TRUE(window->isMaximized());
    frame.TriggerCommand(kCmdWindowMaximize);
    EXPECT_FALSE(window->isMaximized());
    frame.TriggerCommand(kCmdWindowMinimize);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(frame.got.empty());
}

TEST_F(MainWindowTest, AnItemMayHaveTwoKeys) {
    LMainWindow frame("Main", "");
    // Shortcut text separated by "; " becomes two key sequences on the same action.
    frame.SetMenuBar({LMenuBegin("&Account"), {1006, "&Close", "Esc; Ctrl+W"}, LMenuEnd()});
    EXPECT_EQ(FindAction(frame, 1006)->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}));
}

TEST_F(MainWindowTest, PopupMenusShowTheWindowsCommandStateAndDeliverTheChoice) {
    SampleListWindow window;
    window.Show();
    window.EnableCommand(1002, false);
    window.CheckCommand(1003, true);
    // The answer is scripted before the menu opens. The popup is handed the window's current
    // state, so 1002 shows disabled and 1003 checked. The separator is not among the three
    // recorded items.
    prompter.AnswerMenu(1003);
    window.PopupMenu({{1001, "Add New Account", "Ctrl+N"},
                      {1002, "Delete Account(s)"},
                      LMenuSeparator(),
                      {1003, "Edit this Account", "Ctrl+E"}});
    const auto& items = prompter.LastMenu();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].enabled);
    EXPECT_FALSE(items[1].enabled);
    EXPECT_TRUE(items[2].checked);
    EXPECT_EQ(window.commands, std::vector<int>{1003});

    // Answering 0 stands for a dismissed menu, which must send no command.
    prompter.AnswerMenu(0);
    window.PopupMenu({{1001, "Add New Account"}});
    EXPECT_EQ(window.commands, std::vector<int>{1003}) << "a dismissed menu sends nothing";
}

TEST_F(MainWindowTest, AFrameWindowRunsModallyUntilEndModal) {
    SampleListWindow window(true);
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetListView(kList)->GetRowCount(), 5);
        // The five rows added in OnInitDialog are there when the script runs; command 1005 then
        // ends the run.
        d.Command(1005);
    });
    EXPECT_EQ(window.DoModal(), IDOK);
    EXPECT_EQ(window.commands, std::vector<int>{1005});
}

TEST_F(MainWindowTest, ScreenshotOfASampleListWindow) {
    SampleListWindow window;
    window.Show();
    window.Widget()->resize(460, 300);
    // Show has already run OnInitDialog, since the status text it sets is readable here.
    EXPECT_EQ(window.GetStatusText(), "5 accounts");
    ASSERT_TRUE(SaveScreenshot(window, std::string(SW_BINARY_DIR) + "/screenshots/toolkit-sample-list-window.png"));
}

}  // namespace
