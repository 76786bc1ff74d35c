/*
 * Turns a tree widget's selection, double-click and context-menu signals, and its Enter and Delete
 * keys, into command numbers for the owning window's OnCommand. A command of 0 is never sent.
 */
#include "toolkit/LItemViewCommands.h"

#include "toolkit/LWindow.h"

#include <QKeyEvent>
#include <QTreeWidget>

void ConnectItemViewCommands(QTreeWidget& view, LWindow& owner, const LItemViewCommands* commands) {
    // The owner is captured by reference and the commands through a pointer that is read when each
    // signal fires. Both must therefore outlive the connections, and later changes to the commands
    // take effect.
    auto send = [&owner](int command) {
        if (command) owner.OnCommand(command);
    };
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&view, &QTreeWidget::itemSelectionChanged, [commands, send] { send(commands->selectionChanged); });
    QObject::connect(&view, &QTreeWidget::itemDoubleClicked, [commands, send] { send(commands->doubleClick); });
    QObject::connect(&view, &QTreeWidget::customContextMenuRequested, [commands, send, &view](const QPoint& at) {
        // A right click selects the item under the mouse first, as people expect.
        if (QTreeWidgetItem* item = view.itemAt(at); item && !item->isSelected()) view.setCurrentItem(item);
        send(commands->rightClick);
    });
}

bool SendItemViewKey(QTreeWidget& view, LWindow& owner, const LItemViewCommands& commands, const QKeyEvent& key) {
    // Any modifier other than the keypad one declines the key, so Ctrl+Enter or Shift+Delete go to
    // the view, while keypad Enter still counts as Enter.
    if (key.modifiers() & ~Qt::KeypadModifier) return false;
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // The current item must also be selected, so Enter on a row that only has the focus opens
    // nothing.
    if (enter && commands.doubleClick && view.currentItem() && view.currentItem()->isSelected()) {
        owner.OnCommand(commands.doubleClick);
        return true;
    }
    if (key.key() == Qt::Key_Delete && commands.deleteKey && !view.selectedItems().isEmpty()) {
        owner.OnCommand(commands.deleteKey);
        return true;
    }
    return false;
}
