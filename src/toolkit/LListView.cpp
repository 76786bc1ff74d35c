/*
 * Presents a flat QTreeWidget as a sortable list of text rows. Each row is an LListRow whose
 * ordering calls RowLessThan, and that function combines the sort column, the column kinds
 * recorded by AddColumn and the active sorter (the shared default or one given by SetSorter).
 * Columns are sized in characters, stretched columns are refitted on every resize, and the widths
 * can be saved to the settings and restored. Painting adds an empty-list picture, tooltips appear
 * only for cut-off cells, and keys and signals become owner commands.
 */
#include "toolkit/LListView.h"

#include "store/SettingKeys.h"
#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <strings.h>

namespace {

// Rows compare through their list's sorter.
class LListRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // QTreeWidget's sorting calls this. The cast holds only while the row belongs to an LListView.
    bool operator<(const QTreeWidgetItem& other) const override {
        auto* list = static_cast<const LListView*>(treeWidget());
        return list->RowLessThan(*this, other);
    }
};

// One function-local instance serves every list that has no sorter of its own.
const LListViewSorter& DefaultSorter() {
    static const LListViewSorter sorter;
    return sorter;
}

Qt::Alignment ToQtAlignment(LAlign align) {
    switch (align) {
        case LAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case LAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case LAlign::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// For example, "  -$3.20" skips the spaces, takes the "-" as negating, and keeps the digits 3, 2
// and 0 to give -320. Empty or all-space text gives 0.
int64_t CellNumber(const std::string& text) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (text[i] == '-') negative = true;
    if (text[i] == '-' || text[i] == '+') ++i;
    uint64_t value = 0;  // unsigned: an absurdly long digit run wraps instead of overflowing
    for (; i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') value = value * 10 + uint64_t(text[i] - '0');
    const int64_t signedValue = int64_t(value);
    return negative ? -signedValue : signedValue;
}

// strcasecmp ignores only ASCII letter case. In every other kind, "1:30:00" reads 13000 and
// "45:00" reads 4500, so the longer duration sorts after the shorter one.
int LListViewSorter::CompareCells(LColumnKind kind, const std::string& a, const std::string& b) const {
    if (kind == LColumnKind::Text) return strcasecmp(a.c_str(), b.c_str());
    const int64_t x = CellNumber(a), y = CellNumber(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// A parser's value is used only when that parser exists and returns true. Otherwise the text is
// read digit by digit.
int64_t LListViewSorterMoneyAndTime::ValueOf(LColumnKind kind, const std::string& text) const {
    auto parser = parsers_.find(kind);
    int64_t value = 0;
    if (parser != parsers_.end() && parser->second && parser->second(text, &value)) return value;
    return CellNumber(text);
}

int LListViewSorterMoneyAndTime::CompareCells(LColumnKind kind, const std::string& a, const std::string& b) const {
    // Text and Number columns never use a parser, even when one is set for them.
    if (kind == LColumnKind::Text || kind == LColumnKind::Number) return LListViewSorter::CompareCells(kind, a, b);
    const int64_t x = ValueOf(kind, a), y = ValueOf(kind, b);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Sorting is not switched on, so rows stay in the order they were added until Sort is called. The
// indicator on column 0 ascending matches the default sortColumn_ and sortAscending_. The commands
// are passed by address, so later SetNotifyCommands or SetDeleteCommand calls take effect without
// reconnecting.
LListView::LListView(LWindow& owner, int id, bool multiSelect) : owner_(owner), id_(id), sorter_(&DefaultSorter()) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setHeaderLabels({});
    setColumnCount(0);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(0, Qt::AscendingOrder);
    header()->setStretchLastSection(false);
    QObject::connect(header(), &QHeaderView::sectionClicked, [this](int column) { HeadingClicked(column); });
    ConnectItemViewCommands(*this, owner_, &commands_);
}

// With a header margin of 4 and an average character width of 7, a width of 10 characters gives 10
// * 7 + 2 * 4 + 8 = 86 pixels.
void LListView::AddColumn(const std::string& heading, int widthInCharacters, LColumnKind kind, LAlign align) {
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* head = headerItem();
    head->setText(column, ToQt(heading));
    head->setTextAlignment(column, ToQtAlignment(align));
    kinds_.push_back(kind);
    aligns_.push_back(align);
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 8;
    setColumnWidth(column, widthInCharacters * fontMetrics().averageCharWidth() + padding);
}

// Extra cells are dropped and missing ones stay empty. Each column needs an entry in aligns_,
// which AddColumn keeps. The returned number is the row's position on arrival, since sorting is
// off and the row is appended at the end.
int LListView::AddRow(const std::vector<std::string>& cells, int64_t rowData) {
    auto* row = new LListRow();
    for (int column = 0; column < columnCount(); ++column) {
        if (size_t(column) < cells.size()) row->setText(column, ToQt(cells[column]));
        row->setTextAlignment(column, ToQtAlignment(aligns_[column]));
    }
    row->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(rowData));
    addTopLevelItem(row);
    // The repaint makes the empty-list picture disappear once a row exists.
    viewport()->update();
    return topLevelItemCount() - 1;
}

// An out-of-range row takes nothing, and deleting the resulting null pointer does nothing. The
// rows below move up by one.
void LListView::DeleteRow(int row) { delete takeTopLevelItem(row); }

void LListView::DeleteAllRows() {
    clear();
    // The repaint brings the empty-list picture back.
    viewport()->update();
}

// An out-of-range row reads as empty text.
std::string LListView::GetCellText(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    return item ? FromQt(item->text(column)) : std::string();
}

void LListView::SetCellText(int row, int column, const std::string& text) {
    if (QTreeWidgetItem* item = Row(row)) item->setText(column, ToQt(text));
}

int64_t LListView::GetRowData(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

// This is a linear scan. With duplicate values it returns the first row as shown.
int LListView::FindRowByData(int64_t rowData) const {
    for (int row = 0; row < GetRowCount(); ++row)
        if (GetRowData(row) == rowData) return row;
    return -1;
}

void LListView::SelectRow(int row, bool on) {
    QTreeWidgetItem* item = Row(row);
    if (!item) return;
    if (on) {
        // In single selection the row replaces the selection; in extended selection it is added to
        // it.
        setCurrentItem(
            item, 0,
            selectionMode() == SingleSelection ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
        scrollToItem(item);
    } else {
        // Deselecting leaves the current item where it is.
        item->setSelected(false);
    }
}

bool LListView::IsRowSelected(int row) const {
    QTreeWidgetItem* item = Row(row);
    return item && item->isSelected();
}

std::vector<int> LListView::GetSelectedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < GetRowCount(); ++row)
        if (Row(row)->isSelected()) rows.push_back(row);
    return rows;
}

// This builds the whole row vector just to count it.
int LListView::GetSelectedCount() const { return int(GetSelectedRows().size()); }

int LListView::GetFirstSelectedRow() const {
    for (int row = 0; row < GetRowCount(); ++row)
        if (Row(row)->isSelected()) return row;
    return -1;
}

// Only the state and the header arrow change here; rows move only when Sort runs.
void LListView::SetSortColumn(int column, bool ascending) {
    sortColumn_ = column;
    sortAscending_ = ascending;
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// A sort column outside the columns, such as -1, leaves the order unchanged.
void LListView::Sort() {
    if (sortColumn_ >= 0 && sortColumn_ < columnCount())
        sortItems(sortColumn_, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void LListView::HeadingClicked(int column) {
    // Clicking column 2 while column 0 is sorted gives column 2 ascending, and a second click on
    // column 2 makes it descending.
    SetSortColumn(column, column == sortColumn_ ? !sortAscending_ : true);
    Sort();
}

// A column beyond the recorded kinds is compared as Text.
bool LListView::RowLessThan(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const {
    const int column = sortColumn_;
    const LColumnKind kind = size_t(column) < kinds_.size() ? kinds_[column] : LColumnKind::Text;
    const std::string x = FromQt(a.text(column)), y = FromQt(b.text(column));
    // A missing time or amount goes last whichever way the column is sorted
    // (a descending sort puts the greater row first).
    if (kind != LColumnKind::Text && x.empty() != y.empty()) return sortAscending_ ? y.empty() : x.empty();
    return sorter_->CompareCells(kind, x, y) < 0;
}

void LListView::StretchColumn(int column) {
    stretched_.push_back(column);
    FitStretchedColumns();
}

// Suppose the viewport is 500 pixels wide and the fixed columns take 200, leaving 300. If two
// stretched columns need 100 and 80, the first gets 100 and the last gets 300 - 100 = 200. If the
// room is only 90, each gets max(60, its share): 60 and 60. The 60-pixel floor can then make the
// total wider than the room.
void LListView::FitStretchedColumns() {
    if (stretched_.empty()) return;
    constexpr int kLeast = 60;
    int fixed = 0;
    for (int column = 0; column < columnCount(); ++column)
        if (std::find(stretched_.begin(), stretched_.end(), column) == stretched_.end()) fixed += columnWidth(column);
    // The room is 0 when the fixed columns are already wider than the viewport.
    const int room = std::max(0, viewport()->width() - fixed);
    std::vector<int> needs;
    int needed = 0;
    for (int column : stretched_) {
        const int need = std::max({kLeast, sizeHintForColumn(column), header()->sectionSizeHint(column)});
        needs.push_back(need);
        needed += need;
    }
    int given = 0;
    for (std::size_t i = 0; i < stretched_.size(); ++i) {
        const bool last = i + 1 == stretched_.size();
        // The product is computed in 64 bits so that room times need cannot overflow an int.
        int width = needed <= room ? needs[i] : std::max(kLeast, int(int64_t(room) * needs[i] / needed));
        if (last && needed <= room) width = room - given;  // no empty band at the right
        setColumnWidth(stretched_[i], width);
        given += width;
    }
}

void LListView::resizeEvent(QResizeEvent* event) {
    // The base class runs first, so the viewport already has its new width when the columns are
    // fitted.
    QTreeWidget::resizeEvent(event);
    FitStretchedColumns();
}

bool LListView::IsCellCut(int row, int column) const {
    QTreeWidgetItem* item = Row(row);
    if (!item) return false;
    // The text's room: the cell less the margins the style draws inside it.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int room = visualRect(indexFromItem(item, column)).width() - margins;
    return fontMetrics().horizontalAdvance(item->text(column)) > room;
}

// Only ToolTip events are handled here. Returning true keeps the base class from showing its own
// tooltip. The tooltip is tied to the cell's rectangle, so it hides when the mouse leaves the
// cell.
bool LListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QTreeWidgetItem* item = itemAt(help->pos());
    // The item is turned back into a row number because IsCellCut works with row numbers.
    if (item && IsCellCut(indexOfTopLevelItem(item), index.column()))
        QToolTip::showText(help->globalPos(), item->text(index.column()), viewport(), visualRect(index));
    else
        QToolTip::hideText();
    return true;
}

void LListView::SetEmptyPicture(const QPixmap& picture, const std::string& text) {
    emptyPicture_ = picture;
    emptyText_ = ToQt(text);
    viewport()->update();
}

// The base class paints first, and the overlay is drawn only while the list has no rows and there
// is a picture or text to show. The picture and text are centered as one block. With a 64-pixel
// picture and a 16-pixel font, the text takes 24 pixels, the block is 88, and its top sits 44
// pixels above the center.
void LListView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    if (topLevelItemCount() > 0 || (emptyPicture_.isNull() && emptyText_.isEmpty())) return;
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    // The device-independent size makes a high-density picture take its logical size on screen.
    const QSize pictureSize = emptyPicture_.deviceIndependentSize().toSize();
    const int textHeight = emptyText_.isEmpty() ? 0 : fontMetrics().height() + 8;
    const int top = area.center().y() - (pictureSize.height() + textHeight) / 2;
    if (!emptyPicture_.isNull()) painter.drawPixmap(area.center().x() - pictureSize.width() / 2, top, emptyPicture_);
    if (!emptyText_.isEmpty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(area.left(), top + pictureSize.height() + 8, area.width(), textHeight),
                         Qt::AlignHCenter | Qt::AlignTop, emptyText_);
    }
}

void LListView::keyPressEvent(QKeyEvent* event) {
    // Keys that are not taken keep QTreeWidget's own handling, such as arrow-key navigation.
    if (!SendItemViewKey(*this, owner_, commands_, *event)) QTreeWidget::keyPressEvent(event);
}

void LListView::SaveColumnWidths() const {
    // Without a settings name, nothing is saved.
    if (settingsName_.empty()) return;
    SettingsChange change;
    // One width per column is collected and written in a single Write.
    for (int column = 0; column < columnCount(); ++column)
        change.Set(ColumnWidthKey(settingsName_, column), columnWidth(column));
    change.Write();
}

// This reads only as many widths as there are columns, so it must run after AddColumn. A width
// that is not above 0 leaves the column as AddColumn sized it.
void LListView::RestoreColumnWidths() {
    if (settingsName_.empty()) return;
    const SettingsSnapshot settings;
    for (int column = 0; column < columnCount(); ++column) {
        const int width = ReadSetting(settings, ColumnWidthKey(settingsName_, column));
        if (width > 0) setColumnWidth(column, width);
    }
}
