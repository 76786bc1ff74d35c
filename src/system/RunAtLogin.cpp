/*
 * Manages the program's per-user XDG autostart desktop entry: ReadEntry parses the keys of its
 * "[Desktop Entry]" group, EntryText builds a new entry that InstallRunAtLogin writes atomically,
 * and RemoveRunAtLogin deletes it. Whether the start counts as installed depends only on whether
 * the program that the entry's Exec line starts is, as a string, the given program path. Install
 * and remove both check before acting and check again by rereading the file, so their result
 * reports what is on disk. RunAtLoginProgram chooses that path, and the failure message is worded
 * by whether the user looks like an administrator.
 */
#include "system/RunAtLogin.h"

#include "store/AtomicFile.h"
#include "store/DataLocations.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

const char* const kRunAtLoginChoices[2] = {"Start when any user logs on.", "Start when this user logs on only."};

namespace {

// The same file name is looked up under <prefix>/share/applications by RunAtLoginProgram.
const char* const kEntryName = "com.orvanesoft.stintwise.desktop";

// The XDG configuration folder ($XDG_CONFIG_HOME, default ~/.config), which
// also holds the settings folder.
std::string ConfigHome() { return fs::path(SettingsFolder()).parent_path().string(); }

// A desktop entry "string" value: backslash, tab and line breaks escaped (the
// values written here never start with a space).
std::string EscapeString(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Reverses EscapeString and also turns "\s" into a space; any other escaped character stands for
// itself, so "\\" gives "\".
std::string UnescapeString(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied unchanged.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 's': out += ' '; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += text[i];
        }
    }
    return out;
}

// One quoted argument of an Exec line: '"', '`', '$' and '\' escaped by a
// backslash, '%' doubled (it starts field codes).
std::string QuoteExecArgument(const std::string& argument) {
    // For example, /opt/50%/run becomes "/opt/50%%/run", and a path holding a quote gets \" in its
    // place.
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
        if (c == '%') out += '%';
    }
    return out + "\"";
}

// The program an Exec line starts: its first argument, unquoted.
std::string ExecProgram(const std::string& exec) {
    std::string program;
    size_t i = 0;
    // A quoted program runs to the closing quote, dropping each escaping backslash and one '%' of
    // each "%%"; an unquoted one ends at the first space or at the end of the line. For example,
    // "/opt/my app/run" --x gives /opt/my app/run, stintwise %U gives stintwise, and an empty Exec
    // gives an empty program.
    if (!exec.empty() && exec[0] == '"') {
        for (i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            program += exec[i];
            if (exec[i] == '%' && i + 1 < exec.size() && exec[i + 1] == '%') ++i;
        }
    } else {
        program = exec.substr(0, exec.find(' '));
    }
    return program;
}

// Only spaces and tabs are trimmed, the way keys and values are padded around '='.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The keys of the "[Desktop Entry]" group that decide whether the start is on.
struct EntryKeys {
    // Whether the file could be opened, so a missing entry can be told apart from one that lacks
    // the keys.
    bool read = false;
    std::string exec, hidden, autostartEnabled;
};

EntryKeys ReadEntry(const std::string& path) {
    EntryKeys keys;
    std::ifstream in(path);
    if (!in) return keys;
    keys.read = true;
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        // Drops the carriage return of lines with CRLF endings.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Any other group header ends the main group, so keys of later groups are ignored.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        size_t equals = line.find('=');
        // Keys are compared exactly, so localized forms such as "Exec[xx]" do not match; a key
        // that is repeated keeps its last value.
        if (!inMainGroup || line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string key = Trim(line.substr(0, equals));
        std::string value = UnescapeString(Trim(line.substr(equals + 1)));
        if (key == "Exec")
            keys.exec = value;
        else if (key == "Hidden")
            keys.hidden = value;
        else if (key == "X-GNOME-Autostart-enabled")
            keys.autostartEnabled = value;
    }
    return keys;
}

std::string EntryText(const std::string& programPath) {
    // The Exec value is first quoted as an argument and then escaped as a string. For example, a\b
    // becomes "a\\b" and then "a\\\\b" in the file, and ReadEntry followed by ExecProgram gives
    // back a\b.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Stintwise Time Sheet\n"
           "Exec=" +
           EscapeString(QuoteExecArgument(programPath)) +
           "\n"
           "TryExec=" +
           EscapeString(programPath) +
           "\n"
           "Terminal=false\n";
}

