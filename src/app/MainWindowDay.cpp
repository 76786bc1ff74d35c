// The time sheet of the displayed day and the entry commands.
#include <QColor>
#include <QFontMetrics>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "format/RegionalSettings.h"
#include "tracking/DayRows.h"
#include "tracking/EntryRules.h"
#include "tracking/EntrySaving.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "tracking/TaskOperations.h"

namespace {

// The End column of the day list: IsRunningRow tells the running row by this cell's text, and
// FitDayColumns widens it so the running row's End text always fits.
constexpr int kEndColumn = 2;
// Row data of the running row; stored entries carry their index into dayEntries_ (0 upward), so -1
// never names one and EntryOfRow yields an empty entry for it.
constexpr int64_t kRunningRowData = -1;

// Reads text of the form year-month-day; fields sscanf cannot read keep the values CalendarDate
// starts with.
CalendarDate ParseDate(const std::string& text) {
    CalendarDate date;
    std::sscanf(text.c_str(), "%d-%d-%d", &date.year, &date.month, &date.day);
    return date;
}

// Noon local time of the date, the anchor for the date controls and for StepDay, so an hour's
// daylight-saving shift never moves the instant into another day.
std::time_t NoonOf(const std::string& date) { return LocalInstant(ParseDate(date), 12 * 3600); }

}  // namespace

// Sets only the day and its controls; callers refill the list themselves.
void MainWindow::ShowDay(const std::string& date) {
    displayedDay_ = date;
    UpdateDateControls();
}

void MainWindow::UpdateDateControls() {
    const std::time_t noon = NoonOf(displayedDay_);
    std::tm local{};
    localtime_r(&noon, &local);
    SetItemText(kWeekdayLabel, WeekdayName(noon));
    SetItemDate(kDayDate, {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday});
}

void MainWindow::RefreshDayList(const TimeSheetEntry* entryToSelect) {
    LListView* list = GetListView(kDayList);
    const std::string filter = GetItemText(kDayAccountDropDown);
    // The wanted entry is compared in its stored form, as the rows from BuildDayRows carry entries
    // as read from the file.
    const TimeSheetEntry selectAsStored = entryToSelect ? EntryAsStored(*entryToSelect) : TimeSheetEntry();

    list->setUpdatesEnabled(false);
    list->DeleteAllRows();
    dayEntries_.clear();
    // -2 means no row to select, since -1 is the running row's data and indices start at 0.
    int64_t selectData = -2;
    int64_t totalSeconds = 0;
    Money totalCost = 0;
    const auto addRow = [list](const DayRow& row, int64_t data) {
        list->AddRow({row.taskFullName, row.entry.start, row.end, row.durationText, row.entry.notes, row.rateText,
                      row.costText, row.account},
                     data);
    };
    for (DayRow& row : BuildDayRows(store_, displayedDay_, filter)) {
        // The index into dayEntries_, pushed below, lets EntryOfRow find the entry after sorting
        // reorders the rows.
        const int64_t index = static_cast<int64_t>(dayEntries_.size());
        addRow(row, index);
        totalSeconds += row.entry.duration;
        // Costs saturate (CostOf); so does their sum.
        if (__builtin_add_overflow(totalCost, row.cost, &totalCost))
            totalCost = row.cost < 0 ? std::numeric_limits<Money>::min() : std::numeric_limits<Money>::max();
        // With equal entries only the first is selected.
        if (entryToSelect && row.entry == selectAsStored && selectData == -2) selectData = index;
        dayEntries_.push_back(std::move(row.entry));
    }
    // The same running row as `stint day` shows.
    if (std::optional<RunningRow> running = tracker_.CurrentDayRow(displayedDay_, filter))
        addRow(RunningDayRow(store_, displayedDay_, *running), kRunningRowData);
    // Sorting comes after every row, the running one included, is added; rows are then found by
    // their data, never by their position before sorting.
    list->Sort();
    if (const int runningRow = list->FindRowByData(kRunningRowData); runningRow >= 0)
        for (int column = 0; column < list->GetColumnCount(); ++column)
            list->topLevelItem(runningRow)->setForeground(column, QColor(0xb8, 0x4a, 0x0c));
    // The index was taken before sorting, so the row is looked up again by its data.
    if (selectData >= 0) list->SelectRow(list->FindRowByData(selectData));
    // FitDayColumns clears the flag again on an empty day, so fitting is retried on each refill
    // until a day with rows is shown.
    if (!dayColumnsFitted_) FitDayColumns();
    list->FitStretchedColumns();
    list->setUpdatesEnabled(true);
    // The running row is left out of the total; only stored entries are summed.
    ShowDayTotal(totalSeconds, totalCost);
    // Rebuilding the rows changed the selection, on which the entry commands' states depend.
    UpdateCommandStates();
}

void MainWindow::ShowDayTotal(int64_t seconds, Money cost) {
    SetItemText(kDayTotalLabel,
                "Total: " + FormatDuration(seconds) + "    Cost: " + FormatMoney(store_.regional, cost));
}

void MainWindow::RefreshDayListKeepingSelection() {
    LListView* list = GetListView(kDayList);
    const int row = list->GetFirstSelectedRow();
    // Nothing is reselected when no row or the running row is selected, as the running row has no
    // stored entry.
    if (row < 0 || IsRunningRow(row)) {
        RefreshDayList();
        return;
    }
    const TimeSheetEntry selected = EntryOfRow(row);
    RefreshDayList(&selected);
}

