#pragma once

// The main window's pictures, drawn in code so they stay crisp at every size
// (16 and 32 pixels, and twice that on high-density screens).
#include <QIcon>
#include <QPixmap>

// Icon index of a task item in the tree: normal, complete, closed, active.
enum TaskStateIcon : int { kTaskIconNormal = 0, kTaskIconComplete = 1, kTaskIconClosed = 2, kTaskIconActive = 3 };

QIcon TaskStateIconImage(TaskStateIcon state);
// The status item in the tray: the program's clock, with a running badge while a period runs.
QIcon TrayIconImage(bool active);
// Toolbar pictures by the toolbar's icon number (329 new task, 330 new entry,
// 328 report, 322 preferences); a null icon for any other number.
QIcon ToolbarIconImage(int iconNumber);
// The start and stop buttons.
QIcon StartButtonIcon();
QIcon StopButtonIcon();
// Shown in the middle of an empty day list.
QPixmap EmptyDayPicture();
