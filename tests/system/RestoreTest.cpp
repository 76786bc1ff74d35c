/*
 * Tests RestoreData, which asks for confirmation and a backup folder and checks the folder's
 * marker and record lists. It then puts the current data aside with a RestoreSafeguard, copies the
 * backup in, and may rename another user's time sheets to the current user. ScriptedRestore
 * answers the questions from fields each test sets and records what it was shown, while the copy
 * runs for real through ProcessRestoreFolderTree. Results are compared with Expected, built from
 * the backup's snapshot as a restore should leave it. Other cases kill a forked child partway
 * through and check that RecoverInterruptedRestore puts the previous data back.
 */
#include "system/Restore.h"

#include "FolderFixtures.h"
#include "store/Clock.h"
#include "support/TmpfsMount.h"
#include "system/Backup.h"

#include <csignal>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Answers the restore's questions from a script and records what it was told;
// the copy runs for real through ProcessCopyFolderTree.
class ScriptedRestore : public RestoreQuestions {
public:
    // ConfirmRestore's answer; false makes RestoreData return false before anything changes.
    bool confirm = true;
    std::string chosenFolder;  // empty: the chooser is cancelled
    // Answers are used one per owner question; once the queue is empty, every further question is
    // answered no.
    std::deque<bool> ownerAnswers;
    std::vector<std::string> ownerQuestions;
    std::vector<std::string> messages;  // "title: text"
    RecordingProcess process;

    bool ConfirmRestore() override { return confirm; }
    bool ChooseBackupFolder(std::string* folder) override {
        *folder = chosenFolder;
        return !chosenFolder.empty();
    }
    void ShowMessage(const std::string& title, const std::string& text) override {
        messages.push_back(title + ": " + text);
    }
    // Records the question text built by TimeSheetOwnerQuestion, then takes the front answer, or
    // no when none is left.
    bool ConfirmTimeSheetOwner(const std::string& folderName) override {
        ownerQuestions.push_back(TimeSheetOwnerQuestion(folderName));
        bool yes = !ownerAnswers.empty() && ownerAnswers.front();
        if (!ownerAnswers.empty()) ownerAnswers.pop_front();
        return yes;
    }
    OperationResult CopyFolderTree(const std::string& source, const std::string& destination) override {
        return ProcessRestoreFolderTree(process, source, destination);
    }
};

// Drops the hidden entries whose names start with the restore's mark prefix, which Begin leaves
// both in the emptied data folder and in the folder put aside.
TreeSnapshot WithoutRestoreMarks(TreeSnapshot snapshot) {
    std::erase_if(snapshot, [](const auto& entry) { return entry.first.rfind(".stintwise-restore-", 0) == 0; });
    return snapshot;
}

const char* const kSuccess =
    "Data Restore Success: Please select the account you want to start working with from the Accounts drop down menu.";
const char* const kFailure = "Data Restore Unsuccessful: There was an error when restoring the data.";

class RestoreTest : public ::testing::Test {
protected:
    // The clock is fixed so anything the restore derives from it repeats between runs. The backup
    // belongs to one user and the data to another, each with an extra account record that tells
    // them apart, and the chooser is preset to the backup.
    RestoreTest() {
        Clock::SetForTesting(1772712000);
        data = home.DataFolder();
        backup = home.Path() + "/usb/Stintwise-Backup-2026-03-05";
        MakeBackupBy("anna");
        MakeSampleData(data, "ben");
        WriteFileBytes(data + "/Accounts/Current.dat", "Name=Current\n");
        ui.chosenFolder = backup;
    }
    ~RestoreTest() override { Clock::UseSystemClock(); }

    // A backup as a backup by this user would leave it: the data and the marker.
    void MakeBackupBy(const std::string& user) {
        // The backup is rebuilt from nothing so a previous owner's time sheet folder does not
        // linger when the owner changes.
        fs::remove_all(backup);
        MakeSampleData(backup, user);
        WriteFileBytes(backup + "/Accounts/Backed.dat", "Name=Backed\n");
        WriteFileBytes(backup + "/" + kBackupMarkerName, " ");
    }

