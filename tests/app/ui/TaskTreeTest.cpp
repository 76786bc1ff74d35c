// The task tree: filters, icons, marks over subtrees, deletion and renaming in place.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "toolkit/LTreeView.h"

namespace {

// Acme holds three base tasks, each with one sub task. Alpha and Gamma One are complete, Beta and
// Beta One are closed, and CurrentAccount makes Acme the account the window opens on. TreeLines
// shows each task as "name [mark]", indented two spaces per level.
class TaskTreeTest : public MainWindowTest {
protected:
    void SetUp() override {
        AddAccount("Unallocated", 4000);
        AddAccount("Acme", 6000);
        alpha = AddTask("Alpha", "Acme");
        alphaOne = AddTask("Alpha One", "Acme", alpha);
        beta = AddTask("Beta", "Acme");
        betaOne = AddTask("Beta One", "Acme", beta);
        gamma = AddTask("Gamma", "Acme");
        gammaOne = AddTask("Gamma One", "Acme", gamma);
        Mark(alpha, kFieldComplete);
        Mark(beta, kFieldClosed);
        Mark(betaOne, kFieldClosed);
        Mark(gammaOne, kFieldComplete);
        SetSetting("Settings", "CurrentAccount", "Acme");
    }
    // The drop-down text is set first and then the change command is run, the same order a user's
    // choice produces.
    void ChooseAccount(const std::string& name) {
        window->SetItemText(kAccountsDropDown, name);
        Command(kCmdAccountChanged);
    }
    bool Flag(const std::string& taskId, const char* mark) {
        Record record;
        // Reads the stored task record rather than the tree. It gives false when the record cannot
        // be opened or the field is absent.
        return record.Open(data.store.tasks, taskId) && record.GetBool(mark, false);
    }
    // F2 on the selected item, the text typed over the old one, Return.
    void RenameInPlace(const std::string& text) {
        LTreeView* tree = window->GetTreeView(kTaskTree);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(tree, &f2);
        QLineEdit* editor = nullptr;
        // The label editor is found as a visible QLineEdit child of the tree; if several are
        // visible, the last one wins.
        for (QLineEdit* field : tree->findChildren<QLineEdit*>())
            if (field->isVisible()) editor = field;
        ASSERT_NE(editor, nullptr) << "F2 opened no label field";
        editor->setText(QString::fromStdString(text));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        // Pump lets the edit's end reach the window before the caller checks the result.
        Pump();
    }
    std::string alpha, alphaOne, beta, betaOne, gamma, gammaOne;
};

// A hidden mark hides the task's whole subtree, whatever the children's own marks. With completed
// tasks hidden, Alpha One (normal) goes with Alpha, while Gamma stays and loses only its complete
// child.
TEST_F(TaskTreeTest, FiltersLeaveOutMarkedTasksWithTheirSubtrees) {
    struct Case {
        bool showCompleted, showClosed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {true,
         true,
         {"Alpha [complete]", "  Alpha One [normal]", "Beta [closed]", "  Beta One [closed]", "Gamma [normal]",
          "  Gamma One [complete]"}},
        {false, true, {"Beta [closed]", "  Beta One [closed]", "Gamma [normal]"}},
        {true, false, {"Alpha [complete]", "  Alpha One [normal]", "Gamma [normal]", "  Gamma One [complete]"}},
        {false, false, {"Gamma [normal]"}},
    };
    Open();
    for (const Case& c : cases) {
        // The trace labels each pass with its two flags, for example "10".
        SCOPED_TRACE(std::to_string(c.showCompleted) + std::to_string(c.showClosed));
        window->CheckItem(kShowCompletedCheck, c.showCompleted);
        window->CheckItem(kShowClosedCheck, c.showClosed);
        // One refresh command is run after both boxes are set, so it reads both check states.
        Command(kShowCompletedCheck);
        EXPECT_EQ(TreeLines(), c.lines);
    }
}

// The Unallocated account also lists tasks whose account is empty. Other lists only its own task.
TEST_F(TaskTreeTest, UnallocatedShowsTasksWithoutAnAccountToo) {
    AddTask("Filed", "Unallocated");
    AddTask("Loose", "");
    AddAccount("Other", 0);
    AddTask("Elsewhere", "Other");
    Open();
    ChooseAccount("Unallocated");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Filed [normal]", "Loose [normal]"}));
    ChooseAccount("Other");
    EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Elsewhere [normal]"}));
}

// Build runs as Gamma's sub task for 120 s. Closing Gamma records Build's 120 s (0:02:00), clears
// CurrentTask, tells the user, closes all three tasks of the subtree and clears the selection.
// Running the checked command again reopens the subtree, and Mark Task Complete then marks it
// complete while keeping the selection.
TEST_F(TaskTreeTest, ClosingABaseTaskRecordsItsRunningSubTaskAndReopeningClearsTheSubtree) {
    const std::string build = AddTask("Build", "Acme", gamma);
    Open();
    SelectTask(build);
    Command(kCmdStartSelected);
    Clock::AdvanceForTesting(120);
    SelectTask(gamma);
    Command(kCmdMarkClosed);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", build, "09:00:00", 120, ""}}));
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
    EXPECT_EQ(window->GetItemText(kStatusText), "Inactive:\nDouble click on task to start it");
    const PromptRecord notice = prompter.LastMessage();
    EXPECT_EQ(notice.title, "Task Stopped");
    EXPECT_EQ(
        notice.text,
        "The running task Gamma>Build was stopped.\r\nIts time was recorded: 0:02:00 from 09:00:00 on 2024-03-14.");
    EXPECT_TRUE(Flag(gamma, kFieldClosed) && Flag(gammaOne, kFieldClosed) && Flag(build, kFieldClosed));
    EXPECT_EQ(window->SelectedTaskId(), "") << "no selection after Mark Task Closed";

    SelectTask(gamma);
    EXPECT_TRUE(window->IsCommandChecked(kCmdMarkClosed));
    Command(kCmdMarkClosed);
    EXPECT_FALSE(Flag(gamma, kFieldClosed) || Flag(gammaOne, kFieldClosed) || Flag(build, kFieldClosed));
    // Reopening clears only the closed mark, so Gamma One's complete mark survives.
    EXPECT_TRUE(Flag(gammaOne, kFieldComplete)) << "the other mark stays";

    SelectTask(gamma);
    Command(kCmdMarkComplete);
    EXPECT_EQ(window->SelectedTaskId(), gamma) << "the selection stays after Mark Task Complete";
    EXPECT_TRUE(Flag(gamma, kFieldComplete) && Flag(build, kFieldComplete));
}

TEST_F(TaskTreeTest, DeletingAnOpenTaskOffersClosingItInstead) {
    Open();
    SelectTask(gamma);
    // The answer is queued before the command because the command asks its question at once.
    prompter.AnswerMessage("Close");
    Command(kCmdDeleteTask);
    const PromptRecord question = prompter.LastMessage();
    EXPECT_EQ(question.title, "Confirm Delete");
    EXPECT_EQ(question.text,
              "Are you sure you want to delete the task Gamma?\r\nThis also deletes its 1 sub task. No time sheet "
              "entries go with them.\r\nYou cannot prepare any reports with this task after it is deleted. It is "
              "better to Close the task than delete.");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Delete", "Close", "Cancel"}));
    // Index 2 in {Delete, Close, Cancel} is Cancel, for both Enter and Escape.
    EXPECT_EQ(question.defaultButton, 2) << "the entries go with the task: Enter keeps them";
    EXPECT_EQ(question.escapeButton, 2);
    EXPECT_TRUE(Flag(gamma, kFieldClosed));
    EXPECT_FALSE(Flag(gammaOne, kFieldClosed)) << "only the task itself is closed";
}

// Gamma's subtree has 600 + 300 + 120 s on record plus the 60 s running period: four entries, 1080
// s = 0:18:00, counted across all users. Alpha's 03-12 entry is outside the subtree and stays.
TEST_F(TaskTreeTest, DeletingATaskRemovesItsSubtreeAndEntries) {
    AddEntry("2024-03-12", gammaOne, "10:00:00", 600);
    AddEntry("2024-03-12", alpha, "11:00:00", 600);
    AddEntry("2024-03-14", gamma, "08:00:00", 300);
    const TimeSheetEntry someoneElses{"2024-03-13", "someone", gammaOne, "09:00:00", 120, ""};
    ASSERT_TRUE(AppendEntry(data.store.timeSheets, someoneElses));
    Open();
    SelectTask(gamma);
    Command(kCmdStartSelected);
    Clock::AdvanceForTesting(60);
    prompter.AnswerMessage("Delete");
    Command(kCmdDeleteTask);
    EXPECT_EQ(prompter.LastMessage().text,
              "Are you sure you want to delete the task Gamma?\r\nThis also deletes its 1 sub task and 4 time sheet "
              "entries of all users (0:18:00, cost $18.00), the running period among them.\r\nYou cannot prepare any "
              "reports with this task after it is deleted. It is better to Close the task than delete.");
    EXPECT_FALSE(data.store.tasks.Exists(gamma));
    EXPECT_FALSE(data.store.tasks.Exists(gammaOne));
    // The other user's entry on Gamma One goes as well.
    EXPECT_TRUE(ReadDayEntries(data.store.timeSheets, "someone", "2024-03-13").empty());
    EXPECT_EQ(DayEntries("2024-03-12").size(), 1u);
    EXPECT_TRUE(DayEntries("2024-03-14").empty()) << "the running period went with the task";
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "");
    EXPECT_FALSE(window->IsItemEnabled(kStopButton));
    // The day list loses both Gamma's 300 s entry and the running period.
    EXPECT_TRUE(DayRows().empty());

