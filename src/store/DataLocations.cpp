/*
 * Builds the program's file locations from environment variables, with password-database and
 * home-relative fallbacks; Cut and JoinPath keep every path within kMaxPathBytes.
 * ApplicationDataFolder and CacheFolder create their folder on each call, and the temporary file
 * and folder helpers make their names in the cache folder.
 */
#include "store/DataLocations.h"

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/TimeSheetFile.h"

namespace {
constexpr const char* kDomain = "com.orvanesoft.stintwise";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
std::string XdgFolder(const char* variable, const char* underHome) {
    std::string value = Environment(variable);
    // A relative value is ignored, as the XDG rules require; an absolute one is cut to the path
    // limit.
    if (!value.empty() && value[0] == '/') return value.substr(0, kMaxPathBytes);
    return JoinPath(HomeFolder(), underHome);
}

// Shorter text is returned unchanged.
std::string Cut(std::string text, size_t maxBytes) {
    if (text.size() > maxBytes) text.resize(maxBytes);
    return text;
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a line XDG_DOCUMENTS_DIR="$HOME/...".
std::string DocumentsFolderFromUserDirs() {
    std::string content;
    // A missing, unreadable or over 1 MiB file gives "", so DocumentsFolder falls back to
    // ~/Documents.
    if (!ReadWholeFile(JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"), content, 1 << 20))
        return "";
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    size_t start = 0;
    // Lines end at LF; the last line may lack one.
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        // Only lines that start exactly with the key count; indented or commented lines are
        // skipped.
        if (line.compare(0, key.size(), key) != 0) continue;
        // The value ends at the next quote, or at the end of the line when there is none.
        size_t close = line.find('"', key.size());
        std::string value =
            line.substr(key.size(), close == std::string::npos ? std::string::npos : close - key.size());
        // Example: "$HOME/Docs" becomes HomeFolder() + "/Docs"; any other relative value is
        // skipped and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0) return Cut(HomeFolder() + value.substr(5), kMaxPathBytes);
        if (!value.empty() && value[0] == '/') return Cut(value, kMaxPathBytes);
    }
    return "";
}
}  // namespace

std::string LoginName() {
    std::string name = Environment("LOGNAME");
    if (name.empty()) name = Environment("USER");
    if (name.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) name = entry->pw_name;
    }
    return name;
}

std::string JoinPath(const std::string& left, const std::string& right) {
    // left is cut to 258 bytes to leave room for the separator; e.g. "a" and "b" give "a/b", "a/"
    // and "b" give "a/b", "" and "b" give "/b".
    std::string joined = Cut(left, kMaxPathBytes - 1);
    if (joined.empty() || (joined.back() != '/' && joined.back() != '\\')) joined += '/';
    return Cut(joined + right, kMaxPathBytes);
}

std::string HomeFolder() {
    std::string home = Environment("HOME");
    if (home.empty()) {
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) home = entry->pw_dir;
    }
    // Last resort when neither HOME nor the password database gives a folder.
    if (home.empty()) home = "/home/" + LoginName();
    return Cut(home, kMaxPathBytes);
}

std::string ApplicationSupportFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string SettingsFolder() { return JoinPath(XdgFolder("XDG_CONFIG_HOME", ".config"), kDomain); }

std::string ApplicationDataFolder() {
    // Created (mode 0700) on every call, so callers can write into it at once.
    std::string folder = JoinPath(JoinPath(ApplicationSupportFolder(), "Orvane Software"), "Stintwise");
    MakeFolders(folder, kPrivateFolderMode);
    return folder;
}

std::string TimeSheetFolderOfUser(const std::string& loginName) {
    return JoinPath(JoinPath(ApplicationDataFolder(), "TimeSheets"), TimeSheetUserFolderName(loginName));
}

std::string SharedFolder() { return JoinPath(ApplicationDataFolder(), "Shared"); }

std::string CacheFolder() {
    std::string folder = JoinPath(XdgFolder("XDG_CACHE_HOME", ".cache"), kDomain);
    MakeFolders(folder, kPrivateFolderMode);
    return folder;
}

std::string DocumentsFolder() {
    std::string folder = Environment("XDG_DOCUMENTS_DIR");
    if (folder.empty() || folder[0] != '/') folder = DocumentsFolderFromUserDirs();
    if (folder.empty()) folder = JoinPath(HomeFolder(), "Documents");
    return Cut(folder, kMaxPathBytes);
}

int MakeTemporaryFile(std::string* path) {
    // mkostemp replaces the six X's; the leading "0" stays.
    std::string pattern = JoinPath(CacheFolder(), "0XXXXXX");
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Sets kPrivateFileMode on the open file itself.
    fchmod(fd, kPrivateFileMode);
    *path = pattern;
    return fd;
}

bool MakeTemporaryFolder(std::string* path) {
    std::string pattern = JoinPath(CacheFolder(), "0XXXXXX");
    // mkdtemp fills in the name in place; on failure *path is left untouched.
    if (!mkdtemp(pattern.data())) return false;
    *path = pattern;
    return true;
}