// The file a program name of an Exec line runs: itself when it has a "/",
// else the first executable of that name on PATH.
std::string ResolveProgram(const std::string& program) {
    // Any name with a slash, a relative one included, is returned as it is, without checking it.
    if (program.find('/') != std::string::npos) return program;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    // The loop runs while start <= size so that the folder after the last colon is tried too;
    // empty folders are skipped. With PATH "/usr/bin:/bin" it tries /usr/bin/x and then /bin/x; an
    // unset or empty PATH gives "".
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

// Checks the supplementary groups and then the primary group; an unknown group name gives false.
bool IsMemberOfGroup(const char* name) {
    const group* entry = getgrnam(name);
    if (!entry) return false;
    int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<size_t>(count > 0 ? count : 0));
    count = getgroups(count, groups.data());
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<size_t>(i)] == entry->gr_gid) return true;
    return getgid() == entry->gr_gid;
}

}  // namespace

std::string RunAtLoginEntryPath() { return ConfigHome() + "/autostart/" + kEntryName; }

std::string CurrentProgramPath() {
    std::error_code error;
    // The link /proc/self/exe names the running executable; an error reading it gives an empty
    // path.
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? "" : path.string();
}

std::string RunAtLoginProgram(const std::string& executable) {
    // For /usr/bin/stintwise this is /usr/share/applications/ followed by kEntryName.
    const fs::path menuEntry = fs::path(executable).parent_path().parent_path() / "share/applications" / kEntryName;
    std::string program = ExecProgram(ReadEntry(menuEntry.string()).exec);
    const std::string resolved = program.empty() ? "" : ResolveProgram(program);
    std::error_code error;
    // equivalent compares the files themselves and is false on any error, such as a missing file;
    // a missing menu entry gives an empty program, so the absolute executable path is used.
    if (!resolved.empty() && fs::equivalent(resolved, executable, error)) return program;
    return executable;
}

bool IsRunAtLoginInstalled(const std::string& programPath) {
    EntryKeys keys = ReadEntry(RunAtLoginEntryPath());
    // Keys that are absent do not prevent the start, and an empty programPath never counts as
    // installed. The comparison is exact: "stintwise" does not match "/usr/bin/stintwise".
    return keys.read && keys.hidden != "true" && keys.autostartEnabled != "false" && !programPath.empty() &&
           ExecProgram(keys.exec) == programPath;
}

bool InstallRunAtLogin(const std::string& programPath) {
    // Leaves an entry that already matches untouched.
    if (IsRunAtLoginInstalled(programPath)) return true;
    // Replaced by rename, so a desktop session never reads half an entry.
    MakeFolders(ConfigHome() + "/autostart", 0700);
    ReplaceFileAtomically(RunAtLoginEntryPath(), EntryText(programPath), 0644);
    // The results of the folder creation and of the write are not checked; rereading the entry
    // decides.
    return IsRunAtLoginInstalled(programPath);
}

bool RemoveRunAtLogin(const std::string& programPath) {
    if (!IsRunAtLoginInstalled(programPath)) return true;
    // The result of unlink is not used; the check that follows decides.
    unlink(RunAtLoginEntryPath().c_str());
    return !IsRunAtLoginInstalled(programPath);
}

bool ApplyRunAtLoginChoice(bool runAtLogin, const std::string& programPath, std::string* failureMessage) {
    // On an install failure, the message is set and a second install is tried, but false is
    // returned whatever that attempt gives; the page then shows the state it reads.
    if (runAtLogin && !InstallRunAtLogin(programPath)) {
        *failureMessage = RunAtLoginFailureMessage();
        InstallRunAtLogin(programPath);
        return false;
    }
    if (!runAtLogin && !RemoveRunAtLogin(programPath)) {
        *failureMessage = RunAtLoginFailureMessage();
        return false;
    }
    return true;
}

bool IsAdministrator() {
    const char* user = std::getenv("USER");
    // Any one of the four tests is enough.
    return getuid() == 0 || (user && std::string(user) == "root") || IsMemberOfGroup("sudo") ||
           IsMemberOfGroup("admin");
}

std::string RunAtLoginFailureMessage() {
    if (IsAdministrator()) return "This software could not be installed to auto run. Auto run will now be disabled";
    return "To fully install or deactivate this software as a service Administrator Access is required. Please log "
           "in or run as Administrator and try again.";
}
