// Who may read and change the program's files: the user alone, whatever the
// file-creation mask; the user's own choices on files made by hand stay.
#include "store/FileModes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/DataStore.h"
#include "store/Xml.h"
#include "store/SettingsStore.h"
#include "store/Startup.h"
#include "store/TimeSheetFile.h"
#include "support/TempHome.h"

namespace {
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs the mask for the life of the object.
struct Umask {
    mode_t previous;
    explicit Umask(mode_t mask) : previous(umask(mask)) {}
    ~Umask() { umask(previous); }
};

// Makes every kind of file the program writes, through its own operations.
struct ProgramFiles {
    std::string data, record, dayFile, settings, shared, temporary;
    explicit ProgramFiles(const TempHome& home) {
        data = ApplicationDataFolder();
        DataStore store = MakeDataStore(data, CacheFolder(), "tester");
        Record account;
        account.CreateNamed(store.accounts, "Acme");
        account.SetText(kFieldName, "Acme");
        EXPECT_TRUE(account.Commit());
        record = data + "/Accounts/Acme.dat";
        EXPECT_TRUE(AppendEntry(store.timeSheets, {"2026-03-05", "tester", "1", "09:00:00", 60, ""}));
        dayFile = data + "/TimeSheets/tester/2026-03-05.csv";
        SetSetting("Settings", "CurrentTask", "1");
        settings = SettingsFolder();
        EXPECT_TRUE(SetSharedSetting("Software", "Installer", "x"));
        shared = SharedFolder() + "/SharedSettings.xml";
        int fd = MakeTemporaryFile(&temporary);
        EXPECT_GE(fd, 0);
        close(fd);
        (void)home;
    }
};
}  // namespace

TEST(FileModes, TheProgramsFoldersAndFilesAreTheUsersAloneWhateverTheMask) {
    for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{002}}) {
        Umask set(mask);
        TempHome home;
        ProgramFiles files(home);
        for (const std::string& folder :
             {home.Path() + "/.local", home.Path() + "/.local/share", home.Path() + "/.config", home.Path() + "/.cache",
              files.data, files.data + "/Accounts", files.data + "/TimeSheets/tester", files.settings, SharedFolder(),
              CacheFolder()})
            EXPECT_EQ(ModeOf(folder), 0700u) << folder << " under mask " << mask;
        for (const std::string& file :
             {files.record, files.dayFile, files.settings + "/preferences", files.shared, files.temporary})
            EXPECT_EQ(ModeOf(file) & ~0600u, 0u) << file << " under mask " << mask;
    }
}

// As root, a child process that has become another user ("nobody") tries to
// read and change the data of a user whose home folder others may enter.
TEST(FileModes, AnotherLocalUserCanNeitherReadNorChangeTheData) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    TempHome home;
    ASSERT_EQ(chmod(home.Path().c_str(), 0755), 0);  // a home folder as Debian makes it
    ProgramFiles files(home);
    pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
        int reached = 0;
        if (open(files.record.c_str(), O_WRONLY) >= 0) reached |= 1;
        if (open(files.dayFile.c_str(), O_RDONLY) >= 0) reached |= 2;
        if (open((files.data + "/Accounts/Forged.dat").c_str(), O_WRONLY | O_CREAT, 0666) >= 0) reached |= 4;
        if (unlink(files.dayFile.c_str()) == 0) reached |= 8;
        if (mkdir((home.Path() + "/.local/bin").c_str(), 0777) == 0) reached |= 16;
        if (open((files.settings + "/preferences").c_str(), O_RDONLY) >= 0) reached |= 32;
        _exit(reached);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bits of what the other user reached";
}

TEST(FileModes, ARewriteKeepsAHandMadeModeButNeverLetsOthersWrite) {
    TempHome home;
    const struct {
        mode_t before, after;
    } cases[] = {{0640, 0640}, {0600, 0600}, {0644, 0644}, {0666, 0644}, {0664, 0644}};
    for (const auto& c : cases) {
        std::string path = home.Path() + "/file.dat";
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        ASSERT_EQ(chmod(path.c_str(), c.before), 0);
        ASSERT_TRUE(ReplaceFileAtomically(path, "new", kPrivateFileMode));
        EXPECT_EQ(ModeOf(path), c.after) << std::oct << c.before;
        EXPECT_EQ(ReadFileBytes(path), "new");
    }
}

// Data left by an earlier version (folders 0777, files 0666) keeps working
// and loses the write access of others at the next start.
TEST(FileModes, OldSharedDataIsTakenBackAtStartAndStillReads) {
    Umask set(0);
    TempHome home;
    const std::string data = home.DataFolder();
    ASSERT_TRUE(MakeFolders(data + "/Accounts", 0777));
    ASSERT_TRUE(WriteFileBytes(data + "/Accounts/Acme.dat", "Name=Acme"));
    ASSERT_EQ(chmod((data + "/Accounts/Acme.dat").c_str(), 0666), 0);
    ASSERT_TRUE(WriteFileBytes(data + "/notes.txt", "mine"));
    ASSERT_EQ(chmod((data + "/notes.txt").c_str(), 0640), 0);  // a hand-made choice
    const std::string outside = home.Path() + "/outside.txt";
    ASSERT_TRUE(WriteFileBytes(outside, "not the program's"));
    ASSERT_EQ(chmod(outside.c_str(), 0666), 0);
    ASSERT_EQ(symlink(outside.c_str(), (data + "/link").c_str()), 0);
    ASSERT_TRUE(MakeFolders(SettingsFolder(), 0755));
    ASSERT_EQ(chmod(SettingsFolder().c_str(), 0755), 0);

    MakeOwnFoldersPrivate();
    EXPECT_EQ(ModeOf(data), 0755u);
    EXPECT_EQ(ModeOf(data + "/Accounts"), 0755u);
    EXPECT_EQ(ModeOf(data + "/Accounts/Acme.dat"), 0644u);
    EXPECT_EQ(ModeOf(data + "/notes.txt"), 0640u);
    EXPECT_EQ(ModeOf(outside), 0666u) << "links are not followed";
    EXPECT_EQ(ModeOf(SettingsFolder()), 0700u) << "the settings hold the mail password";

    Record account;
    ASSERT_TRUE(account.Open(RecordList(data, "Accounts"), "Acme"));
    EXPECT_EQ(account.GetText(kFieldName, ""), "Acme");
    account.SetText(kFieldName, "Acme Ltd");
    EXPECT_TRUE(account.Commit());
}
