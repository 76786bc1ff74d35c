// The day list: cells, the running row, sorting, the account filter, day
// steps across daylight-saving changes, deleting entries, command states.

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "tracking/TaskOperations.h"
#include "toolkit/LListView.h"
#include "tracking/TimeZone.h"

namespace {

// Rates are in hundredths, so Acme's 4000 shows as $40.00. Design belongs to Acme, Audit to
// Globex, and Acme is the current account.
class DayListTest : public MainWindowTest {
protected:
    void SetUp() override {
        AddAccount("Unallocated", 100);
        AddAccount("Acme", 4000);
        AddAccount("Globex", 100);
        design = AddTask("Design", "Acme");
        audit = AddTask("Audit", "Globex");
        SetSetting("Settings", "CurrentAccount", "Acme");
    }
    void ChooseDayAccount(const std::string& text) {
        // Sets the filter text and then sends the command the drop-down's change would send.
        window->SetItemText(kDayAccountDropDown, text);
        Command(kCmdDayAccountChanged);
    }
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> cells;
        // Collects one column from every displayed row, in display order.
        for (const std::vector<std::string>& row : DayRows()) cells.push_back(row[column]);
        return cells;
    }
    std::string design, audit;
};

TEST_F(DayListTest, CellsOfEntriesAndTheRunningRow) {
    // The entry starts at 23:30 and lasts 5400 seconds, so it ends at 01:00:00 after 1:30:00; 1.5
    // hours at $40 gives $60.00.
    AddEntry("2024-03-14", design, "23:30:00", 5400, "late");
    AddEntry("2024-03-14", design, "", 5400, "no times");
    // One second at $1.00 an hour costs $0.00 after rounding.
    AddEntry("2024-03-14", audit, "08:00:00", 1);
    // Task "999" does not exist, so the row shows "Untitled Task", a $0.00 rate and no account.
    AddEntry("2024-03-14", "999", "07:00:00", 60, "gone task");
    Open();
    SelectTask(design);
    Command(kCmdStartSelected);
    // In the order of the day: by Start, the running row by its start, the duration-only row last.
    EXPECT_EQ(DayRows(), (std::vector<std::vector<std::string>>{
                             {"Untitled Task", "07:00:00", "07:01:00", "0:01:00", "gone task", "$0.00", "$0.00", ""},
                             {"Audit", "08:00:00", "08:00:01", "0:00:01", "", "$1.00", "$0.00", "Globex"},
                             {"Design", "09:00:00", "Currently Active...", "", "", "$40.00", "", "Acme"},
                             {"Design", "23:30:00", "01:00:00", "1:30:00", "late", "$40.00", "$60.00", "Acme"},
                             {"Design", "", "", "1:30:00", "no times", "$40.00", "$60.00", "Acme"},
                         }));
    // 0:01:00 + 0:00:01 + 1:30:00 + 1:30:00 makes 3:01:01, and $60 + $60 makes $120.00.
    EXPECT_EQ(window->GetItemText(kDayTotalLabel), "Total: 3:01:01    Cost: $120.00")
        << "the running row adds nothing yet";

    // A heading sorts by its column; empty cells stay last either way.
    window->GetListView(kDayList)->SetSortColumn(1, false);
    // Sorting takes effect only when the list is refreshed.
    window->RefreshDayList();
    EXPECT_EQ(Column(1), (std::vector<std::string>{"23:30:00", "09:00:00", "08:00:00", "07:00:00", ""}));
    // Column 6 is the cost, which the running row leaves empty.
    window->GetListView(kDayList)->SetSortColumn(6, false);
    window->RefreshDayList();
    EXPECT_EQ(Column(6), (std::vector<std::string>{"$60.00", "$60.00", "$0.00", "$0.00", ""}));

    // The account filter hides other accounts' entries and running row.
    ChooseDayAccount("Globex");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Audit"}));
    EXPECT_EQ(window->GetItemText(kDayTotalLabel), "Total: 0:00:01    Cost: $0.00") << "the shown account's total";
    ChooseDayAccount("Acme");
    // Acme shows its two entries and the running row. The row of the missing task has no account
    // and is hidden.
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Design", "Design", "Design"}));
}

