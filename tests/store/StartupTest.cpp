/*
 * Checks where the program keeps its files and what it does at start-up. The DataLocations tests
 * derive folders from HOME, the XDG variables, user-dirs.dirs and the password database. The
 * Startup tests cover argument filtering, the open-file limit, the one-time shared folder
 * migration, the installer step with its version records, and the first-run options record.
 * TempHome supplies a private home with data, config and cache folders, and ClockReset restores
 * the real clock after a test fixes the time for installer dates.
 */
#include "store/Startup.h"

#include <cstdlib>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/TempHome.h"

namespace {
// Keeps every permission bit, setuid, setgid and sticky included, and gives 0 when stat fails, so
// a missing path never matches an expected mode.
mode_t PermissionsOf(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Restores the system clock on scope exit, so a test that calls Clock::SetForTesting cannot leave
// a fixed time to later tests, even when an assertion ends it early.
struct ClockReset {
    ~ClockReset() { Clock::UseSystemClock(); }
};
}  // namespace

TEST(DataLocations, FoldersFollowHomeAndXdgVariables) {
    TempHome home;
    EXPECT_EQ(HomeFolder(), home.Path());
    EXPECT_EQ(ApplicationSupportFolder(), home.Path() + "/.local/share");
    EXPECT_EQ(ApplicationDataFolder(), home.DataFolder());
    // The data folder is created private to its owner.
    EXPECT_EQ(PermissionsOf(home.DataFolder()), 0700u);
    EXPECT_EQ(SharedFolder(), home.DataFolder() + "/Shared");
    EXPECT_EQ(SettingsFolder(), home.ConfigHome() + "/com.orvanesoft.stintwise");
    EXPECT_EQ(CacheFolder(), home.CacheHome() + "/com.orvanesoft.stintwise");

    // A relative XDG_DATA_HOME is ignored and the HOME-based default is kept.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(ApplicationSupportFolder(), home.Path() + "/.local/share");
    unsetenv("HOME");
    EXPECT_FALSE(HomeFolder().empty());  // from the password database
}

TEST(DataLocations, LoginNameAndTimeSheetFolder) {
    TempHome home;
    // An empty LOGNAME counts as unset, so USER is used next.
    setenv("LOGNAME", "", 1);
    setenv("USER", "fallback", 1);
    EXPECT_EQ(LoginName(), "fallback");
    unsetenv("USER");
    // With neither variable set, the name comes from the password database entry of the real user
    // id.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(LoginName(), user->pw_name) << "cron, services and env -i set neither variable";
    setenv("LOGNAME", "ann", 1);
    EXPECT_EQ(LoginName(), "ann");

    // Colons, slashes, backslashes, wildcard and quoting characters, the pipe, control bytes and
    // the tab are all dropped, leaving only domainxok.
    EXPECT_EQ(TimeSheetFolderOfUser("do:m/a\\in*x?\"<>|\x01\tok"), home.DataFolder() + "/TimeSheets/domainxok");
}

TEST(DataLocations, JoinPathAddsOneSeparatorAndCutsTo259Bytes) {
    // A slash is added only when the first part ends in neither a slash nor a backslash.
    EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
    EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(JoinPath("C:\\a\\", "b"), "C:\\a\\b");
    // The cut to 259 bytes keeps 258 of the x's plus the added slash, so nothing of the second
    // part survives.
    EXPECT_EQ(JoinPath(std::string(300, 'x'), "b"), std::string(258, 'x') + "/");
    EXPECT_EQ(JoinPath("/a", std::string(300, 'y')).size(), 259u);
}

TEST(DataLocations, DocumentsFolderFromUserDirsEnvironmentOrDefault) {
    TempHome home;
    // With no variable and no user-dirs.dirs file, the default is Documents under the home folder.
    EXPECT_EQ(DocumentsFolder(), home.Path() + "/Documents");
    // Only the XDG_DOCUMENTS_DIR line applies, and $HOME in its value is replaced by the home
    // path.
    ASSERT_TRUE(WriteFileBytes(home.ConfigHome() + "/user-dirs.dirs",
                               "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
    EXPECT_EQ(DocumentsFolder(), home.Path() + "/Papers");
    // The environment variable takes priority over the file.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(DocumentsFolder(), "/srv/docs");
}

TEST(DataLocations, TemporaryFilesAreUniqueAndPrivate) {
    TempHome home;
    std::string first, second;
    int a = MakeTemporaryFile(&first);
    int b = MakeTemporaryFile(&second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    close(a);
    close(b);
    EXPECT_NE(first, second);
    // rfind with position 0 can only match at the start, so this checks that the name begins with
    // the cache folder followed by 0.
    EXPECT_EQ(first.rfind(home.CacheHome() + "/com.orvanesoft.stintwise/0", 0), 0u);
    // The temporary file is readable and writable by its owner only.
    EXPECT_EQ(PermissionsOf(first), 0600u);
}

TEST(Startup, ProcessSetUp) {
    // Sets a known mask first; umask returns the old mask, which is used to restore it afterwards.
    mode_t previous = umask(022);
    char program[] = "stintwise", psn[] = "-psn_0_12345", installer[] = "-installer", other[] = "x";
    char* withPsn[] = {program, psn, installer};
    // A -psn_ argument in second place is dropped, and the other arguments keep their order.
    std::vector<std::string> kept = SetUpProcess(3, withPsn);
    EXPECT_EQ(kept, (std::vector<std::string>{"stintwise", "-installer"}));
    EXPECT_TRUE(IsInstallerRun(kept));
    // Restoring the earlier mask returns the current one, which shows SetUpProcess left 022
    // unchanged.
    EXPECT_EQ(umask(previous), 022u) << "the user's mask is left as it is";

    char* psnLater[] = {program, other, psn};
    EXPECT_EQ(SetUpProcess(3, psnLater).size(), 3u);  // only the second argument is dropped
    // The installer flag counts only as the first argument after the program name.
    EXPECT_FALSE(IsInstallerRun({"stintwise", "x", "-installer"}));
    EXPECT_FALSE(IsInstallerRun({"stintwise"}));
    umask(previous);

    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // When the hard limit allows it, the soft limit on open files is 1024 after SetUpProcess;
    // where the hard limit is lower, the check is skipped.
    if (limit.rlim_max >= 1024) {
        EXPECT_EQ(limit.rlim_cur, 1024u);
    }
}

TEST(Startup, SharedFolderMigrationRunsOnce) {
    TempHome home;
    std::string old = home.Path() + "/old-shared";
    ASSERT_TRUE(WriteFileBytes(old + "/SharedSettings.xml", "<Distributor/>"));
    ASSERT_TRUE(WriteFileBytes(old + "/sub/file.txt", "nested"));

    // Copies the whole tree, nested folders included, and then writes a marker file into the
    // shared folder.
    MigrateSharedFolder(old);
    std::string shared = home.DataFolder() + "/Shared";
    EXPECT_EQ(ReadFileBytes(shared + "/SharedSettings.xml"), "<Distributor/>");
    EXPECT_EQ(ReadFileBytes(shared + "/sub/file.txt"), "nested");
    EXPECT_EQ(access((shared + "/.SharedFolderMigrated").c_str(), F_OK), 0);

    ASSERT_TRUE(WriteFileBytes(old + "/later.txt", "late"));
    // The marker stops a second migration, so the file added later is not copied.
    MigrateSharedFolder(old);
    EXPECT_NE(access((shared + "/later.txt").c_str(), F_OK), 0);
}

TEST(Startup, MigrationKeepsAnExistingSharedFolderAndStillMarks) {
    TempHome home;
    std::string old = home.Path() + "/old-shared";
    ASSERT_TRUE(WriteFileBytes(old + "/SharedSettings.xml", "old"));
    std::string shared = home.DataFolder() + "/Shared";
    ASSERT_TRUE(WriteFileBytes(shared + "/SharedSettings.xml", "current"));
    MigrateSharedFolder(old);
    // A file already in the shared folder is not overwritten by the old copy.
    EXPECT_EQ(ReadFileBytes(shared + "/SharedSettings.xml"), "current");
    EXPECT_EQ(access((shared + "/.SharedFolderMigrated").c_str(), F_OK), 0);

    TempHome second;  // nothing to migrate: the marker is made all the same
    MigrateSharedFolder(second.Path() + "/no-such-folder");
    EXPECT_EQ(access((second.DataFolder() + "/Shared/.SharedFolderMigrated").c_str(), F_OK), 0);
}

TEST(Startup, InstallerStepCopiesSupportFilesAndWritesVersionRecords) {
    TempHome home;
    ClockReset resetClock;
    std::string support = home.Path() + "/install";
    ASSERT_TRUE(WriteFileBytes(support + "/readme.txt", "support"));
    ASSERT_TRUE(WriteFileBytes(support + "/lang/en.txt", "english"));
    chmod((support + "/readme.txt").c_str(), 0600);
    // This flag must be gone after the installer step.
    SetFlagSetting("Settings", "Thanks", true);

    // Fixes the time that the installer step records as InstallDate.
    Clock::SetForTesting(1'700'000'000);
    RunInstallerStep(support);
    std::string shared = home.DataFolder() + "/Shared";
    EXPECT_EQ(ReadFileBytes(shared + "/lang/en.txt"), "english");
    EXPECT_EQ(PermissionsOf(shared) & 0077, 0u) << "the shared folder stays private";
    EXPECT_EQ(GetSetting("Settings", "CurrentVersion", ""), "1.53");
    EXPECT_EQ(GetIntSetting("Settings", "InstallDate", -1), 1'700'000'000);
    bool existed = true;
    // A first install records no previous version.
    GetSetting("Settings", "PreviousVersion", "", &existed);
    EXPECT_FALSE(existed);
    GetSetting("Settings", "Thanks", "", &existed);
    EXPECT_FALSE(existed);

    // Pretends an older version was installed; the next step moves it to PreviousVersion and
    // writes the running version.
    SetSetting("Settings", "CurrentVersion", "1.40");
    RunInstallerStep(home.Path() + "/missing-install-folder");  // nothing to copy: records still written
    EXPECT_EQ(GetSetting("Settings", "PreviousVersion", ""), "1.40");
    EXPECT_EQ(GetSetting("Settings", "CurrentVersion", ""), "1.53");
}

TEST(Startup, NeedsInstallerStepOnFirstRunNewVersionOrReplacedExecutable) {
    TempHome home;
    ClockReset resetClock;
    std::string executable = home.Path() + "/bin/stintwise";
    ASSERT_TRUE(WriteFileBytes(executable, "program"));
    struct stat info;
    ASSERT_EQ(stat(executable.c_str(), &info), 0);

    // With no install records yet, the step is needed.
    EXPECT_TRUE(NeedsInstallerStep(executable));
    // An install time 10 seconds after the executable's status change counts as covering this
    // copy.
    Clock::SetForTesting(info.st_ctime + 10);
    RunInstallerStep("");
    EXPECT_FALSE(NeedsInstallerStep(executable));

    // A CurrentVersion other than the running version calls for the step again.
    SetSetting("Settings", "CurrentVersion", "1.52");
    EXPECT_TRUE(NeedsInstallerStep(executable));
    SetSetting("Settings", "CurrentVersion", "1.53");

    // An install date earlier than the executable's change time means the file was replaced since
    // the last step.
    SetIntSetting("Settings", "InstallDate", static_cast<int>(info.st_ctime) - 10);  // a newer copy arrived since
    EXPECT_TRUE(NeedsInstallerStep(executable));
}

TEST(Startup, SupportFolderBesideTheExecutableIsPreferred) {
    TempHome home;
    // With no share folder beside the executable, the compiled-in install share folder is used.
    EXPECT_EQ(InstalledSupportFolder(home.Path() + "/bin/stintwise"),
              std::string(STINTWISE_INSTALL_SHARE_DIR) + "/install");
    // Creates the install folder under share one level above bin; once it exists it is chosen.
    ASSERT_EQ(RunCommand("mkdir -p '" + home.Path() + "/share/stintwise/install'"), 0);
    EXPECT_EQ(InstalledSupportFolder(home.Path() + "/bin/stintwise"), home.Path() + "/share/stintwise/install");
}

TEST(Startup, OptionsRecordIsFilledOnTheFirstRunOnly) {
    TempHome home;
    int seeded = 0;
    auto seed = [&](Record& options) {
        ++seeded;
        options.SetText("CurrencySymbol", "\xe2\x82\xac");
    };
    // The first call finds no Init field, runs the seed and returns true; the second sees Init and
    // returns false without seeding.
    EXPECT_TRUE(InitializeOptionsRecord(seed));
    EXPECT_FALSE(InitializeOptionsRecord(seed));
    EXPECT_EQ(seeded, 1);
    // The record file holds its fields joined by &, with non-ASCII bytes percent-escaped in
    // uppercase hex, plus the Init=1 field that marks it as filled.
    EXPECT_EQ(ReadFileBytes(home.DataFolder() + "/Options/Options.dat"), "CurrencySymbol=%E2%82%AC&Init=1");
    // Once the record is filled, even a null seed returns false.
    EXPECT_TRUE(InitializeOptionsRecord(nullptr) == false);
}