    // A closed task is asked about without the offer to close it.
    SelectTask(beta);
    prompter.AnswerMessage("Cancel");
    Command(kCmdDeleteTask);
    EXPECT_EQ(prompter.LastMessage().buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    // Without Close the buttons are {Delete, Cancel}, so index 1 is Cancel.
    EXPECT_EQ(prompter.LastMessage().defaultButton, 1);
    EXPECT_TRUE(data.store.tasks.Exists(beta));
}

// Gamma runs while it is renamed. The text is trimmed, the rename stops nothing, and the sub
// task's full name follows the new name. A later rename through the task dialog doesn't stop the
// task either, so the single entry at the final stop is 45 + 15 = 60 s.
TEST_F(TaskTreeTest, RenamingKeepsTheRunningPeriodAndRenamesTheSubtree) {
    Open();
    SelectTask(gamma);
    Command(kCmdStartSelected);
    Clock::AdvanceForTesting(45);

    RenameInPlace("  Gamma Ray ");
    EXPECT_TRUE(DayEntries("2024-03-14").empty());
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
    EXPECT_EQ(window->GetItemText(kStatusText), "Active:\nGamma Ray\nStarted: 09:00:00");
    Record child;
    ASSERT_TRUE(child.Open(data.store.tasks, gammaOne));
    EXPECT_EQ(child.GetText(kFieldFullName, ""), "Gamma Ray>Gamma One");
    EXPECT_EQ(window->SelectedTaskId(), gamma);
    EXPECT_EQ(RowOfTask("Gamma Ray"), 0) << "the running row shows the new name";
    EXPECT_TRUE(window->IsActiveTask());

    // Blank or unchanged text is no rename.
    RenameInPlace("Gamma Ray");
    LTreeView* tree = window->GetTreeView(kTaskTree);
    // OnEndLabelEdit refuses blank text and text that equals the current name once trimmed.
    for (const char* text : {"   ", "Gamma Ray", " Gamma Ray"})
        EXPECT_FALSE(window->OnEndLabelEdit(*tree, tree->GetSelectedItem(), text)) << text;
    EXPECT_TRUE(window->IsItemEnabled(kStopButton));
    // Nor is the task dialog's rename a stop.
    prompter.OnNextModal([](WindowDriver& dialog) {
        dialog.Type(102, "Gamma Rays");
        dialog.PressOK();
    });
    Command(kCmdEditTask);
    EXPECT_EQ(window->GetItemText(kStatusText), "Active:\nGamma Rays\nStarted: 09:00:00");

    Clock::AdvanceForTesting(15);
    Command(kStopButton);
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", gamma, "09:00:00", 60, ""}}));
}

TEST_F(TaskTreeTest, TaskContextMenuFollowsTheSelection) {
    Open();
    SelectTask(gamma);
    // 0 is given rather than a command, so only the menu's contents are recorded.
    prompter.AnswerMenu(0);
    Command(kCmdTaskContextMenu);
    std::vector<std::string> items;
    for (const MenuItemState& item : prompter.LastMenu())
        items.push_back(item.label + (item.enabled ? "" : " (off)") + (item.checked ? " (v)" : ""));
    EXPECT_EQ(items,
              (std::vector<std::string>{"New Base Task...", "New Sub Task...", "Start this task", "Mark Task Complete",
                                        "Mark Task Closed", "Delete Task", "Edit Task..."}));

    SelectTask(alpha);
    prompter.AnswerMenu(0);
    Command(kCmdTaskContextMenu);
    // Index 2 is the start item and index 3 is Mark Task Complete, checked for Alpha.
    EXPECT_FALSE(prompter.LastMenu()[2].enabled) << "a complete task cannot be started";
    EXPECT_TRUE(prompter.LastMenu()[3].checked);

    SelectTask(gamma);
    Command(kCmdStartSelected);
    // With Gamma running, item 2 turns into the stop item. Answering kCmdStopTask runs it, which
    // disables the Stop button.
    prompter.AnswerMenu(kCmdStopTask);
    Command(kCmdTaskContextMenu);
    EXPECT_EQ(prompter.LastMenu()[2].label, "Stop this task");
    EXPECT_FALSE(window->IsItemEnabled(kStopButton)) << "the chosen item ran";
}

}  // namespace
