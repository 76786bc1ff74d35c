/*
 * Shows a one-column tree whose items hold a text, an icon index and a 64-bit value in item data
 * roles. Keys and clicks go to the owning window through the item-view command helpers. Label
 * editing runs through an optional handler: edit() asks it before a field opens, commitData holds
 * the typed text instead of writing it, and closeEditor offers that text to the handler only once
 * the editor has closed, finding the item again through a persistent index in case the tree
 * changed meanwhile.
 */
#include "toolkit/LTreeView.h"

#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {
// The icon index is kept under its own role, beside the 64-bit value at Qt::UserRole, so
// GetItemIcon can return the index rather than the QIcon.
constexpr int kIconRole = Qt::UserRole + 1;
}

LTreeView::LTreeView(LWindow& owner, int id) : owner_(owner), id_(id) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing opens only by F2 or a click on the already selected item; edit() below decides
    // whether each one is allowed.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ConnectItemViewCommands(*this, owner_, &commands_);
}

void LTreeView::keyPressEvent(QKeyEvent* event) {
    // When the helper does not take the key, the tree widget handles it as usual.
    if (!SendItemViewKey(*this, owner_, commands_, *event)) QTreeWidget::keyPressEvent(event);
}

void LTreeView::SetEmptyText(const std::string& text) {
    emptyText_ = ToQt(text);
    viewport()->update();
}

void LTreeView::paintEvent(QPaintEvent* event) {
    QTreeWidget::paintEvent(event);
    // The hint is painted after the normal painting and only while there are no items and some
    // text is set.
    if (topLevelItemCount() > 0 || emptyText_.isEmpty()) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(viewport()->rect().adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
}

LTreeItem LTreeView::InsertItem(LTreeItem parent, const std::string& text, int iconIndex, int64_t itemData) {
    // A null parent puts the item at the top level.
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, ToQt(text));
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(itemData));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // An index with no icon in the list is stored but shows no icon; icons set later with SetIcons
    // do not update existing items.
    SetItemIcon(item, iconIndex);
    return item;
}

int LTreeView::GetItemCount() const {
    int count = 0;
    // The iterator takes a non-const tree, hence the cast; it visits every item at every depth, so
    // the count costs one pass over the tree.
    for (QTreeWidgetItemIterator it(const_cast<LTreeView*>(this)); *it; ++it) ++count;
    return count;
}

std::string LTreeView::GetItemText(LTreeItem item) const { return item ? FromQt(item->text(0)) : std::string(); }

void LTreeView::SetItemText(LTreeItem item, const std::string& text) {
    if (item) item->setText(0, ToQt(text));
}

void LTreeView::SetItemIcon(LTreeItem item, int iconIndex) {
    if (!item) return;
    item->setData(0, kIconRole, iconIndex);
    item->setIcon(0, iconIndex >= 0 && size_t(iconIndex) < icons_.size() ? icons_[iconIndex] : QIcon());
}

int LTreeView::GetItemIcon(LTreeItem item) const { return item ? item->data(0, kIconRole).toInt() : -1; }

int64_t LTreeView::GetItemData(LTreeItem item) const { return item ? item->data(0, Qt::UserRole).toLongLong() : 0; }

LTreeItem LTreeView::FindItemByData(int64_t itemData) const {
    for (QTreeWidgetItemIterator it(const_cast<LTreeView*>(this)); *it; ++it)
        if (GetItemData(*it) == itemData) return *it;
    return nullptr;
}

std::vector<LTreeItem> LTreeView::GetChildItems(LTreeItem parent) const {
    std::vector<LTreeItem> children;
    const int count = parent ? parent->childCount() : topLevelItemCount();
    children.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) children.push_back(parent ? parent->child(i) : topLevelItem(i));
    return children;
}

LTreeItem LTreeView::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // The tree is single-selection, so at most one item is returned.
    return selected.isEmpty() ? nullptr : selected.first();
}

void LTreeView::SelectItem(LTreeItem item) {
    if (!item) {
        clearSelection();
        return;
    }
    // Every ancestor is expanded first so the item is visible before it is made current and
    // scrolled to.
    for (LTreeItem up = item->parent(); up; up = up->parent()) up->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
}

bool LTreeView::EditLabel(LTreeItem item) {
    if (!item) return false;
    setCurrentItem(item);
    // Goes through the edit() override, so the handler is asked exactly as for F2.
    return edit(indexFromItem(item), QAbstractItemView::EditKeyPressed, nullptr);
}

bool LTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // F2 and EditLabel open at once; a click on the selected item comes back
    // after the double-click interval as AllEditTriggers.
    const bool opening = trigger == EditKeyPressed || trigger == AllEditTriggers;
    // Without a handler, neither F2, EditLabel nor a click opens a field.
    if ((opening || trigger == SelectedClicked) && !labelEditHandler_) return false;
    // The handler is asked only when a field would newly open, not while an editor is already
    // open.
    if (opening && index.isValid() && state() != EditingState &&
        !labelEditHandler_->OnBeginLabelEdit(*this, itemFromIndex(index)))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// The new text is not written by the editor: it is kept until the editor has
// closed, then offered to the handler, which may rebuild the tree.
void LTreeView::commitData(QWidget* editor) {
    // Only line editors are handled; for any other editor nothing is recorded and no text is
    // written.
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line) return;
    // The current index is taken as the edited item; a persistent index follows row moves and
    // turns invalid if the item is removed.
    pendingEdit_ = currentIndex();
    pendingText_ = line->text();
    hasPendingEdit_ = true;
}

void LTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // The editor is closed before the handler runs, so the handler may rebuild the tree with no
    // editor open.
    QTreeWidget::closeEditor(editor, hint);
    // Escape closes without commitData, so no edit is pending and the handler is not called.
    if (!hasPendingEdit_) return;
    hasPendingEdit_ = false;
    const QPersistentModelIndex index = pendingEdit_;
    if (!index.isValid() || !labelEditHandler_) return;
    LTreeItem item = itemFromIndex(index);
    // The index is checked again because the handler may have rebuilt the tree; if the item is
    // gone, nothing is written.
    if (labelEditHandler_->OnEndLabelEdit(*this, item, FromQt(pendingText_)) && index.isValid())
        itemFromIndex(index)->setText(0, pendingText_);
}
