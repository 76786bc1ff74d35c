/*
 * Does the start-up work that needs no window: copies the arguments and sets the locale and
 * open-file limit, moves the old shared folder's contents once, clears abandoned temporary saves,
 * narrows folder permissions, and on first run fills the "Options" record. The installer path runs
 * in two steps: NeedsInstallerStep reads the version records from one settings snapshot, and
 * RunInstallerStep copies the support files and writes the new records through one SettingsChange
 * ending in Write.
 */
#include "store/Startup.h"

#include <clocale>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"

// Given to this file alone, so that a new version recompiles nothing else.
const char* const kProgramVersion = STINTWISE_VERSION;

namespace fs = std::filesystem;

namespace {

bool FolderExists(const std::string& path) {
    // stat follows symbolic links, so a link to a folder also counts as a folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Copies the contents of from into to (sub folders and files, recursively,
// existing files replaced). Errors are ignored: whatever can be copied is.
void CopyFolderContents(const std::string& from, const std::string& to) {
    std::error_code ignored;
    // The error_code overload keeps fs::copy from throwing; the error it reports is dropped.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
}

void SetLocaleFromEnvironment() {
    // "" takes the locale from the environment; when that names a locale that is not available,
    // setlocale returns null and "C" is set instead.
    if (!std::setlocale(LC_ALL, "")) std::setlocale(LC_ALL, "C");
}

void RaiseOpenFileLimit() {
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    // Examples: a hard limit of 512 gives a soft limit of 512, and an unlimited hard limit gives
    // 1024. A soft limit already above 1024 is also set to 1024.
    rlim_t wanted = 1024;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) wanted = limit.rlim_max;
    limit.rlim_cur = wanted;
    setrlimit(RLIMIT_NOFILE, &limit);
}
}  // namespace

std::vector<std::string> SetUpProcess(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        // Only the second argument is checked; a "-psn" argument in any other place is kept.
        if (i == 1 && std::string_view(argv[i]).substr(0, 4) == "-psn") continue;
        arguments.emplace_back(argv[i]);
    }
    SetLocaleFromEnvironment();
    RaiseOpenFileLimit();
    return arguments;
}

bool IsInstallerRun(const std::vector<std::string>& arguments) {
    // arguments[0] is the program name.
    return arguments.size() > 1 && arguments[1] == "-installer";
}

void MigrateSharedFolder(const std::string& oldSharedFolder) {
    std::string shared = JoinPath(ApplicationDataFolder(), "Shared");
    std::string marker = JoinPath(shared, ".SharedFolderMigrated");
    // The marker makes the whole step run once; it is written last, so a run stopped before that
    // point repeats the step.
    if (access(marker.c_str(), F_OK) == 0) return;
    // An existing "Shared" folder is never filled from the old place, so its files are not
    // replaced.
    if (FolderExists(oldSharedFolder) && !FolderExists(shared)) {
        MakeFolders(shared, kPrivateFolderMode);
        CopyFolderContents(oldSharedFolder, shared);
    }
    // "Shared" is made even when nothing was copied, because the marker file is written inside it.
    MakeFolders(shared, kPrivateFolderMode);
    ReplaceFileAtomically(marker, "", kPrivateFileMode);
}

void RemoveAbandonedSaves() {
    constexpr int64_t kHour = 3600;
    RemoveAbandonedTemporaryFiles(ApplicationDataFolder(), kHour);
    RemoveAbandonedTemporaryFiles(SettingsFolder(), kHour);
}

void MakeOwnFoldersPrivate() {
    RemoveOthersWriteAccess(ApplicationDataFolder());
    RemoveOthersWriteAccess(CacheFolder());
    MakePrivateFolder(SettingsFolder());
}

std::string ExecutablePath() {
    std::error_code error;
    // On failure the path is empty. InstalledSupportFolder then uses the build's folder, and the
    // stat in NeedsInstallerStep fails and gives false.
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string InstalledSupportFolder(const std::string& executablePath) {
    if (!executablePath.empty()) {
        // Example: /opt/sw/bin/stintwise gives /opt/sw/share/stintwise/install.
        fs::path beside = fs::path(executablePath).parent_path().parent_path() / "share/stintwise/install";
        if (FolderExists(beside.string())) return beside.string();
    }
    return std::string(STINTWISE_INSTALL_SHARE_DIR) + "/install";
}

bool NeedsInstallerStep(const std::string& executablePath) {
    const SettingsSnapshot settings;
    const int installDate = ReadSetting(settings, SettingKeys::kInstallDate);
    // A stored value equal to the default is taken as no install date.
    if (installDate == SettingKeys::kInstallDate.defaultValue) return true;
    if (ReadSetting(settings, SettingKeys::kCurrentVersion) != kProgramVersion) return true;
    struct stat info;
    return stat(executablePath.c_str(), &info) == 0 && installDate < info.st_ctime;
}

void RunInstallerStep(const std::string& supportFolder) {
    std::string shared = SharedFolder();
    MakeFolders(shared, kPrivateFolderMode);
    if (FolderExists(supportFolder)) CopyFolderContents(supportFolder, shared);

    using namespace SettingKeys;
    // Read before the change, so "PreviousVersion" gets the version that was installed before this
    // run.
    const std::string oldVersion = ReadSetting(kCurrentVersion);
    SettingsChange change;
    change.Remove(kThanks).Set(kInstallDate, static_cast<int>(Clock::Now()));
    // On a first install the old version is empty, and an unchanged version records no previous
    // version.
    if (!oldVersion.empty() && oldVersion != kProgramVersion) change.Set(kPreviousVersion, oldVersion);
    change.Set(kCurrentVersion, kProgramVersion).Write();
}

RecordList OptionsList() { return RecordList(ApplicationDataFolder(), "Options"); }

bool InitializeOptionsRecord(const std::function<void(Record& options)>& seedRegionalDefaults) {
    Record options;
    options.OpenOrCreate(OptionsList(), "Options");
    // Once the flag is set, nothing is seeded or written again.
    if (ReadOption(options, SettingKeys::kOptionsSeeded)) return false;
    if (seedRegionalDefaults) seedRegionalDefaults(options);
    // The flag is saved in the same Commit as the seeded values.
    WriteOption(options, SettingKeys::kOptionsSeeded, true);
    options.Commit();
    return true;
}
