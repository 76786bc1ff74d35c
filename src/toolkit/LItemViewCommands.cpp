#include "toolkit/LItemViewCommands.h"

#include "toolkit/LWindow.h"

#include <QTreeWidget>

void ConnectItemViewCommands(QTreeWidget& view, LWindow& owner, const LItemViewCommands* commands) {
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
