/*
 * Tests LTreeView inside a main window that also serves as its label edit handler. Each item
 * carries an int64 data value and an icon index, and items are found by their data. A label edit
 * begins only if OnBeginLabelEdit agrees, and the new text stays only if OnEndLabelEdit returns
 * true; Escape ends the edit without calling OnEndLabelEdit. Enter on a selection sends a command.
 * The tree holds Design (data 1), its child Sketches (data 2) and Review (data 3). Helpers find
 * the open label field and finish an edit with a key.
 */
#include "support/ui/ScriptedPrompter.h"
#include "support/TempHome.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LTreeView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

constexpr int kTree = 101;

class TaskTreeWindow : public LMainWindow, public LTreeViewLabelEditHandler {
public:
    TaskTreeWindow() : LMainWindow("Tasks", "") {
        AddControls({{kTree, LControlKind::TreeView, "", 0, 0}});
        // The handler is set before the first Rebuild, so every later edit reaches this window.
        Tree().SetLabelEditHandler(this);
        Rebuild({"Design", "Sketches", "Review"});
    }
    LTreeView& Tree() const { return *GetTreeView(kTree); }

    // All three names are needed. The data values 1, 2 and 3 stay the same on every rebuild, so
    // FindItemByData still finds items after their text changes.
    void Rebuild(const std::vector<std::string>& names) {
        Tree().DeleteAllItems();
        LTreeItem base = Tree().InsertItem(nullptr, names[0], 0, 1);
        Tree().InsertItem(base, names[1], 1, 2);
        Tree().InsertItem(nullptr, names[2], 0, 3);
    }

    // A begin is refused only for the item whose data matches refuseBeginFor. The default of -1
    // matches none of 1, 2 and 3.
    bool OnBeginLabelEdit(LTreeView& tree, LTreeItem item) override { return tree.GetItemData(item) != refuseBeginFor; }
    bool OnEndLabelEdit(LTreeView& tree, LTreeItem item, const std::string& text) override {
        // The item's data is read before any Rebuild, because Rebuild deletes every item,
        // including this one.
        edits.push_back({tree.GetItemData(item), text});
        if (rebuildOnEnd) Rebuild({"Design", text, "Review"});
        // The return value decides whether the item keeps the typed text.
        return acceptEnd;
    }

    void OnCommand(int id) override { commands.push_back(id); }

    std::vector<int> commands;
    int64_t refuseBeginFor = -1;
    bool acceptEnd = true;
    bool rebuildOnEnd = false;
    std::vector<std::pair<int64_t, std::string>> edits;
};

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override { window.Show(); }

    // Types into the open label field and ends the edit with the key.
    void FinishEdit(const std::string& text, int key) {
        QLineEdit* editor = OpenEditor();
        ASSERT_NE(editor, nullptr) << "no label field is open";
        editor->setText(QString::fromStdString(text));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(editor, &press);
        // Processing events lets the edit's end be handled before the test checks the result.
        QApplication::processEvents();
    }

    // Closed fields linger until deleted later; the open one is visible.
    QLineEdit* OpenEditor() const {
        // findChildren also returns fields from earlier edits that are closed but not yet deleted,
        // so only a visible one counts.
        for (QLineEdit* editor : window.Tree().findChildren<QLineEdit*>())
            if (editor->isVisible()) return editor;
        return nullptr;
    }

    TempHome home;
    ScriptedPrompter prompter;
    TaskTreeWindow window;
};

TEST_F(TreeViewTest, EnterOnTheSelectedItemSendsTheDoubleClickCommand) {
    // 3041, in the second position, is the command this test expects Enter to send.
    window.Tree().SetNotifyCommands(0, 3041, 0);
    window.SetFocusItem(kTree);
    WindowDriver driver(window);
    // Nothing is selected yet, so this Return must send no command.
    driver.PressKey(Qt::Key_Return);
    EXPECT_TRUE(window.commands.empty()) << "nothing selected: nothing to start";
    window.Tree().SelectItem(window.Tree().FindItemByData(3));
    driver.PressKey(Qt::Key_Return);
    EXPECT_EQ(window.commands, std::vector<int>{3041});
    EXPECT_TRUE(OpenEditor() == nullptr) << "Enter opens no label field";
}

TEST_F(TreeViewTest, ItemsCarryDataIconsAndSelection) {
    LTreeView& tree = window.Tree();
    EXPECT_EQ(tree.GetItemCount(), 3);
    LTreeItem sketches = tree.FindItemByData(2);
    ASSERT_NE(sketches, nullptr);
    EXPECT_EQ(tree.GetItemText(sketches), "Sketches");
    EXPECT_EQ(tree.GetItemIcon(sketches), 1);
    // Sketches' parent is Design, whose data is 1.
    EXPECT_EQ(tree.GetItemData(tree.GetParentItem(sketches)), 1);
    tree.SelectItem(sketches);
    EXPECT_EQ(tree.GetSelectedItem(), sketches);
    // Selecting a child item expands its parent.
    EXPECT_TRUE(tree.IsExpanded(tree.GetParentItem(sketches))) << "selecting shows the item";
    EXPECT_EQ(tree.FindItemByData(99), nullptr);
    tree.SelectItem(nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
}

TEST_F(TreeViewTest, RefusedBeginOpensNoField) {
    window.refuseBeginFor = 3;
    // EditLabel returns false when OnBeginLabelEdit refuses.
    EXPECT_FALSE(window.Tree().EditLabel(window.Tree().FindItemByData(3)));
    EXPECT_EQ(OpenEditor(), nullptr);
}

TEST_F(TreeViewTest, AcceptedEndShowsTheNewTextAndRefusedEndKeepsTheOld) {
    LTreeView& tree = window.Tree();
    ASSERT_TRUE(tree.EditLabel(tree.FindItemByData(3)));
    FinishEdit("Final review", Qt::Key_Return);
    EXPECT_EQ(tree.GetItemText(tree.FindItemByData(3)), "Final review");

    window.acceptEnd = false;
    ASSERT_TRUE(tree.EditLabel(tree.FindItemByData(1)));
    FinishEdit("Renamed", Qt::Key_Return);
    // The refused end keeps the old text, but the handler still recorded the attempted edit.
    EXPECT_EQ(tree.GetItemText(tree.FindItemByData(1)), "Design");
    EXPECT_EQ(window.edits, (std::vector<std::pair<int64_t, std::string>>{{3, "Final review"}, {1, "Renamed"}}));
}

TEST_F(TreeViewTest, EscapeAbandonsTheEditWithoutAsking) {
    ASSERT_TRUE(window.Tree().EditLabel(window.Tree().FindItemByData(1)));
    FinishEdit("Never mind", Qt::Key_Escape);
    // Escape never calls OnEndLabelEdit, so nothing is recorded.
    EXPECT_TRUE(window.edits.empty());
    EXPECT_EQ(window.Tree().GetItemText(window.Tree().FindItemByData(1)), "Design");
}

TEST_F(TreeViewTest, TheHandlerMayRebuildTheTreeWhileTheEditEnds) {
    window.rebuildOnEnd = true;
    ASSERT_TRUE(window.Tree().EditLabel(window.Tree().FindItemByData(2)));
    // The handler rebuilds the tree with "Wireframes" in the data-2 slot, and the tree must come
    // through with its three items and the new text.
    FinishEdit("Wireframes", Qt::Key_Return);
    EXPECT_EQ(window.Tree().GetItemCount(), 3);
    EXPECT_EQ(window.Tree().GetItemText(window.Tree().FindItemByData(2)), "Wireframes");
}

}  // namespace
