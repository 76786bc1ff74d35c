/*
 * Tests LListView in a frame window: a four-column day list whose column kinds (text, time of day,
 * duration, money) decide how cells sort, the CellNumber reader behind that, replaceable per-kind
 * cell parsers, selection with its command notices, Enter and Delete commands, stretched columns
 * with cut-cell checks, and column widths kept under a settings name. The fixture adds four rows
 * with row data 1 to 4 in order of adding, so tests can check that data follows its row through a
 * sort. TempHome is declared before the window, so it is built before it and destroyed after it.
 */
#include "store/SettingsStore.h"
#include "support/TempHome.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LListView.h"
#include "toolkit/LMainWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <gtest/gtest.h>

namespace {

constexpr int kList = 211;
// The enum values are column indexes and must match the order of the AddColumn calls.
enum Column { kTask, kStart, kDuration, kRate };

class DayListWindow : public LMainWindow {
public:
    DayListWindow() : LMainWindow("Day", "DayWindow") {
        AddControls({{kList, LControlKind::ListView, "", 0, 0, 1, 1, 0, kControlMultiSelect}});
        List().AddColumn("Task", 13);
        List().AddColumn("Start", 10, LColumnKind::TimeOfDay, LAlign::Right);
        List().AddColumn("Duration", 10, LColumnKind::Duration, LAlign::Right);
        List().AddColumn("Rate", 10, LColumnKind::Money, LAlign::Right);
        List().SetSettingsName("TimeSheetList");
        // The tests show 5000 sent for each selection change and 4002 for Enter on a selection.
        List().SetNotifyCommands(5000, 4002, 4081);
    }
    LListView& List() const { return *GetListView(kList); }
    void OnCommand(int id) override { commands.push_back(id); }
    std::vector<int> commands;
};

// Reads column 0 top to bottom in display order, so it shows the result of a sort.
std::vector<std::string> TaskColumn(const LListView& list) {
    std::vector<std::string> tasks;
    for (int row = 0; row < list.GetRowCount(); ++row) tasks.push_back(list.GetCellText(row, kTask));
    return tasks;
}

// CellNumber reads all the digits as one number and ignores separators: "1:05:30" gives 10530 and
// "$1,234.50" gives 123450. A sign applies even when a space follows it, and text with no digits
// gives 0.
TEST(CellNumber, ReadsTheDigitsWithTheirSign) {
    const std::pair<const char*, int64_t> cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"  -12", -12},
        {"+3", 3},
        {"1:05:30", 10530},
        {"$1,234.50", 123450},
        {"- 5", -5},
        {"08:00:00", 80000},
    };
    for (const auto& [text, number] : cases) EXPECT_EQ(CellNumber(text), number) << '"' << text << '"';
}

class ListViewTest : public ::testing::Test {
protected:
    // Row data is the row count plus one before each add, giving design 1, Email 2, audit 3 and
    // Calls 4.
    void SetUp() override {
        for (auto row : std::vector<std::vector<std::string>>{{"design", "09:30:00", "1:00:00", "$40.00"},
                                                              {"Email", "", "0:20:00", "$5.00"},
                                                              {"audit", "14:00:00", "10:00:00", "$120.00"},
                                                              {"Calls", "08:15:00", "0:20:00", "$0.00"}})
            window.List().AddRow(row, int64_t(window.List().GetRowCount() + 1));
    }
    TempHome home;
    DayListWindow window;
};

TEST_F(ListViewTest, ColumnsSortByTheirKind) {
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {kTask, true, {"audit", "Calls", "design", "Email"}},  // letter case ignored
        {kTask, false, {"Email", "design", "Calls", "audit"}},
        {kStart, true, {"Calls", "design", "audit", "Email"}},     // no start time sorts last
        {kDuration, true, {"Calls", "Email", "design", "audit"}},  // ties keep their order
        {kDuration, false, {"audit", "design", "Calls", "Email"}},
        {kRate, false, {"audit", "design", "Email", "Calls"}},
        {kStart, false, {"audit", "design", "Calls", "Email"}},  // no start time last either way
    };
    // The cases sort the same list in turn, so a tie keeps the order the previous case left. Calls
    // and Email both last 0:20:00, and Calls comes first because the start sort before put it
    // first. A blank start time goes last in both directions.
    for (const Case& c : cases) {
        window.List().SetSortColumn(c.column, c.ascending);
        window.List().Sort();
        EXPECT_EQ(TaskColumn(window.List()), c.order) << "column " << c.column << (c.ascending ? " up" : " down");
    }
}

TEST_F(ListViewTest, HeadingClicksChooseAndReverseTheSortAndRowDataFollows) {
    LListView& list = window.List();
    // The first click on Rate sorts ascending ($0, $5, $40, $120) and the second reverses it. Then
    // audit (data 3) is on top and Calls (data 4) is at index 3.
    emit list.header()->sectionClicked(kRate);
    EXPECT_EQ(TaskColumn(list), (std::vector<std::string>{"Calls", "Email", "design", "audit"}));
    emit list.header()->sectionClicked(kRate);
    EXPECT_FALSE(list.IsSortAscending());
    EXPECT_EQ(list.GetCellText(0, kTask), "audit");
    EXPECT_EQ(list.GetRowData(0), 3);
    EXPECT_EQ(list.FindRowByData(4), 3);
}