void MainWindow::FitDayColumns() {
    dayColumnsFitted_ = true;
    // A stored width of the first column (0 or more) means the user sized the columns; the flag
    // stays set, so this is not read again.
    if (ReadSetting(ColumnWidthKey(SettingKeys::kDayListName, 0)) >= 0) return;  // the user's own widths
    LListView* list = GetListView(kDayList);
    if (list->GetRowCount() == 0) {
        dayColumnsFitted_ = false;  // fitted on the first day with entries
        return;
    }
    // Task and Notes stretch over what the other columns leave.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        // The End column becomes at least as wide as kRunningRowEnd's text plus 12 pixels.
        list->resizeColumnToContents(column);
        // The running row may come later: its End cell fits too.
        if (column == kEndColumn)
            list->SetColumnWidth(column, std::max(list->GetColumnWidth(column),
                                                  list->fontMetrics().horizontalAdvance(kRunningRowEnd) + 12));
    }
}

bool MainWindow::IsRunningRow(int row) const {
    return GetListView(kDayList)->GetCellText(row, kEndColumn) == kRunningRowEnd;
}

TimeSheetEntry MainWindow::EntryOfRow(int row) const {
    const int64_t index = GetListView(kDayList)->GetRowData(row);
    // Data outside dayEntries_, such as the running row's -1, gives a default entry.
    return index >= 0 && index < static_cast<int64_t>(dayEntries_.size()) ? dayEntries_[index] : TimeSheetEntry();
}

// ---- moving between days

void MainWindow::PreviousDay() { StepDay(-1); }

void MainWindow::NextDay() { StepDay(1); }

void MainWindow::StepDay(int days) {
    // From noon, one step of 86400 seconds is one calendar day also across a
    // daylight-saving change.
    ShowDay(DateText(NoonOf(displayedDay_) + static_cast<std::time_t>(days) * 86400));
    // A negative count steps back, e.g. -1 gives the day before.
    RefreshDayList();
}

void MainWindow::DateChanged() {
    const Date date = GetItemDate(kDayDate);
    ShowDay(DateText(CalendarDate{date.year, date.month, date.day}));
    RefreshDayList();
}

void MainWindow::DayAccountChanged() { RefreshDayList(); }

// ---- entry commands

void MainWindow::NewEntry() {
    const std::string taskId = SelectedTaskId();
    // A new entry needs a selected task; otherwise nothing happens.
    if (taskId.empty()) return;
    TimeSheetEntry entry;
    entry.date = displayedDay_;
    entry.user = store_.user;
    entry.task = taskId;
    const SettingsSnapshot settings;
    // The duration repeats the last entry's; the start is the default start on an empty list, else
    // the last added entry's time plus this duration.
    entry.duration = ReadSetting(settings, SettingKeys::kLastEntryDuration);
    if (GetListView(kDayList)->GetRowCount() == 0) {
        entry.start = ReadSetting(settings, SettingKeys::kDefaultEntryStart);
    } else {
        // The new entry follows the last one added.
        const std::string lastTime = ReadSetting(settings, SettingKeys::kLastEntryTime);
        if (!lastTime.empty()) entry.start = EntryEndText(lastTime, entry.duration);
    }
    if (!RunEntryDialog(entry, true)) return;  // the dialog stores the entry
    RememberLastEntry(entry);
    // An entry dated today brings the list to today; an entry for another day leaves the displayed
    // day as it is.
    if (entry.date == DateText(Clock::Now())) ShowDay(entry.date);
    RefreshDayList(&entry);
}

void MainWindow::EditEntry() {
    LListView* list = GetListView(kDayList);
    const int row = list->GetFirstSelectedRow();
    // The running row has no stored entry to edit.
    if (row < 0 || IsRunningRow(row)) return;
    const TimeSheetEntry shown = EntryOfRow(row);
    TimeSheetEntry edited = shown;
    // The dialog replaces the entry in one rewrite of its day file.
    if (!RunEntryDialog(edited, false) || edited == shown) return;
    RefreshDayList(&edited);
}

void MainWindow::DeleteEntries() {
    LListView* list = GetListView(kDayList);
    const std::vector<int> rows = list->GetSelectedRows();
    const std::size_t count = rows.size();
    if (count == 0) return;
    // Only a lone running row is refused before asking; mixed with stored rows it is skipped and
    // the others deleted.
    if (count == 1 && IsRunningRow(rows[0])) {
        ErrorBox("Delete Cancelled", "The active entry may not be deleted.");
        return;
    }
    // Only answer 0, "Delete", goes on.
    if (MessageBox("Confirm Delete", "Are you sure you want to delete the TimeSheet entry(ies)?",
                   {"Delete", "Cancel"}) != 0)
        return;
    bool runningRowSelected = false;
    for (int row : rows) {
        if (IsRunningRow(row))
            runningRowSelected = true;
        else
            DeleteEntry(store_.timeSheets, EntryOfRow(row));
    }
    RefreshDayList();
    // With two rows selected, one of them running, exactly one stored entry was deleted, hence the
    // singular text.
    if (runningRowSelected)
        MessageBox("Delete Confirmed",
                   count == 2 ? "The active entry may not be deleted. The remaining entry has been deleted."
                              : "The active entry may not be deleted. The remaining entries have been deleted.");
}

void MainWindow::EntryContextMenu() {
    // The same commands and shortcuts as the TimeSheet menu, routed through OnCommand.
    PopupMenu({{kCmdNewEntry, "New Entry...", "Ctrl+E"},
               {kCmdEditEntry, "Edit Entry...", ""},
               {kCmdDeleteEntry, "Delete Entry", "Ctrl+D"}});
}
