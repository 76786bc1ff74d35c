#pragma once

// LTreeView: items in a tree (a TreeView control), each with a text, an icon
// from the tree's icon list and a 64-bit value.
//
//     tree->SetIcons({normalIcon, completeIcon, closedIcon, activeIcon});
//     tree->DeleteAllItems();
//     LTreeItem base = tree->InsertItem(nullptr, "Design", 0, 1);   // top level
//     tree->InsertItem(base, "Sketches", 3, 2);
//     tree->Expand(base, true);
//     tree->SelectItem(tree->FindItemByData(2));
//     tree->SetNotifyCommands(3082, 3041, 3081);  // selection changed, double click, right click
//     tree->SetLabelEditHandler(this);            // F2 or a click on the selected item edits its text
//
// Label editing asks the handler first (it may refuse), and gives it the new
// text when the user confirms (Enter or leaving the field); Escape abandons
// the edit without asking. The handler may rebuild the tree while handling the
// end of an edit.
#include "toolkit/LItemViewCommands.h"

#include <QIcon>
#include <QTreeWidget>
#include <cstdint>
#include <string>
#include <vector>

class LWindow;
class LTreeView;

using LTreeItem = QTreeWidgetItem*;

class LTreeViewLabelEditHandler {
public:
    virtual ~LTreeViewLabelEditHandler() = default;
    // False refuses the edit: no field opens.
    virtual bool OnBeginLabelEdit(LTreeView& /*tree*/, LTreeItem /*item*/) { return true; }
    // True shows the new text in the item; false keeps the old text.
    virtual bool OnEndLabelEdit(LTreeView& tree, LTreeItem item, const std::string& newText) = 0;
};

class LTreeView : public QTreeWidget {
public:
    LTreeView(LWindow& owner, int id);

    int Id() const { return id_; }
    void SetIcons(const std::vector<QIcon>& icons) { icons_ = icons; }

    LTreeItem InsertItem(LTreeItem parent, const std::string& text, int iconIndex, int64_t itemData);
    void DeleteAllItems() { clear(); }
    int GetItemCount() const;  // every item, at any depth
    std::string GetItemText(LTreeItem item) const;
    void SetItemText(LTreeItem item, const std::string& text);
    void SetItemIcon(LTreeItem item, int iconIndex);
    int GetItemIcon(LTreeItem item) const;
    int64_t GetItemData(LTreeItem item) const;
    LTreeItem FindItemByData(int64_t itemData) const;  // nullptr when absent
    LTreeItem GetParentItem(LTreeItem item) const { return item ? item->parent() : nullptr; }
    std::vector<LTreeItem> GetChildItems(LTreeItem parent) const;  // nullptr: the top level

    LTreeItem GetSelectedItem() const;  // nullptr when none
    void SelectItem(LTreeItem item);    // nullptr clears the selection
    void Expand(LTreeItem item, bool on) {
        if (item) item->setExpanded(on);
    }
    void ExpandAll() { expandAll(); }
    bool IsExpanded(LTreeItem item) const { return item && item->isExpanded(); }

    void SetNotifyCommands(int selectionChanged, int doubleClick, int rightClick) {
        commands_ = {selectionChanged, doubleClick, rightClick, commands_.deleteKey};
    }

    void SetLabelEditHandler(LTreeViewLabelEditHandler* handler) { labelEditHandler_ = handler; }
    // Text shown in the middle while the tree has no items (how to make the first one).
    void SetEmptyText(const std::string& text);
    const QString& EmptyText() const { return emptyText_; }
    // Opens the text field on the item, as F2 does; false when refused.
    bool EditLabel(LTreeItem item);
    bool IsEditingLabel() const { return state() == QAbstractItemView::EditingState; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // Enter on the selected item sends the double-click command.
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    LWindow& owner_;
    int id_;
    LItemViewCommands commands_;
    std::vector<QIcon> icons_;
    LTreeViewLabelEditHandler* labelEditHandler_ = nullptr;
    QPersistentModelIndex pendingEdit_;
    QString pendingText_;
    QString emptyText_;
    bool hasPendingEdit_ = false;
};
