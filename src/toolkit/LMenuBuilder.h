#pragma once

// Turns LMenuItem tables into Qt menus (used by LMainWindow and the
// prompter's popup menus). Each action carries its command in data().
#include "toolkit/LMenu.h"

#include <map>
#include <vector>

class LWindow;
class QAction;
class QMenu;
class QMenuBar;

using LMenuActions = std::multimap<int, QAction*>;

void AddMenuItems(QMenu& menu, const std::vector<LMenuItem>& items, const LWindow& states, LMenuActions* actions);
void AddMenuItems(QMenuBar& bar, const std::vector<LMenuItem>& items, const LWindow& states, LMenuActions* actions);
// Enabled and check mark as the window says for the action's command.
void ApplyCommandState(QAction& action, const LWindow& states);
