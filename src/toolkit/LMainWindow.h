#pragma once

// LMainWindow: a frame window with a menu bar, a toolbar, a status bar and
// controls by identifier in its middle (see LWindow.h). Also the form of tool
// windows with menus run modally (the account list: DoModal / EndModal).
//
//     class MainWindow : public LMainWindow {
//         MainWindow() : LMainWindow("Stintwise Time Sheet", "MainWindow") {
//             AddControls({...});
//             SetMenuBar(kMainMenu);       // LMenuItem table, LMenu.h
//             SetToolbar(kToolbar);        // LToolbarItem table
//         }
//         void OnCommand(int id) override;  // menus, toolbar, buttons, list/tree notifications
//     };
//     dialog.Show();
//
// Command states (EnableCommand, CheckCommand) apply to every menu item and
// toolbar button of that command at once. Every menu bar ends with the
// toolkit's "Window" menu, whose commands the toolkit carries out itself, and
// then the program's "Help" menu once the program installed one (SetHelpMenu).
#include "toolkit/LMenuBuilder.h"
#include "toolkit/LWindow.h"

#include <functional>

class QMainWindow;
class QToolBar;

// The commands of the "Window" menu.
enum LWindowMenuCommand : int {
    kCmdWindowMinimize = 9901,
    kCmdWindowMaximize = 9903,
};

// Shows a finished operation's result in the window's status line when the
// window has one (an LMainWindow); other windows and null are left alone.
void ShowStatusIn(LWindow* window, const std::string& text);

// The program's "Help" menu: its items and what they do. Its keys only label
// the items (F1 reaches the help viewer through LWindow, in every window).
struct LHelpMenu {
    std::vector<LMenuItem> items;
    std::function<void(LWindow& window, int command)> run;
};

class LMainWindow : public LWindow {
public:
    // Menu bars made after this call end with the help menu.
    static void SetHelpMenu(LHelpMenu menu);

    // The position is kept under placementName (may be empty: not kept).
    LMainWindow(const std::string& title, const std::string& placementName, LWindow* parent = nullptr);

    void SetMenuBar(const std::vector<LMenuItem>& items);
    void SetToolbar(const std::vector<LToolbarItem>& items);
    void SetStatusText(const std::string& text);
    std::string GetStatusText() const;

    // The user (or a test) chooses a command as from its menu item: nothing when it is disabled.
    void TriggerCommand(int command);

protected:
    QMainWindow* QtWindow() const;

private:
    void CommandStateChanged(int command) override;
    void AddAction(int command, QAction* action);
    // Carries out a "Window" menu command; false for any other command.
    bool RunWindowMenuCommand(int command);
    // Carries out a "Help" menu command; false for any other command.
    bool RunHelpMenuCommand(int command);

    LMenuActions actions_;
    QToolBar* toolbar_ = nullptr;
};
