/*
 * Turns a flat LMenuItem table into nested Qt menus, using a stack of the submenus currently open.
 * Each command item becomes one QAction that carries its command in data() and starts with the
 * state the window reports. Every action created is recorded in the caller's multimap.
 * ApplyCommandState is the same refresh LMainWindow uses later when a command's state changes.
 */
#include "toolkit/LMenuBuilder.h"

#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* MakeAction(QWidget* owner, const LMenuItem& item, const LWindow& states) {
    auto* action = new QAction(ToQt(item.label), owner);
    action->setData(item.command);
    // The key string may hold several sequences separated by "; ", and
    // QKeySequence::listFromString splits them.
    if (!item.key.empty()) action->setShortcuts(QKeySequence::listFromString(ToQt(item.key)));
    ApplyCommandState(*action, states);
    return action;
}

// Items outside any opened menu go to `top`, which is a QMenu or a QMenuBar.
template <class Top>
void AddItems(Top& top, const std::vector<LMenuItem>& items, const LWindow& states, LMenuActions* actions) {
    // The stack of open submenus: a -1 item with a label pushes a submenu of the current level,
    // and a -1 item without one pops. A closer with nothing open is ignored. For example,
    // Begin("&Task"), {3001,...}, End() puts 3001 inside "Task".
    std::vector<QMenu*> open;
    for (const LMenuItem& item : items) {
        if (item.command == -1) {
            if (item.label.empty()) {
                if (!open.empty()) open.pop_back();
            } else {
                open.push_back(open.empty() ? top.addMenu(ToQt(item.label)) : open.back()->addMenu(ToQt(item.label)));
            }
            continue;
        }
        // Both QMenu and QMenuBar are QWidgets, so the cast is valid for either Top.
        QWidget* into = open.empty() ? static_cast<QWidget*>(&top) : open.back();
        if (item.command == 0) {
            // A separator with no menu open goes straight onto top.
            if (open.empty())
                top.addSeparator();
            else
                open.back()->addSeparator();
            continue;
        }
        QAction* action = MakeAction(into, item, states);
        into->addAction(action);
        // actions is dereferenced without a check, so callers must pass a multimap.
        actions->emplace(item.command, action);
    }
}

}  // namespace

void AddMenuItems(QMenu& menu, const std::vector<LMenuItem>& items, const LWindow& states, LMenuActions* actions) {
    AddItems(menu, items, states, actions);
}

void AddMenuItems(QMenuBar& bar, const std::vector<LMenuItem>& items, const LWindow& states, LMenuActions* actions) {
    AddItems(bar, items, states, actions);
}

void ApplyCommandState(QAction& action, const LWindow& states) {
    const int command = action.data().toInt();
    action.setEnabled(states.IsCommandEnabled(command));
    const bool checked = states.IsCommandChecked(command);
    // An action becomes checkable only the first time its command is checked, and it stays
    // checkable afterwards. A later false value then removes the mark.
    if (checked) action.setCheckable(true);
    action.setChecked(checked);
}
