#pragma once

#include <string>

// Where the program keeps its files on Linux (XDG folders). Setting HOME and
// the XDG variables moves everything, which is how tests isolate themselves.
// Every path is at most kMaxPathBytes bytes.

constexpr size_t kMaxPathBytes = 259;

// "LOGNAME", else "USER", else the name of the process's user in the password
// database (cron jobs, services and `env -i` set neither variable), else empty.
std::string LoginName();

// left + "/" + right ("/" only when left does not already end in "/" or "\"),
// left cut to 258 bytes first and the result cut to 259 bytes.
std::string JoinPath(const std::string& left, const std::string& right);

// $HOME, else the password database's home folder, else "/home/" + login name.
std::string HomeFolder();
// $XDG_DATA_HOME, default ~/.local/share.
std::string ApplicationSupportFolder();
// $XDG_CONFIG_HOME + "/com.orvanesoft.stintwise" (default ~/.config/...): the settings file.
std::string SettingsFolder();
// ApplicationSupportFolder()/Orvane Software/Stintwise, created (mode 0700, as are missing
// parents such as ~/.local and ~/.local/share) when missing.
std::string ApplicationDataFolder();
// ApplicationDataFolder()/TimeSheets/<login name without bytes below 32 and " * / : < > ? \ |>.
// Only the path: the time sheet code creates it when it first writes.
std::string TimeSheetFolderOfUser(const std::string& loginName);
// ApplicationDataFolder()/Shared: SharedSettings.xml and the installed support files.
std::string SharedFolder();
// $XDG_CACHE_HOME/com.orvanesoft.stintwise (default ~/.cache/...), created (0700, and
// a missing ~/.cache too) when missing.
std::string CacheFolder();
// The XDG documents folder ($XDG_DOCUMENTS_DIR, else XDG_DOCUMENTS_DIR in
// ~/.config/user-dirs.dirs), else ~/Documents.
std::string DocumentsFolder();

// Creates a new, uniquely named empty file in the cache folder from the
// pattern "0XXXXXX" with mode 0600. Returns the open descriptor and sets
// *path, or -1 on failure.
int MakeTemporaryFile(std::string* path);
// Creates a new, uniquely named folder in the cache folder from the same
// pattern, readable only by the user (for files on their way out, such as a
// report PDF that must keep its own name). Sets *path; false on failure.
bool MakeTemporaryFolder(std::string* path);
