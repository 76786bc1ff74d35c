/*
 * Builds a Qt main window around LWindow's control area and ties every menu item and toolbar
 * button to a command number. SetMenuBar and SetToolbar create the QActions and register each one
 * through AddAction. AddAction stores it in actions_, a multimap, so one command can own both a
 * menu item and a toolbar button, and connects its trigger. A trigger is offered first to the
 * Window menu, then to the help menu, and reaches OnCommand only when neither claims it. The help
 * menu is one shared object for the whole process. SetHelpMenu replaces it, and it is read
 * whenever a menu bar is built or a help command runs.
 */
#include "toolkit/LMainWindow.h"

#include "toolkit/LQtText.h"

#include <QAction>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// Appended after the program's own items on every menu bar. Its two commands are handled by
// RunWindowMenuCommand and so never reach OnCommand.
const std::vector<LMenuItem> kWindowMenu = {
    LMenuBegin("&Window"),
    {kCmdWindowMinimize, "Mi&nimize", "Ctrl+M"},
    {kCmdWindowMaximize, "Ma&ximize", ""},
    LMenuEnd(),
};

// A function-local static, so every LMainWindow shares one help menu. Until SetHelpMenu is called
// it has no items and no run function.
LHelpMenu& InstalledHelpMenu() {
    static LHelpMenu menu;
    return menu;
}
}  // namespace

LMainWindow::LMainWindow(const std::string& title, const std::string& placementName, LWindow* parent) {
    // With a parent, the QMainWindow becomes a child of the parent's widget. The Qt::Window flag
    // keeps it a separate top-level window instead of being drawn inside the parent.
    auto* window = new QMainWindow(parent ? parent->Widget() : nullptr);
    if (parent) window->setWindowFlag(Qt::Window);
    window->setWindowTitle(ToQt(title));
    auto* controlArea = new QWidget(window);
    window->setCentralWidget(controlArea);
    window->setStatusBar(new QStatusBar(window));
    // QtWindow's static_cast depends on the widget attached here being this QMainWindow.
    Attach(window, controlArea);
    SetPlacementName(placementName);
}

QMainWindow* LMainWindow::QtWindow() const { return static_cast<QMainWindow*>(Widget()); }

void LMainWindow::SetMenuBar(const std::vector<LMenuItem>& items) {
    QMenuBar* bar = QtWindow()->menuBar();
    // Entries whose QAction belongs to the toolbar are kept. Every other entry is erased, so
    // actions_ holds no menu items of the previous bar.
    bar->clear();
    for (auto it = actions_.begin(); it != actions_.end();)
        it = it->second->parent() == toolbar_ ? std::next(it) : actions_.erase(it);
    // New actions are only collected during building. They are registered after all three menus
    // exist, in the order program menu, Window, Help.
    LMenuActions made;
    AddMenuItems(*bar, items, *this, &made);
    AddMenuItems(*bar, kWindowMenu, *this, &made);
    // The help menu is added only when a run function is installed; items alone are not enough.
    if (InstalledHelpMenu().run) {
        LMenuActions help;
        AddMenuItems(*bar, InstalledHelpMenu().items, *this, &help);
        // A window's own F1 key opens its help topic; the item's key must not
        // compete with it (two F1 shortcuts in one window would both be dead).
        for (const auto& [command, action] : help) action->setShortcutContext(Qt::WidgetShortcut);
        // Merged into made so that help items are registered and connected like every other item.
        made.insert(help.begin(), help.end());
    }
    for (const auto& [command, action] : made) AddAction(command, action);
}

// Only menu bars built afterwards show the new items. An older bar's help item whose command is no
// longer listed fails RunHelpMenuCommand and falls through to OnCommand.
void LMainWindow::SetHelpMenu(LHelpMenu menu) { InstalledHelpMenu() = std::move(menu); }

bool LMainWindow::RunHelpMenuCommand(int command) {
    const LHelpMenu& menu = InstalledHelpMenu();
    // A command counts as a help command only if the installed items list it. For example, if a
    // help item has command 9001, a trigger of 9001 goes to menu.run and never to OnCommand.
    const bool ours = std::any_of(menu.items.begin(), menu.items.end(),
                                  [command](const LMenuItem& item) { return item.command == command; });
    if (!ours || !menu.run) return false;
    menu.run(*this, command);
    return true;
}

bool LMainWindow::RunWindowMenuCommand(int command) {
    QWidget* window = Widget();
    switch (command) {
        case kCmdWindowMinimize: window->showMinimized(); return true;
        // Toggles the window: a maximized window returns to normal size, any other state is
        // maximized.
        case kCmdWindowMaximize:
            if (window->isMaximized())
                window->showNormal();
            else
                window->showMaximized();
            return true;
        default: return false;
    }
}

void LMainWindow::SetToolbar(const std::vector<LToolbarItem>& items) {
    // The toolbar is created on the first call only. Later calls reuse and clear the same toolbar.
    if (!toolbar_) {
        toolbar_ = QtWindow()->addToolBar(QStringLiteral("Toolbar"));
        toolbar_->setObjectName(QStringLiteral("toolbar"));
        toolbar_->setMovable(false);
        toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }
    toolbar_->clear();
    for (const LToolbarItem& item : items) {
        // Command 0 adds a separator and creates no action.
        if (item.command == 0) {
            toolbar_->addSeparator();
            continue;
        }
        auto* action = new QAction(item.icon, ToQt(item.label), toolbar_);
        // The command is stored in data() so that ApplyCommandState can read it back on later
        // refreshes.
        action->setData(item.command);
        action->setToolTip(ToQt(item.help));
        action->setStatusTip(ToQt(item.help));
        // Starts with the enabled and checked state the window reports for this command right now.
        ApplyCommandState(*action, *this);
        toolbar_->addAction(action);
        AddAction(item.command, action);
    }
}

void LMainWindow::AddAction(int command, QAction* action) {
    actions_.emplace(command, action);
    // Captures this, so the connection calls back into this window. Because the Window menu is
    // tried first, a program command numbered 9901 or 9903 would run the window command and never
    // reach OnCommand.
    QObject::connect(action, &QAction::triggered, [this, command] {
        if (!RunWindowMenuCommand(command) && !RunHelpMenuCommand(command)) OnCommand(command);
    });
}

void LMainWindow::SetStatusText(const std::string& text) { QtWindow()->statusBar()->showMessage(ToQtDisplay(text)); }

void ShowStatusIn(LWindow* window, const std::string& text) {
    // dynamic_cast yields null both for a null window and for any window that is not an
    // LMainWindow, so nothing is shown.
    if (auto* frame = dynamic_cast<LMainWindow*>(window)) frame->SetStatusText(text);
}

std::string LMainWindow::GetStatusText() const { return FromQt(QtWindow()->statusBar()->currentMessage()); }

void LMainWindow::TriggerCommand(int command) {
    auto found = actions_.find(command);
    // Only the first action stored for the command is triggered, and a disabled one is skipped.
    // trigger() emits triggered, which runs the handler connected in AddAction.
    if (found != actions_.end() && found->second->isEnabled()) found->second->trigger();
}

void LMainWindow::CommandStateChanged(int command) {
    // equal_range covers every action of the command, so its menu item and its toolbar button are
    // refreshed together.
    auto [first, last] = actions_.equal_range(command);
    for (auto it = first; it != last; ++it) ApplyCommandState(*it->second, *this);
}
