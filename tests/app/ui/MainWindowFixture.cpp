/*
 * Pins the clock to 09:00 on 2024-03-14 for each test and, on teardown, shuts the window down and
 * restores the system clock. Open builds a MainWindow over the test store and either the fake
 * desktop or a given input, shows it, and pumps the event loop so its deferred work runs. The data
 * helpers write through TestDataStore and keep each task's ID under its name in `task`, where
 * SelectTask and the sample entries look it up. The view helpers read and drive the window's task
 * tree and day list. Because they dereference `window`, they need Open first, and data added
 * before Open is what the window shows at opening.
 */
#include "MainWindowFixture.h"

#include <QCoreApplication>
#include <QThread>

#include "app/MainCommands.h"
#include "tracking/EntryRules.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "tracking/TaskOperations.h"
#include "store/TimeSheetFile.h"
#include "toolkit/LListView.h"
#include "toolkit/LTreeView.h"

// Turns the time of day into seconds, for example 9:00:00 gives 9 * 3600 = 32400, and passes it
// with the date to LocalInstant.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    return LocalInstant({year, month, day}, hour * 3600 + minute * 60 + second);
}

// With the clock fixed here, a task started without advancing it begins at 09:00:00, as the tests'
// expected entries assume.
MainWindowTest::MainWindowTest() { Clock::SetForTesting(LocalTime(2024, 3, 14, 9, 0)); }

// ShutDown runs before the window is destroyed, so its own shut-down steps happen. The system
// clock is restored afterwards.
MainWindowTest::~MainWindowTest() {
    if (window) window->ShutDown();
    window.reset();
    Clock::UseSystemClock();
}

void MainWindowTest::Open(bool firstRun, DesktopInput* desktopInput) {
    window = std::make_unique<MainWindow>(data.store, firstRun, desktopInput ? *desktopInput : desktop);
    window->ShowAtStartup();
    Pump();
}

// Runs five rounds of event processing with 1 ms sleeps between them, then one last round. Events
// posted or 0 ms timers started during one round are handled in the next. The loop is bounded, so
// longer timers are not waited for.
void MainWindowTest::Pump() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The ID is stored under the task's name. A second task with the same name replaces the earlier
// mapping.
std::string MainWindowTest::AddTask(const std::string& name, const std::string& account, const std::string& parent) {
    const std::string id = data.AddTask(name, account, parent);
    task[name] = id;
    return id;
}

// If the record does not open, ASSERT_TRUE fails the test and leaves only this function. Otherwise
// the mark field is set to "1" and committed.
void MainWindowTest::Mark(const std::string& taskId, const char* mark) {
    Record record;
    ASSERT_TRUE(record.Open(data.store.tasks, taskId));
    record.SetText(mark, "1");
    record.Commit();
}

// The entry is written under the store's user. A failed append is reported, but the entry is still
// returned.
TimeSheetEntry MainWindowTest::AddEntry(const std::string& date, const std::string& taskId, const std::string& start,
                                        int duration, const std::string& notes) {
    TimeSheetEntry entry{date, data.store.user, taskId, start, duration, notes};
    EXPECT_TRUE(AppendEntry(data.store.timeSheets, entry));
    return entry;
}

std::vector<TimeSheetEntry> MainWindowTest::DayEntries(const std::string& date) const {
    return ReadDayEntries(data.store.timeSheets, data.store.user, date);
}

std::string MainWindowTest::AddAcmeWithDesign() {
    AddAccount("Unallocated", 4000);
    AddAccount("Acme", 6000);
    SetSetting("Settings", "CurrentAccount", "Acme");
    return AddTask("Design", "Acme");
}

