#pragma once

// Shared by the backup and restore tests: a small data folder with every kind
// of entry, a snapshot of a folder tree to compare, and a process interface
// that records what the copy reports and cancels on request.

#include "store/ProgressReporter.h"
#include "support/TempHome.h"
#include "support/TmpfsMount.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Relative path -> kind, permission bits and content (files) or target (links).
using TreeSnapshot = std::map<std::string, std::string>;

inline TreeSnapshot SnapshotTree(const std::string& root) {
    namespace fs = std::filesystem;
    TreeSnapshot snapshot;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        std::string path = it->path().string();
        struct stat info {};
        lstat(path.c_str(), &info);
        std::string relative = it->path().lexically_relative(root).string();
        char mode[8];
        snprintf(mode, sizeof mode, "%o", info.st_mode & 07777);
        if (S_ISLNK(info.st_mode))
            snapshot[relative] = "link -> " + fs::read_symlink(it->path()).string();
        else if (S_ISDIR(info.st_mode))
            snapshot[relative] = std::string("folder ") + mode;
        else
            snapshot[relative] = std::string("file ") + mode + " " + ReadFileBytes(path);
    }
    return snapshot;
}

// A snapshot as a restore leaves it in the data folder: the program's own
// modes (folders 0700, files at most 0600) and no symbolic links.
inline TreeSnapshot AsRestored(const TreeSnapshot& snapshot) {
    TreeSnapshot restored;
    for (const auto& [path, what] : snapshot) {
        if (what.rfind("link", 0) == 0) continue;
        if (what.rfind("folder", 0) == 0) {
            restored[path] = "folder 700";
            continue;
        }
        const size_t modeEnd = what.find(' ', 5);
        char mode[8];
        snprintf(mode, sizeof mode, "%o",
                 static_cast<unsigned>(std::stoul(what.substr(5, modeEnd - 5), nullptr, 8) & 0600));
        restored[path] = std::string("file ") + mode + what.substr(modeEnd);
    }
    return restored;
}

// Records, hidden files, a user's time sheets, an empty folder, a relative
// symbolic link and a private file.
inline void MakeSampleData(const std::string& root, const std::string& user) {
    WriteFileBytes(root + "/Accounts/Acme.dat", "Name=Acme\nRate=9000\n");
    WriteFileBytes(root + "/Tasks/1.dat", "Name=Design\nAccount=Acme\n");
    WriteFileBytes(root + "/Tasks/.lock", "");
    WriteFileBytes(root + "/Options/Options.dat", "IdleMins=30\n");
    WriteFileBytes(root + "/TimeSheets/" + user + "/2026-03-05.csv",
                   "\"2026-03-05\",\"" + user + "\",\"1\",\"09:00:00\",5415,\"\"\r\n");
    WriteFileBytes(root + "/TimeSheets/" + user + "/2026-03-06.csv",
                   "\"2026-03-06\",\"" + user + "\",\"1\",\"\",600,\"call\"\r\n");
    std::filesystem::create_directories(root + "/Empty");
    symlink("Tasks/1.dat", (root + "/current-task").c_str());
    WriteFileBytes(root + "/private.dat", "secret");
    chmod((root + "/private.dat").c_str(), 0600);
}

// The names in the folder that holds `folder` (a restore leaves nothing beside the data folder).
inline std::vector<std::string> NamesBeside(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder).parent_path()))
        names.push_back(entry.path().filename().string());
    return names;
}

// Puts the data folder's parent, with everything in it, on a small tmpfs
// mounted in its place (its contents are parked in `parking` meanwhile), so
// that a restore into it runs out of space. Skip the test unless Mounted().
inline std::unique_ptr<TmpfsMount> DataFolderOnSmallDisk(const std::string& dataFolder, const std::string& parking) {
    namespace fs = std::filesystem;
    const std::string parent = fs::path(dataFolder).parent_path().string();
    fs::rename(parent, parking);
    fs::create_directories(parent);
    auto small = std::make_unique<TmpfsMount>(parent, "256k");
    if (small->Mounted()) fs::copy(parking, parent, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    return small;
}

class RecordingProcess : public ProgressReporter {
public:
    int cancelAfter = -1;  // IsCancelled answers true from this call on (-1: never)
    int cancelQuestions = 0;
    bool progressBegun = false;
    std::vector<std::string> errors;
    std::map<int, std::vector<std::string>> statusLines;

    bool IsCancelled() override { return cancelAfter >= 0 && cancelQuestions++ >= cancelAfter; }
    void Sleep(int) override {}
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void SetStatusText(const std::string& text, int line) override { statusLines[line].push_back(text); }
    void SetProgress(double) override {}
    void BeginProgress() override { progressBegun = true; }
    void EndProgress() override {}
};
