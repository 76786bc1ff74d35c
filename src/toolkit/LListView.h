#pragma once

// LListView: rows of text cells under column headings (a ListView control).
//
//     list->AddColumn("Task", 13);
//     list->AddColumn("Duration", 10, LColumnKind::Duration, LAlign::Right);
//     list->SetSorter(this);                    // e.g. a window deriving LListViewSorterMoneyAndTime
//     list->SetSettingsName("TimeSheetList");  // column widths kept under ColumnWidthKey (SettingKeys.h)
//     list->SetNotifyCommands(5000, 4002, 4081);  // selection changed, double click, right click
//     list->DeleteAllRows();
//     list->AddRow({"Design", "1:30:00"}, taskId);
//     list->Sort();                             // by the current sort column (a heading click changes it)
//
// Row numbers are positions as shown (after sorting); each row carries one
// 64-bit value. Enter on the current row sends the double-click command and
// Delete the delete command, so a list works from the keyboard alone. Column widths are given in characters of the
// list's font and saved in pixels.
#include "toolkit/LControls.h"
#include "toolkit/LItemViewCommands.h"

#include <QPixmap>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class LWindow;

// g++ 12 takes the scoped enumerator Money for a shadow of the global Money
// type, though it is only ever named LColumnKind::Money.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class LColumnKind { Text, Number, Money, Duration, TimeOfDay };
#pragma GCC diagnostic pop
enum class LAlign { Left, Center, Right };

// The number of a cell when no parser is given: leading spaces skipped, a "-"
// negates and a "+" is skipped, then every decimal digit is appended and every
// other character ignored ("1:05:30" reads 10530, "$1,234.50" reads 123450).
int64_t CellNumber(const std::string& text);

// Orders two cells of a column. Text compares without letter case; the other
// kinds compare by CellNumber.
class LListViewSorter {
public:
    virtual ~LListViewSorter() = default;
    // Negative: a before b in ascending order; positive: after; 0: equal (rows keep their order).
    virtual int CompareCells(LColumnKind kind, const std::string& a, const std::string& b) const;
};

// Money, durations and times of day compare by value through parse functions
// that the regional formatting code plugs in; a text the parser refuses (or a
// kind without a parser) falls back to CellNumber.
class LListViewSorterMoneyAndTime : public LListViewSorter {
public:
    using ParseFunction = std::function<bool(const std::string& text, int64_t* value)>;
    void SetCellParser(LColumnKind kind, ParseFunction parse) { parsers_[kind] = std::move(parse); }
    int CompareCells(LColumnKind kind, const std::string& a, const std::string& b) const override;

private:
    int64_t ValueOf(LColumnKind kind, const std::string& text) const;
    std::map<LColumnKind, ParseFunction> parsers_;
};

class LListView : public QTreeWidget {
public:
    LListView(LWindow& owner, int id, bool multiSelect);

    int Id() const { return id_; }
    void AddColumn(const std::string& heading, int widthInCharacters, LColumnKind kind = LColumnKind::Text,
                   LAlign align = LAlign::Left);
    int GetColumnCount() const { return columnCount(); }
    void SetColumnWidth(int column, int pixels) { setColumnWidth(column, pixels); }
    // The column shares the list's free width with the other stretched columns:
    // each gets what its texts need when there is room (the last one the rest
    // too), otherwise the room in proportion to those needs. Done whenever the
    // list is resized, and by FitStretchedColumns after the rows changed.
    void StretchColumn(int column);
    void FitStretchedColumns();
    int GetColumnWidth(int column) const { return columnWidth(column); }

    int AddRow(const std::vector<std::string>& cells, int64_t rowData = 0);  // returns the row number
    void DeleteRow(int row);
    void DeleteAllRows();
    int GetRowCount() const { return topLevelItemCount(); }
    std::string GetCellText(int row, int column) const;
    // Whether the cell is too narrow for its text, which then shows whole as
    // the cell's tool tip.
    bool IsCellCut(int row, int column) const;
    void SetCellText(int row, int column, const std::string& text);
    int64_t GetRowData(int row) const;
    int FindRowByData(int64_t rowData) const;  // -1 when absent

    void SelectRow(int row, bool on = true);  // also makes it current and scrolls to it
    void ClearSelection() { clearSelection(); }
    bool IsRowSelected(int row) const;
    std::vector<int> GetSelectedRows() const;  // in shown order
    int GetSelectedCount() const;
    int GetFirstSelectedRow() const;  // -1 when none

    // Sorting: the heading the user clicks becomes the sort column (a second
    // click reverses it). In columns other than Text, empty cells come last
    // in either direction.
    void SetSorter(const LListViewSorter* sorter) { sorter_ = sorter; }
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return sortColumn_; }
    bool IsSortAscending() const { return sortAscending_; }
    void Sort();
    bool RowLessThan(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const;

    void SetAlternateRowColors(bool on) { setAlternatingRowColors(on); }
    // Picture (and text under it) shown in the middle while the list has no rows.
    void SetEmptyPicture(const QPixmap& picture, const std::string& text = "");

    // Commands sent to the owner's OnCommand; 0 sends nothing.
    void SetNotifyCommands(int selectionChanged, int doubleClick, int rightClick) {
        commands_ = {selectionChanged, doubleClick, rightClick, commands_.deleteKey};
    }
    // Command sent when Delete is pressed on selected rows (0: none).
    void SetDeleteCommand(int command) { commands_.deleteKey = command; }

    // Column widths under "ColumnWidth%d" of this settings section (saved when the window closes).
    void SetSettingsName(const std::string& name) { settingsName_ = name; }
    void SaveColumnWidths() const;
    void RestoreColumnWidths();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidgetItem* Row(int row) const { return topLevelItem(row); }
    void HeadingClicked(int column);

    LWindow& owner_;
    int id_;
    LItemViewCommands commands_;
    std::vector<LColumnKind> kinds_;
    std::vector<LAlign> aligns_;
    std::vector<int> stretched_;
    const LListViewSorter* sorter_;
    int sortColumn_ = 0;
    bool sortAscending_ = true;
    std::string settingsName_;
    QPixmap emptyPicture_;
    QString emptyText_;
};