// The last timed entry ends at 15:55 (15:35 plus 1200 s). The clock is then set to 17:12:45, after
// every entry of the day. The two entries with an empty start are time-only.
void MainWindowTest::AddSampleData() {
    AddAccount("Unallocated", 4000);
    AddAccount("Acme Corp", 8500);
    AddAccount("Globex", 12000);
    AddAccount("Initech", 6500);
    const std::string web = AddTask("Website Redesign", "Acme Corp");
    AddTask("Wireframes", "Acme Corp", web);
    AddTask("Visual Design", "Acme Corp", web);
    const std::string build = AddTask("Front-end Build", "Acme Corp", web);
    AddTask("Checkout Flow", "Acme Corp", build);
    AddTask("Product Pages", "Acme Corp", build);
    AddTask("Support Retainer", "Acme Corp");
    const std::string launch = AddTask("Spring Campaign", "Acme Corp");
    AddTask("Landing Page", "Acme Corp", launch);
    Mark(AddTask("Newsletter", "Acme Corp", launch), kFieldComplete);
    Mark(AddTask("Logo Refresh", "Acme Corp"), kFieldClosed);
    const std::string app = AddTask("Mobile App", "Globex");
    AddTask("iOS Client", "Globex", app);
    AddTask("Android Client", "Globex", app);
    Mark(AddTask("Quarterly Audit", "Globex"), kFieldComplete);
    AddTask("Data Migration", "Initech");
    AddTask("Admin", "Unallocated");

    const std::string day = "2024-03-14";
    AddEntry(day, task["Support Retainer"], "08:15:00", 1800, "Morning ticket triage");
    AddEntry(day, task["Wireframes"], "08:45:00", 4500, "Checkout wireframes, second pass");
    AddEntry(day, task["Admin"], "10:00:00", 900, "Invoices and mail");
    AddEntry(day, task["iOS Client"], "10:15:00", 5400, "Push notification settings screen");
    AddEntry(day, task["Checkout Flow"], "11:45:00", 2700, "Address form validation");
    AddEntry(day, task["Data Migration"], "13:00:00", 3600, "Mapping legacy customer fields");
    AddEntry(day, task["Visual Design"], "14:00:00", 2400, "Colour palette review with client");
    AddEntry(day, task["Android Client"], "14:40:00", 1500, "Crash report triage");
    AddEntry(day, task["Product Pages"], "15:05:00", 1800, "Image gallery");
    AddEntry(day, task["Landing Page"], "15:35:00", 1200, "Copy changes");
    AddEntry(day, task["Support Retainer"], "", 1200, "Phone support (time only)");
    AddEntry(day, task["Admin"], "", 600, "Expense receipts");

    SetSetting("Settings", "CurrentAccount", "Acme Corp");
    Clock::SetForTesting(LocalTime(2024, 3, 14, 17, 12, 45));
}

// Needs AddSampleData and Open first. The start is taken at 16:05, and the clock then moves to
// 17:12:45. The tick lets the running display show 1:07:45 elapsed.
void MainWindowTest::StartSampleTask() {
    Clock::SetForTesting(LocalTime(2024, 3, 14, 16, 5));
    SelectTask(task["Checkout Flow"]);
    Command(kCmdStartSelected);
    Clock::SetForTesting(LocalTime(2024, 3, 14, 17, 12, 45));
    Tick();
}

// Selects each tree item in turn until the window reports the wanted ID. If none matches, the test
// records a failure and the selection is cleared, so no wrong task stays selected.
void MainWindowTest::SelectTask(const std::string& taskId) {
    LTreeView* tree = window->GetTreeView(kTaskTree);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        tree->SelectItem(*it);
        if (window->SelectedTaskId() == taskId) return;
    }
    ADD_FAILURE() << "task " << taskId << " is not in the tree";
    tree->SelectItem(nullptr);
}

// The depth is the count of parents, so a child of a top-level task reads "  Wireframes [normal]".
// An icon index outside 0 to 3 prints "?".
std::vector<std::string> MainWindowTest::TreeLines() const {
    static const char* const kIcons[] = {"normal", "complete", "closed", "active"};
    LTreeView* tree = window->GetTreeView(kTaskTree);
    std::vector<std::string> lines;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        for (LTreeItem up = (*it)->parent(); up; up = up->parent()) ++depth;
        const int icon = tree->GetItemIcon(*it);
        lines.push_back(std::string(2 * depth, ' ') + tree->GetItemText(*it) + " [" +
                        (icon >= 0 && icon < 4 ? kIcons[icon] : "?") + "]");
    }
    return lines;
}

std::vector<std::vector<std::string>> MainWindowTest::DayRows() const {
    LListView* list = window->GetListView(kDayList);
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < list->GetRowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < list->GetColumnCount(); ++column) cells.push_back(list->GetCellText(row, column));
        rows.push_back(cells);
    }
    return rows;
}

// The selection is cleared first, so only the listed rows end up selected.
void MainWindowTest::SelectRows(const std::vector<int>& rows) {
    LListView* list = window->GetListView(kDayList);
    list->ClearSelection();
    for (int row : rows) list->SelectRow(row, true);
}

int MainWindowTest::RowOfTask(const std::string& fullName) const {
    LListView* list = window->GetListView(kDayList);
    for (int row = 0; row < list->GetRowCount(); ++row)
        if (list->GetCellText(row, 0) == fullName) return row;
    return -1;
}
