#pragma once

#include <string>

// Starting the program when the user logs in, as an XDG autostart entry:
// $XDG_CONFIG_HOME/autostart/com.orvanesoft.stintwise.desktop (default
// ~/.config/autostart). Everything lives in the user's own folders; no
// administrator rights are involved.

// The two choices of the preferences page's list. Both install the same
// per-user start; the page shows the first one.
extern const char* const kRunAtLoginChoices[2];

std::string RunAtLoginEntryPath();

// The absolute path of the running program.
std::string CurrentProgramPath();

// What the entry starts for the program at `executable`. An installed program
// (<prefix>/bin beside <prefix>/share/applications with the program's menu
// entry) is started as that menu entry starts it: its Exec program ("stintwise"),
// when that names `executable` (through PATH for a bare name), so the start
// keeps working after the package is upgraded. Anything else, a build folder
// among them, is started by its absolute path.
std::string RunAtLoginProgram(const std::string& executable);

// The entry exists, "Hidden" is not true, "X-GNOME-Autostart-enabled" is not
// false, and the program that "Exec" starts is programPath.
bool IsRunAtLoginInstalled(const std::string& programPath);

// Writes the entry (replacing one that does not count as installed); nothing
// when already installed. Success means installed afterwards.
bool InstallRunAtLogin(const std::string& programPath);

// Deletes the entry; nothing when the start is not installed. Success means
// not installed afterwards.
bool RemoveRunAtLogin(const std::string& programPath);

// Applies the check box "Run this program automatically when you login" when
// the preferences are confirmed. False when the start could not be installed
// (after a second attempt) or removed: *failureMessage is then the message to
// show on the choice list, and the page shows the real state
// (IsRunAtLoginInstalled) and stays open.
bool ApplyRunAtLoginChoice(bool runAtLogin, const std::string& programPath, std::string* failureMessage);

// User id 0, USER "root", or a member of the group "sudo" or "admin".
bool IsAdministrator();

// The failure message, worded for administrators or for other users.
std::string RunAtLoginFailureMessage();