    // The backup's tree as restored for the user: without the marker, with
    // the time sheet folder renamed when adopted.
    TreeSnapshot Expected(const std::string& from, const std::string& to) {
        // Applies AsRestored (folders 0700, files masked to 0600, links dropped) and skips the
        // marker. When from is given, each path under TimeSheets/from is moved under
        // TimeSheets/to.
        TreeSnapshot expected;
        for (const auto& [original, what] : AsRestored(SnapshotTree(backup))) {
            std::string path = original;
            if (path == kBackupMarkerName) continue;
            std::string prefix = "TimeSheets/" + from;
            if (!from.empty() && path.compare(0, prefix.size(), prefix) == 0)
                path = "TimeSheets/" + to + path.substr(prefix.size());
            expected[path] = what;
        }
        return expected;
    }

    // Nothing is left beside the data folder (no folder kept aside).
    std::vector<std::string> BesideData() { return NamesBeside(data); }

    TempHome home;
    std::string data, backup;
    ScriptedRestore ui;
};

// With the same owner, no question is asked and the data equals the backup as restored. Only the
// data folder remains in its parent, so the folder put aside was removed.
TEST_F(RestoreTest, ABackupOfTheSameUserReplacesTheDataWithoutQuestions) {
    MakeBackupBy("ben");
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_EQ(SnapshotTree(data), Expected("", ""));
    EXPECT_TRUE(ui.ownerQuestions.empty());
    EXPECT_EQ(ui.messages, std::vector<std::string>{kSuccess});
    EXPECT_EQ(BesideData(), std::vector<std::string>{"Stintwise"});
    EXPECT_TRUE(IsBackupFolder(backup)) << "the backup itself is untouched";
}

// One question about the backup's user; answering yes moves those time sheets under the current
// user's name.
TEST_F(RestoreTest, AnotherUsersTimeSheetsAreAdoptedWhenConfirmed) {
    ui.ownerAnswers = {true};
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_EQ(ui.ownerQuestions,
              std::vector<std::string>{"If you want to restore timesheets, please confirm that \"anna\" is you."});
    EXPECT_EQ(SnapshotTree(data), Expected("anna", "ben")) << "every file of the backup, anna's days now ben's";
}

// Answering no still succeeds, but the other user's folder keeps its own name and no folder for
// the current user is made.
TEST_F(RestoreTest, ANewUserStartsWithoutTimeSheets) {
    ui.ownerAnswers = {false};
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_EQ(ui.ownerQuestions.size(), 1u);
    EXPECT_EQ(SnapshotTree(data), Expected("", ""));
    EXPECT_FALSE(fs::exists(data + "/TimeSheets/ben"));
}

// Three user folders and a plain file are in TimeSheets, and the plain file is never asked about.
// The answers no then yes stop the asking after two questions, leaving the third answer unused.
// The adopted name is read from between the quotes of the second question, since the test does not
// rely on the order of asking.
TEST_F(RestoreTest, EachOtherUserIsAskedAboutUntilOneIsConfirmed) {
    WriteFileBytes(backup + "/TimeSheets/carl/2026-01-02.csv", "x\r\n");
    WriteFileBytes(backup + "/TimeSheets/dora/2026-01-03.csv", "y\r\n");
    WriteFileBytes(backup + "/TimeSheets/notes.txt", "a plain file is no user");
    ui.ownerAnswers = {false, true, true};
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    ASSERT_EQ(ui.ownerQuestions.size(), 2u);
    std::string adopted = ui.ownerQuestions[1].substr(ui.ownerQuestions[1].find('"') + 1);
    adopted = adopted.substr(0, adopted.find('"'));
    EXPECT_EQ(SnapshotTree(data), Expected(adopted, "ben"));
}

// When a folder for the current user already exists, AdoptTimeSheets still returns the confirmed
// name but leaves both folders as they were; with an empty login it returns empty.
TEST(AdoptTimeSheets, AnExistingFolderOfTheUserIsNotReplaced) {
    TempHome home;
    std::string data = home.DataFolder();
    WriteFileBytes(data + "/TimeSheets/anna/2026-03-05.csv", "anna's\r\n");
    WriteFileBytes(data + "/TimeSheets/ben/2026-03-05.csv", "ben's\r\n");
    TreeSnapshot before = SnapshotTree(data);
    ScriptedRestore ui;
    ui.ownerAnswers = {true};
    EXPECT_EQ(AdoptTimeSheets(data, "ben", ui), "anna");
    EXPECT_EQ(SnapshotTree(data), before);
    EXPECT_EQ(AdoptTimeSheets(data, "", ui), "") << "without a login name there is nobody to give them to";
}

