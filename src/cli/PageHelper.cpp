/*
 * Keeps main's argv so that RunInPageHelper can replace this process with stint-pages running the
 * same arguments. It tries the folder of this program's executable, found through /proc/self/exe,
 * and then the configured helper folder. All output buffers are flushed first, because execv
 * discards them.
 */
#include "cli/PageHelper.h"

#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#ifndef STINTWISE_PAGE_HELPER_DIR
#define STINTWISE_PAGE_HELPER_DIR "/usr/local/libexec/stintwise"
#endif

namespace {
char** commandLine = nullptr;
const char* const kHelperName = "stint-pages";

std::string FolderOfThisProgram() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the string; one byte of
    // the buffer is kept spare.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}
}  // namespace

void RememberCommandLine(char** argv) { commandLine = argv; }

void RunInPageHelper() {
    if (!commandLine) return;
    std::fflush(nullptr);
    for (const std::string& folder : {FolderOfThisProgram(), std::string(STINTWISE_PAGE_HELPER_DIR)}) {
        const std::string helper = folder + "/" + kHelperName;
        // A successful execv never returns. A failed one falls through to the next folder, and
        // after both the function returns.
        if (!folder.empty() && access(helper.c_str(), X_OK) == 0) execv(helper.c_str(), commandLine);
    }
}
