#pragma once

#include <string>

// A fresh, empty home folder for one test: HOME and the XDG variables point
// into it, so every data, settings and cache file the code under test touches
// lands there. The folder is removed (and the environment restored) on
// destruction.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& Path() const { return path_; }
    // Convenience paths inside the temporary home.
    std::string DataFolder() const;  // ~/.local/share/Orvane Software/Stintwise
    std::string ConfigHome() const;  // ~/.config
    std::string CacheHome() const;   // ~/.cache

private:
    std::string path_;
    struct Saved;
    Saved* saved_;
};

// Writes a whole file (creating parent folders); returns success.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when missing.
std::string ReadFileBytes(const std::string& path);
// Runs a shell command line and returns its exit status (test helpers only).
int RunCommand(const std::string& command);