TEST_F(DayListTest, DayStepsAreCalendarDaysAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        std::string from;
        int step;
        std::string to;
        std::string weekday;
    };
    // Each case steps one day from a day next to a daylight-saving change, including Lord Howe's
    // half-hour change. It expects the calendar day before or after, not a 24-hour step.
    const Case cases[] = {
        {"Europe/London", "2024-03-31", -1, "2024-03-30", "Saturday"},
        {"Europe/London", "2024-03-30", +1, "2024-03-31", "Sunday"},
        {"Europe/London", "2024-03-31", +1, "2024-04-01", "Monday"},
        {"Europe/London", "2024-10-27", -1, "2024-10-26", "Saturday"},
        {"Europe/London", "2024-10-27", +1, "2024-10-28", "Monday"},
        {"America/New_York", "2024-11-03", -1, "2024-11-02", "Saturday"},
        {"America/New_York", "2024-11-03", +1, "2024-11-04", "Monday"},
        {"America/New_York", "2024-03-10", -1, "2024-03-09", "Saturday"},
        {"Australia/Lord_Howe", "2024-04-07", +1, "2024-04-08", "Monday"},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.from);
        // The zone applies only for this case's scope.
        ScopedTimeZone zone(c.zone);
        window->ShowDay(c.from);
        Command(c.step < 0 ? kPreviousDayButton : kNextDayButton);
        EXPECT_EQ(window->DisplayedDay(), c.to);
        EXPECT_EQ(window->GetItemText(kWeekdayLabel), c.weekday);
        const Date shown = window->GetItemDate(kDayDate);
        char text[16];
        // The date control's value is formatted like the expected day so the three displays can be
        // compared.
        std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", shown.year, shown.month, shown.day);
        EXPECT_EQ(text, c.to);
    }
}

TEST_F(DayListTest, TheDateControlChoosesTheDay) {
    AddEntry("2024-02-29", design, "10:00:00", 600);
    Open();
    // Setting the control and sending its change notice stands for the user picking a date.
    window->SetItemDate(kDayDate, {2024, 2, 29});
    window->OnControlChanged(kDayDate);
    EXPECT_EQ(window->DisplayedDay(), "2024-02-29");
    EXPECT_EQ(window->GetItemText(kWeekdayLabel), "Thursday");
    EXPECT_EQ(Column(0), (std::vector<std::string>{"Design"}));
}

TEST_F(DayListTest, ADayChangeShowsTasksAsTheirFilesNowAre) {
    AddEntry("2024-03-13", design, "10:00:00", 600);
    AddEntry("2024-03-14", design, "10:00:00", 600);
    Open();
    // Another program renames the task and changes its account's rate.
    Record designTask;
    designTask.Open(data.store.tasks, design);
    // The rename is written to the task files only. The window learns of it, and of the account's
    // new rate, when the day change reads the files again. 600 seconds at $60 an hour gives
    // $10.00.
    SetTaskName(data.store, designTask, "Drafting");
    designTask.Commit();
    Record account;
    account.Open(data.store.accounts, "Acme");
    account.SetInt64(kFieldHourlyRate, 6000);
    account.Commit();
    Command(kPreviousDayButton);
    EXPECT_EQ(DayRows(), (std::vector<std::vector<std::string>>{
                             {"Drafting", "10:00:00", "10:10:00", "0:10:00", "", "$60.00", "$10.00", "Acme"}}));
}

