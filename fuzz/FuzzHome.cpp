/*
 * Makes one temporary folder per process, or uses /tmp when mkdtemp fails, and points HOME and the
 * XDG data, config and cache variables there, with LOGNAME set to fuzz.
 */
#include "FuzzInput.h"

#include <cstdlib>
#include <unistd.h>

std::string FuzzHome() {
    static const std::string home = [] {
        char pattern[] = "/tmp/swfuzz.XXXXXX";
        std::string path = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (path + "/.config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (path + "/.cache").c_str(), 1);
        setenv("LOGNAME", "fuzz", 1);
        return path;
    }();
    return home;
}