// Refusing the confirmation or cancelling the chooser returns false, shows no message and changes
// nothing.
TEST_F(RestoreTest, WithoutConfirmationOrFolderNothingHappens) {
    TreeSnapshot before = SnapshotTree(data);
    ui.confirm = false;
    EXPECT_FALSE(RestoreData(data, "ben", ui));
    ui.confirm = true;
    ui.chosenFolder.clear();
    EXPECT_FALSE(RestoreData(data, "ben", ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(SnapshotTree(data), before);
}

// Without the marker, the folder is refused with a message and the data is untouched.
TEST_F(RestoreTest, AFolderWithoutTheMarkerIsRefused) {
    fs::remove(backup + "/" + kBackupMarkerName);
    TreeSnapshot before = SnapshotTree(data);
    EXPECT_FALSE(RestoreData(data, "ben", ui));
    EXPECT_EQ(ui.messages, std::vector<std::string>{
                               "Invalid backup folder: Selected folder is not a valid Stintwise backup folder!"});
    EXPECT_EQ(SnapshotTree(data), before);
}

// Cancelling at the first, fifth or tenth question must give the failure message, the old data
// exactly and no folder left aside. The counter is reset each round because it keeps counting
// across restores.
TEST_F(RestoreTest, ACancelledCopyPutsThePreviousDataBackExactly) {
    TreeSnapshot before = SnapshotTree(data);
    for (int cancelAfter : {0, 4, 9}) {
        ui.process.cancelAfter = cancelAfter;
        ui.process.cancelQuestions = 0;
        ui.messages.clear();
        EXPECT_FALSE(RestoreData(data, "ben", ui));
        EXPECT_EQ(ui.messages, std::vector<std::string>{kFailure});
        EXPECT_EQ(SnapshotTree(data), before) << "cancelled at question " << cancelAfter;
        EXPECT_EQ(BesideData(), std::vector<std::string>{"Stintwise"});
    }
}

// The chosen backup lives inside the data folder, so once the data is moved aside the source is
// gone and the copy fails. The rollback must still bring back everything, the inner backup
// included.
TEST_F(RestoreTest, AFailedCopyPutsThePreviousDataBackExactly) {
    // A backup kept inside the data folder is gone once the data is put aside.
    std::string inside = data + "/old-backup";
    fs::copy(backup, inside, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ui.chosenFolder = inside;
    TreeSnapshot before = SnapshotTree(data);
    EXPECT_FALSE(RestoreData(data, "ben", ui));
    EXPECT_EQ(ui.messages, std::vector<std::string>{kFailure});
    EXPECT_EQ(SnapshotTree(data), before);
}

// The data folder's parent is put on a 256k tmpfs and a 512 KiB file is added to the backup, so
// the copy runs out of space. Exactly one copy error must name that file, and the old data must
// come back.
TEST_F(RestoreTest, AFullDiskPutsThePreviousDataBackExactly) {
    // A backup bigger than the disk of the data folder.
    const std::unique_ptr<TmpfsMount> small = DataFolderOnSmallDisk(data, home.Path() + "/saved");
    if (!small->Mounted()) GTEST_SKIP() << small->Problem();
    WriteFileBytes(backup + "/Big/big.bin", std::string(512 * 1024, 'x'));
    TreeSnapshot before = SnapshotTree(data);

    EXPECT_FALSE(RestoreData(data, "ben", ui));
    EXPECT_EQ(ui.messages, std::vector<std::string>{kFailure});
    ASSERT_EQ(ui.process.errors.size(), 1u);
    EXPECT_NE(ui.process.errors[0].find("big.bin"), std::string::npos) << ui.process.errors[0];
    EXPECT_EQ(SnapshotTree(data), before);
    EXPECT_EQ(BesideData(), std::vector<std::string>{"Stintwise"});
}

// The restore must create the data folder when it is missing, and on the second run its parent
// folder as well.
TEST_F(RestoreTest, WorksWhenThereIsNoDataYet) {
    MakeBackupBy("ben");
    fs::remove_all(data);
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_EQ(SnapshotTree(data), Expected("", ""));
    // Nor the folder that holds the data folder.
    fs::remove_all(fs::path(data).parent_path());
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_EQ(SnapshotTree(data), Expected("", ""));
}

// A restore killed (kill -9) at each stage: the next start puts the previous
// data back unless the restore had already been committed.
TEST_F(RestoreTest, ARestoreKilledHalfWayIsUndoneAtTheNextStart) {
    // A full copy is kept outside the data so each case can start again from the same tree.
    const TreeSnapshot before = SnapshotTree(data);
    const std::string kept = home.Path() + "/kept";
    fs::copy(data, kept, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // hadData says whether the data folder exists before Begin; undone is what recovery is
    // expected to return.
    const struct {
        const char* stage;
        bool hadData;
        std::function<void(RestoreSafeguard&)> steps;
        bool undone;
    } cases[] = {
        {"moved aside", true, [](RestoreSafeguard& guard) { guard.Begin(); }, true},
        {"half copied", true,
         [&](RestoreSafeguard& guard) {
             guard.Begin();
             WriteFileBytes(data + "/Accounts/Backed.dat", "Name=Backed\n");
         },
         true},
        {"copied, not committed", true,
         [&](RestoreSafeguard& guard) {
             guard.Begin();
             static_cast<void>(ProcessRestoreFolderTree(ui.process, backup, data));
         },
         true},
        {"no data before, half copied", false,
         [&](RestoreSafeguard& guard) {
             guard.Begin();
             WriteFileBytes(data + "/Accounts/Backed.dat", "Name=Backed\n");
         },
         true},
        {"committed", true,
         [&](RestoreSafeguard& guard) {
             guard.Begin();
             WriteFileBytes(data + "/restored", "x");
             guard.Commit();
         },
         false},
    };
    for (const auto& killed : cases) {
        fs::remove_all(data);
        if (killed.hadData) fs::copy(kept, data, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // The child runs the steps and kills itself with SIGKILL, so no destructor runs and the
        // safeguard cannot roll back. The parent then recovers as the next start would.
        pid_t child = fork();
        if (child == 0) {
            RestoreSafeguard guard(data);
            killed.steps(guard);
            raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << killed.stage;

        // Recovery returns true only when it undid something, and a committed restore is kept. A
        // second call must find nothing, and nothing may remain beside the data folder.
        EXPECT_EQ(RecoverInterruptedRestore(data), killed.undone) << killed.stage;
        if (!killed.undone)
            EXPECT_TRUE(fs::exists(data + "/restored")) << killed.stage;
        else if (killed.hadData)
            EXPECT_EQ(SnapshotTree(data), before) << killed.stage;
        else
            EXPECT_FALSE(fs::exists(data)) << killed.stage;
        for (const std::string& name : BesideData()) EXPECT_EQ(name, "Stintwise") << killed.stage;  // no leftovers
        EXPECT_FALSE(RecoverInterruptedRestore(data)) << "nothing left to undo after " << killed.stage;
    }
}

// Only folders that hold the note's token are ever moved or removed: an
// empty, foreign or older note, or one whose token no folder holds, changes
// nothing, whatever folder it names.
TEST_F(RestoreTest, ANoteWithoutTheRestoresFoldersIsLeftAlone) {
    // A numbered folder beside the data looks like one a restore would put aside. Each note
    // written to the data path plus .restoring must leave both that folder and the data untouched.
    // The notes are empty, garbage, a bare path, a token with a path whose folder lacks it, a
    // token with empty lines and a committed note.
    const TreeSnapshot before = SnapshotTree(data);
    const std::string parent = fs::path(data).parent_path().string();
    fs::create_directories(home.Path() + "/elsewhere/123");
    WriteFileBytes(parent + "/1772712000/Accounts/Old.dat", "Name=Old\n");
    const TreeSnapshot numbered = SnapshotTree(parent + "/1772712000");
    const std::string token(32, 'a');
    for (const std::string& note : {std::string(), std::string("garbage"), home.Path() + "/elsewhere/123",
                                    parent + "/x1", parent + "/1772712000", token + "\n" + parent + "/1772712000\n\n",
                                    token + "\n\n\n", token + "\n" + parent + "/1772712000\ncommitted\n"}) {
        WriteFileBytes(data + ".restoring", note);
        EXPECT_FALSE(RecoverInterruptedRestore(data)) << note;
        EXPECT_EQ(SnapshotTree(data), before) << note;
        EXPECT_EQ(SnapshotTree(parent + "/1772712000"), numbered) << note;
    }
}

// Two marked folders have no usable record lists: one holds only the marker, and one has its Tasks
// folder as a link into the live data. Both must be refused like an unmarked folder.
TEST_F(RestoreTest, ABackupWithoutTheRecordListsIsRefused) {
    const TreeSnapshot before = SnapshotTree(data);
    const std::string onlyMarker = home.Path() + "/usb/Stintwise-Backup-2026-03-04";
    WriteFileBytes(onlyMarker + "/" + kBackupMarkerName, " ");
    const std::string linkedList = home.Path() + "/usb/Stintwise-Backup-2026-03-03";
    MakeSampleData(linkedList, "ben");
    WriteFileBytes(linkedList + "/" + kBackupMarkerName, " ");
    fs::remove_all(linkedList + "/Tasks");
    fs::create_directory_symlink(data + "/Tasks", linkedList + "/Tasks");
    for (const std::string& folder : {onlyMarker, linkedList}) {
        ui.chosenFolder = folder;
        ui.messages.clear();
        EXPECT_FALSE(RestoreData(data, "ben", ui)) << folder;
        EXPECT_EQ(ui.messages, std::vector<std::string>{
                                   "Invalid backup folder: Selected folder is not a valid Stintwise backup folder!"});
        EXPECT_EQ(SnapshotTree(data), before) << folder;
    }
}

// A record in a backup that is a link to another file (here a secret of the
// user's) would become that file's contents in the data.
TEST_F(RestoreTest, LinksInABackupAreNotRestored) {
    // A file link and a folder link are added to the backup. Neither may appear in the data, and
    // the rest is restored as usual.
    WriteFileBytes(home.Path() + "/secret", "Name=Secret\n");
    fs::create_symlink(home.Path() + "/secret", backup + "/Accounts/Evil.dat");
    fs::create_directory_symlink(home.Path(), backup + "/TimeSheets/home");
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data + "/Accounts/Evil.dat")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(data + "/TimeSheets/home")));
    EXPECT_EQ(SnapshotTree(data), Expected("", ""));
}

// A data folder kept elsewhere through a link: the restore fills the link's
// target and the link stays; a killed restore is undone there as well.
TEST_F(RestoreTest, ADataFolderThatIsALinkIsRestoredIntoItsTarget) {
    // The data path becomes a link to a folder elsewhere. The restore must fill the target, keep
    // the link and leave nothing beside the target.
    const std::string target = home.Path() + "/elsewhere/Stintwise";
    fs::create_directories(fs::path(target).parent_path());
    fs::rename(data, target);
    fs::create_directory_symlink(target, data);
    MakeBackupBy("ben");
    ASSERT_TRUE(RestoreData(data, "ben", ui));
    EXPECT_TRUE(fs::is_symlink(data));
    EXPECT_EQ(fs::read_symlink(data), target);
    EXPECT_EQ(SnapshotTree(target), Expected("", ""));
    EXPECT_EQ(NamesBeside(target), std::vector<std::string>{"Stintwise"});

    const TreeSnapshot restored = SnapshotTree(target);
    // The child begins a second restore through the link and is killed. Recovery must return the
    // target to its restored state with the link still in place.
    pid_t child = fork();
    if (child == 0) {
        RestoreSafeguard guard(data);
        guard.Begin();
        WriteFileBytes(data + "/half", "x");
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(RecoverInterruptedRestore(data));
    EXPECT_TRUE(fs::is_symlink(data));
    EXPECT_EQ(SnapshotTree(target), restored);
    EXPECT_EQ(NamesBeside(target), std::vector<std::string>{"Stintwise"});
}

// Begin leaves only the restore's mark in the data folder and moves the old contents to
// AsideFolder. Leaving scope without Commit discards the half-restored file and puts the data
// back. The path is given with a trailing slash.
TEST(RestoreSafeguard, DestroyedWithoutCommitPutsTheDataBack) {
    TempHome home;
    std::string data = home.DataFolder();
    MakeSampleData(data, "ann");
    TreeSnapshot before = SnapshotTree(data);
    {
        RestoreSafeguard safeguard(data + "/");
        ASSERT_TRUE(safeguard.Begin());
        // Both folders carry the restore's mark (a hidden file) besides the data.
        EXPECT_EQ(WithoutRestoreMarks(SnapshotTree(data)), TreeSnapshot());
        EXPECT_EQ(WithoutRestoreMarks(SnapshotTree(safeguard.AsideFolder())), before);
        WriteFileBytes(data + "/half-restored", "x");
    }
    EXPECT_EQ(SnapshotTree(data), before);
}

}  // namespace
