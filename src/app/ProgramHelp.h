#pragma once

// The program's help: one help page, opened by F1 in every window (at the
// window's topic) and by the "Help" menu, which also lists the keyboard
// shortcuts and shows the About box.
#include <string>

class LWindow;

// The commands of the "Help" menu.
constexpr int kCmdHelpContents = 9951;
constexpr int kCmdHelpShortcuts = 9952;
constexpr int kCmdHelpAbout = 9953;

// Installs the help viewer, the "Help" menu of every menu bar made afterwards
// and F1 for windows without a help topic of their own. Needs the QApplication.
void InstallProgramHelp();

// The help page as HTML: the page of the program's resources with the keyboard
// shortcuts of the menus on screen and the user's folders filled in.
std::string HelpPageHtml();

// Opens the help window (one for the program) at the section named topic; an
// unknown or empty topic shows the top of the page.
void ShowHelpPage(const std::string& topic);

// "Stintwise Time Sheet", the version, the licence and the folders of the data,
// the settings and the cache.
std::string AboutText();
void ShowAboutBox(LWindow& owner);
