#pragma once

// Commands that a list or tree sends to its window's OnCommand when the
// selection changes, an item is double-clicked or right-clicked, or Delete is
// pressed on a selection (0: none).
class QKeyEvent;
class QTreeWidget;
class LWindow;

struct LItemViewCommands {
    int selectionChanged = 0;
    int doubleClick = 0;
    int rightClick = 0;
    int deleteKey = 0;
};

// Enter on the selected current item sends the double-click command and
// Delete on a selection the delete command, so a view works from the keyboard
// alone. True when the key was taken.
bool SendItemViewKey(QTreeWidget& view, LWindow& owner, const LItemViewCommands& commands, const QKeyEvent& key);

// Connects once; the view may change *commands afterwards.
void ConnectItemViewCommands(QTreeWidget& view, LWindow& owner, const LItemViewCommands* commands);
