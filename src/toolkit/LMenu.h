#pragma once

// Menus and toolbars are built from static tables of command identifiers.
//
//     const std::vector<LMenuItem> kMenu = {
//         LMenuBegin("&Task"),
//         {3001, "&New Base Task...", "Ctrl+T"},
//         LMenuSeparator(),
//         {3011, "Mark Task &Complete"},
//         LMenuEnd(),
//     };
//     window.SetMenuBar(kMenu);              // LMainWindow
//     window.PopupMenu(kMenu);               // any LWindow: context menu at the mouse
//
// Labels carry "&" before the mnemonic letter ("&&" is one "&"). The key is
// written as Qt writes key sequences: "Ctrl+T", "Ctrl+,", "Del"; "Esc; Ctrl+W"
// gives the item two keys (the menu shows the first). On Linux the
// description's Command key is Ctrl. A chosen item reaches the window's
// OnCommand(command); the window's EnableCommand / CheckCommand decide how each
// item shows, in menus, popups and the toolbar alike.
#include <QIcon>
#include <string>

struct LMenuItem {
    int command;  // > 0 a command; 0 separator; -1 opens a menu titled `label`, or closes one when `label` is empty
    std::string label;
    std::string key;  // key equivalent(s) separated by "; ", or empty
};

inline LMenuItem LMenuBegin(const std::string& title) { return {-1, title, ""}; }
inline LMenuItem LMenuEnd() { return {-1, "", ""}; }
inline LMenuItem LMenuSeparator() { return {0, "", ""}; }

// Toolbar item; command 0 is a separator. A click calls OnCommand(command).
struct LToolbarItem {
    int command;
    std::string label;
    std::string help;  // tool tip and status tip
    QIcon icon;        // may be null: the label alone is shown
};