TEST_F(ListViewTest, ParsersOrderWhatTheDigitsAlonePutWrong) {
    DayListWindow other;
    other.List().AddRow({"a", "", "", "$5"});
    other.List().AddRow({"b", "", "", "$4.50"});
    other.List().SetSortColumn(kRate, true);
    other.List().Sort();
    // Digits alone read "$5" as 5 and "$4.50" as 450. With the parser below they become 500 and
    // 450 cents, so b comes first.
    EXPECT_EQ(TaskColumn(other.List()), (std::vector<std::string>{"a", "b"})) << "digits alone: 5 < 450";

    LListViewSorterMoneyAndTime sorter;
    sorter.SetCellParser(LColumnKind::Money, [](const std::string& text, int64_t* cents) {
        double amount = 0;
        if (std::sscanf(text.c_str(), "$%lf", &amount) != 1) return false;
        *cents = int64_t(amount * 100 + 0.5);
        return true;
    });
    other.List().SetSorter(&sorter);
    other.List().Sort();
    EXPECT_EQ(TaskColumn(other.List()), (std::vector<std::string>{"b", "a"}));
}

// The list is multi-select, so SelectRow adds to the selection; passing false deselects. An empty
// list reports -1 as its first selected row.
TEST_F(ListViewTest, SelectionAndNotifications) {
    LListView& list = window.List();
    list.SelectRow(1);
    list.SelectRow(3);
    EXPECT_EQ(list.GetSelectedRows(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetFirstSelectedRow(), 1);
    EXPECT_EQ(window.commands, (std::vector<int>{5000, 5000})) << "each selection change is a command";
    list.SelectRow(1, false);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    list.DeleteAllRows();
    EXPECT_EQ(list.GetFirstSelectedRow(), -1);
}

TEST_F(ListViewTest, EnterAndDeleteOnASelectionSendTheirCommands) {
    ScriptedPrompter prompter;
    LListView& list = window.List();
    list.SetDeleteCommand(4004);
    window.Show();
    window.SetFocusItem(kList);
    WindowDriver driver(window);
    struct Case {
        int key;
        bool selected;
        std::vector<int> sent;
    };
    const Case cases[] = {
        {Qt::Key_Return, true, {4002}}, {Qt::Key_Enter, true, {4002}}, {Qt::Key_Delete, true, {4004}},
        {Qt::Key_Delete, false, {}},    {Qt::Key_Return, false, {}},
    };
    for (const Case& c : cases) {
        list.ClearSelection();
        if (c.selected) list.SelectRow(1);
        window.commands.clear();
        driver.PressKey(c.key);
        // ClearSelection and SelectRow send their own 5000 notices, which are removed so only the
        // key's command is compared.
        std::erase(window.commands, 5000);  // selection changes
        EXPECT_EQ(window.commands, c.sent) << "key " << c.key << (c.selected ? " on a selection" : " on none");
    }
}

TEST_F(ListViewTest, StretchedColumnsTakeTheFreeWidthAndCutCellsShowTheirText) {
    ScriptedPrompter prompter;
    LListView& list = window.List();
    list.StretchColumn(kTask);
    // This becomes row 4, after the fixture's four rows.
    list.AddRow({"Website Redesign>Frontend>Checkout flow and payment pages", "10:00:00", "0:10:00", "$1.00"});
    window.Show();
    window.Widget()->resize(900, 300);
    QApplication::processEvents();
    int others = 0;
    for (int column : {kStart, kDuration, kRate}) others += list.GetColumnWidth(column);
    // Checks that the stretched task column plus the others fill the viewport to within 2 pixels.
    EXPECT_GE(list.GetColumnWidth(kTask) + others, list.viewport()->width() - 2) << "no empty band at the right";
    EXPECT_FALSE(list.IsCellCut(4, kTask));

    window.Widget()->resize(360, 300);
    QApplication::processEvents();
    EXPECT_TRUE(list.IsCellCut(4, kTask)) << "a narrow window cuts the long name";
    EXPECT_FALSE(list.IsCellCut(0, kTask));
}

// Closing writes each width under "TimeSheetList" as ColumnWidth plus the column index. A new
// window with the same settings name applies them when shown, and defaultStart is read before Show
// to prove untouched columns keep their default.
TEST_F(ListViewTest, ColumnWidthsAreKeptInTheSettings) {
    ScriptedPrompter prompter;
    window.Show();
    window.List().SetColumnWidth(kTask, 222);
    window.List().SetColumnWidth(kRate, 77);
    window.Close();
    EXPECT_EQ(GetIntSetting("TimeSheetList", "ColumnWidth0", 0), 222);
    EXPECT_EQ(GetIntSetting("TimeSheetList", "ColumnWidth3", 0), 77);

    DayListWindow again;
    const int defaultStart = again.List().GetColumnWidth(kStart);
    again.Show();
    EXPECT_EQ(again.List().GetColumnWidth(kTask), 222);
    EXPECT_EQ(again.List().GetColumnWidth(kRate), 77);
    EXPECT_EQ(again.List().GetColumnWidth(kStart), defaultStart);
}

}  // namespace
