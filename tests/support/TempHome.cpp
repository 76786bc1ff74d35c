/*
 * Gives each test its own home: the constructor makes a unique folder with mkdtemp, saves HOME,
 * the XDG variables and the login names and points them into it; the destructor removes the folder
 * and restores each variable.
 */
#include "TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {
const char* const kVariables[] = {"HOME",    "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR",
                                  "LOGNAME", "USER"};
}

// Records per variable whether it was set, so a variable that was unset is unset again rather than
// restored as empty.
struct TempHome::Saved {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> present;
};

TempHome::TempHome() : saved_(new Saved) {
    std::string pattern = (fs::temp_directory_path() / "swhome.XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    path_ = made ? made : pattern;
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        saved_->present[name] = value != nullptr;
        if (value) saved_->values[name] = value;
    }
    setenv("HOME", path_.c_str(), 1);
    setenv("XDG_DATA_HOME", (path_ + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path_ + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path_ + "/.cache").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("LOGNAME", "tester", 1);
    setenv("USER", "tester", 1);
}

TempHome::~TempHome() {
    // Every filesystem error goes into this code, so teardown does not throw on missing or
    // unreadable paths.
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable first.
    for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinked folders are skipped so permissions change only inside the temporary home;
        // owner_all is added, keeping the other bits.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
    for (const char* name : kVariables) {
        if (saved_->present[name])
            setenv(name, saved_->values[name].c_str(), 1);
        else
            unsetenv(name);
    }
    delete saved_;
}

std::string TempHome::DataFolder() const { return path_ + "/.local/share/Orvane Software/Stintwise"; }
std::string TempHome::ConfigHome() const { return path_ + "/.config"; }
std::string TempHome::CacheHome() const { return path_ + "/.cache"; }

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Converts the stream state, so a failed open or write returns false.
    return static_cast<bool>(out);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    // A missing file leaves the stream unopened and yields an empty string.
    content << in.rdbuf();
    return content.str();
}

int RunCommand(const std::string& command) {
    int status = std::system(command.c_str());
    // std::system returns a wait status, decoded here; a command ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
