#pragma once

// Commands that a list or tree sends to its window's OnCommand when the
// selection changes, an item is double-clicked or right-clicked (0: none).
class QTreeWidget;
class LWindow;

struct LItemViewCommands {
    int selectionChanged = 0;
    int doubleClick = 0;
    int rightClick = 0;
};

// Connects once; the view may change *commands afterwards.
void ConnectItemViewCommands(QTreeWidget& view, LWindow& owner, const LItemViewCommands* commands);