TEST_F(DayListTest, DeletingEntriesSparesTheRunningRow) {
    struct Case {
        int others;  // selected rows besides the running row
        std::string confirmation;
        std::size_t left;
    };
    const Case cases[] = {
        {0, "", 3},
        {1, "The active entry may not be deleted. The remaining entry has been deleted.", 2},
        {2, "The active entry may not be deleted. The remaining entries have been deleted.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others);
        // Removing the day file gives every case the same three entries. The window is shut down
        // at the end of each case and opened again.
        std::remove(DayFilePath(data.store.timeSheets, "tester", "2024-03-14").c_str());
        AddEntry("2024-03-14", design, "06:00:00", 600, "a");
        AddEntry("2024-03-14", design, "07:00:00", 600, "b");
        AddEntry("2024-03-14", design, "08:00:00", 600, "c");
        // At 09:00 the running row starts after the three entries.
        Clock::SetForTesting(LocalTime(2024, 3, 14, 9, 0));
        Open();
        SelectTask(design);
        Command(kCmdStartSelected);
        // Rows by Task then file order: a, b, c, then the running row (sorted by Task, all "Design").
        const int runningRow = window->GetListView(kDayList)->FindRowByData(-1);
        std::vector<int> rows = {runningRow};
        // Adds the first `others` rows that are not the running row.
        for (int row = 0, added = 0; added < c.others; ++row)
            if (row != runningRow) rows.push_back(row), ++added;
        SelectRows(rows);
        // Delete is enabled only when a row other than the running row is selected.
        EXPECT_TRUE(window->IsCommandEnabled(kCmdDeleteEntry) == (c.others > 0));
        prompter.ClearRecords();
        // An answer is queued only when the question will be asked; with only the running row
        // selected, the command refuses at once.
        if (c.others > 0) prompter.AnswerMessage("Delete");
        Command(kCmdDeleteEntry);
        const std::vector<PromptRecord> messages = prompter.Messages();
        if (c.others == 0) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].title, "Delete Cancelled");
            EXPECT_EQ(messages[0].text, "The active entry may not be deleted.");
        } else {
            ASSERT_EQ(messages.size(), 2u);
            EXPECT_EQ(messages[0].text, "Are you sure you want to delete the TimeSheet entry(ies)?");
            EXPECT_EQ(messages[0].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
            EXPECT_EQ(messages[1].title, "Delete Confirmed");
            EXPECT_EQ(messages[1].text, c.confirmation);
        }
        // Each case leaves 3 − others entries, because the running period is never deleted.
        EXPECT_EQ(DayEntries("2024-03-14").size(), c.left);
        EXPECT_TRUE(window->IsItemEnabled(kStopButton)) << "the period still runs";
        window->ShutDown();
    }
}

TEST_F(DayListTest, CommandStatesFollowTheSelections) {
    AddEntry("2024-03-14", design, "06:00:00", 600);
    AddEntry("2024-03-14", design, "07:00:00", 600);
    // Finished is marked complete, which the third case relies on.
    Mark(AddTask("Finished", "Acme"), kFieldComplete);
    Open();
    struct Case {
        std::string task;       // name of the selected task, empty: none
        std::vector<int> rows;  // selected rows (-1: the running row)
        std::vector<int> enabled, disabled;
    };
    const Case cases[] = {
        {"",
         {},
         {kCmdNewBaseTask},
         {kCmdNewSubTask, kCmdEditTask, kCmdNewEntry, kCmdStartSelected, kCmdEditEntry, kCmdDeleteEntry, kCmdStopTask}},
        {"Design",
         {0},
         {kCmdNewSubTask, kCmdEditTask, kCmdNewEntry, kCmdStartSelected, kCmdEditEntry, kCmdDeleteEntry},
         {kCmdStopTask}},
        {"Finished", {0, 1}, {kCmdMarkComplete, kCmdDeleteEntry}, {kCmdStartSelected, kCmdEditEntry}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        // Selecting nullptr clears the tree selection, which leaves only a new base task possible.
        if (c.task.empty())
            window->GetTreeView(kTaskTree)->SelectItem(nullptr);
        else
            SelectTask(task[c.task]);
        // In the third case a completed task cannot be started, and two selected rows cannot be
        // edited but can be deleted.
        SelectRows(c.rows);
        for (int command : c.enabled) EXPECT_TRUE(window->IsCommandEnabled(command)) << command;
        for (int command : c.disabled) EXPECT_FALSE(window->IsCommandEnabled(command)) << command;
    }
    // Mark Complete shows a check for Finished, the task selected last.
    EXPECT_TRUE(window->IsCommandChecked(kCmdMarkComplete));

    // While Design runs: it cannot be started again, Stop is on, the running row alone cannot be edited or deleted.
    SelectTask(task["Design"]);
    Command(kCmdStartSelected);
    EXPECT_FALSE(window->IsCommandEnabled(kCmdStartSelected));
    EXPECT_TRUE(window->IsCommandEnabled(kCmdStopTask));
    SelectRows({window->GetListView(kDayList)->FindRowByData(-1)});
    EXPECT_FALSE(window->IsCommandEnabled(kCmdEditEntry));
    EXPECT_FALSE(window->IsCommandEnabled(kCmdDeleteEntry));
    // Reports, exports, preferences and the data folder's commands are always at hand.
    for (int command : {kCmdReportView, kCmdReportCsv, kCmdCreateInvoice, kCmdBackup, kCmdRestore, kCmdPrintTimeSheet,
                        kCmdPreferences})
        EXPECT_TRUE(window->IsCommandEnabled(command)) << command;
}

}  // namespace
