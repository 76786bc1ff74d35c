/*
 * Exercises backup. PrepareBackupFolder picks and checks a dated folder at a destination.
 * ProcessCopyFolderTree copies the data tree into it while reporting to a RecordingProcess, and
 * ProcessBackUpData also leaves the marker file that IsBackupFolder looks for. Each test gets a
 * fresh temporary home with sample data and an empty destination, so every case starts from the
 * same tree. Copies are judged by comparing SnapshotTree maps, which hold the kind, mode and
 * contents or link target of each relative path. Cases that need a read-only folder mount a tmpfs
 * and are skipped when mounting is not possible.
 */
#include "system/Backup.h"
#include "store/DataLocations.h"

#include "FolderFixtures.h"
#include "support/TmpfsMount.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr std::time_t kMarch5Noon = 1772712000;  // 2026-03-05 12:00:00 UTC

class BackupTest : public ::testing::Test {
protected:
    // The destination is under the temporary home beside the data folder, not inside it, because a
    // destination inside the data is refused with kInsideData. The sample data has plain files, a
    // hidden file, an empty folder, a relative link and a mode-0600 file.
    BackupTest() {
        data = home.DataFolder();
        destination = home.Path() + "/usb";
        fs::create_directories(destination);
        MakeSampleData(data, "anna");
    }

    TempHome home;
    std::string data, destination;
    // Collects errors, status lines and whether progress began; cancelAfter stays -1 unless a test
    // sets it, so by default nothing is cancelled.
    RecordingProcess process;
};

// The snapshots must match entry for entry, modes and link targets included, so a link copied as
// the file it points to would show up as a difference.
TEST_F(BackupTest, CopiesTheWholeTreeWithLinksAsLinks) {
    std::string copy = destination + "/copy";
    fs::create_directories(copy);
    ASSERT_EQ(ProcessCopyFolderTree(process, data, copy), OperationResult::Done);
    EXPECT_EQ(SnapshotTree(copy), SnapshotTree(data));
    EXPECT_TRUE(fs::is_symlink(copy + "/current-task"));
    EXPECT_TRUE(process.errors.empty());
    EXPECT_TRUE(process.progressBegun);
    EXPECT_EQ(process.statusLines[0], std::vector<std::string>{"Copy folder..."});
    EXPECT_EQ(process.statusLines[1].front(), "Stintwise");
}

// The second preparation is eleven hours after the first and must name the same folder. The second
// copy therefore runs over an existing backup: the changed file and the retargeted link must
// replace their earlier copies.
TEST_F(BackupTest, ASecondCopyOnTheSameDayReplacesWhatChanged) {
    std::string backup;
    ASSERT_EQ(PrepareBackupFolder(BackupChoice::kRemovableDrive, destination, kMarch5Noon, &backup), BackupCheck::kOk);
    EXPECT_EQ(backup, destination + "/Stintwise-Backup-2026-03-05");
    ASSERT_EQ(ProcessCopyFolderTree(process, data, backup), OperationResult::Done);

    WriteFileBytes(data + "/Accounts/Acme.dat", "Name=Acme\nRate=12000\n");
    fs::remove(data + "/current-task");
    symlink("Accounts/Acme.dat", (data + "/current-task").c_str());
    std::string again;
    ASSERT_EQ(PrepareBackupFolder(BackupChoice::kRemovableDrive, destination, kMarch5Noon + 11 * 3600, &again),
              BackupCheck::kOk);
    EXPECT_EQ(again, backup);
    ASSERT_EQ(ProcessCopyFolderTree(process, data, backup), OperationResult::Done);
    EXPECT_EQ(SnapshotTree(backup), SnapshotTree(data));
    // The destination holds the dated folder plus everything copied into it, one entry more than
    // the data tree; a file left behind by the writability check would make the count higher.
    EXPECT_EQ(SnapshotTree(destination).size(), SnapshotTree(data).size() + 1) << "one backup folder, no test file";
}

// With cancelAfter 3, IsCancelled answers false while the counter reads 0, 1 and 2 and true when
// it reads 3, leaving it at 4. So the copy asks four times and stops with a partial tree and no
// error message.
TEST_F(BackupTest, CancelStopsBeforeTheNextEntry) {
    process.cancelAfter = 3;
    ASSERT_EQ(ProcessCopyFolderTree(process, data, destination), OperationResult::Cancelled);
    EXPECT_EQ(process.cancelQuestions, 4);
    EXPECT_LT(SnapshotTree(destination).size(), SnapshotTree(data).size());
    EXPECT_TRUE(process.errors.empty());
}

TEST_F(BackupTest, AnEntryThatCannotBeCopiedFailsTheCopyButTheRestIsCopied) {
    // A folder where the backup wants to put the file private.dat.
    fs::create_directories(destination + "/private.dat/inside");
    // The folder standing where the file should go cannot be replaced by it. The copy must report
    // one error that gives the count and names the entry, yet carry on, so a time sheet file and
    // the link still arrive.
    ASSERT_EQ(ProcessCopyFolderTree(process, data, destination), OperationResult::Failed);
    ASSERT_EQ(process.errors.size(), 1u);
    EXPECT_NE(process.errors[0].find("Could not copy 1 item."), std::string::npos) << process.errors[0];
    EXPECT_NE(process.errors[0].find("private.dat"), std::string::npos);
    TreeSnapshot copied = SnapshotTree(destination);
    EXPECT_EQ(copied["TimeSheets/anna/2026-03-06.csv"], SnapshotTree(data)["TimeSheets/anna/2026-03-06.csv"]);
    EXPECT_EQ(copied["current-task"], "link -> Tasks/1.dat");
}

// There are three refusals, each with its own error: a destination inside the source, the source
// itself, and a source that does not exist. The inner folder must stay empty, so the check comes
// before any copying.
TEST_F(BackupTest, RefusesToCopyAFolderIntoItselfOrFromNowhere) {
    std::string inside = data + "/Stintwise-Backup-2026-03-05";
    fs::create_directories(inside);
    EXPECT_EQ(ProcessCopyFolderTree(process, data, inside), OperationResult::Failed);
    EXPECT_EQ(ProcessCopyFolderTree(process, data, data), OperationResult::Failed);
    EXPECT_EQ(ProcessCopyFolderTree(process, home.Path() + "/missing", destination), OperationResult::Failed);
    EXPECT_EQ(process.errors.size(), 3u);
    EXPECT_TRUE(fs::is_empty(inside));
}

// With an empty destination, the check that fails depends on the choice: no folder for a network
// folder, no drive for a removable drive. A path that does not exist counts as not writable and is
// not created.
TEST_F(BackupTest, DestinationChecks) {
    std::string backup;
    EXPECT_EQ(PrepareBackupFolder(BackupChoice::kNetworkFolder, "", kMarch5Noon, &backup), BackupCheck::kNoFolder);
    EXPECT_EQ(PrepareBackupFolder(BackupChoice::kRemovableDrive, "", kMarch5Noon, &backup), BackupCheck::kNoDrive);
    EXPECT_EQ(PrepareBackupFolder(BackupChoice::kNetworkFolder, home.Path() + "/gone", kMarch5Noon, &backup),
              BackupCheck::kNotWritable);
    EXPECT_EQ(BackupCheckMessage(BackupCheck::kNoFolder), "Please select the folder you want to back up to.");
    EXPECT_EQ(BackupCheckMessage(BackupCheck::kNoDrive), "Please select the drive you want to back up to.");
    EXPECT_EQ(BackupCheckMessage(BackupCheck::kNotWritable),
              "Cannot write to the destination folder. Please check you have write access.");
}

// Each path lies in the data folder, the last only once .. is resolved. Each must be refused and
// the data tree left unchanged, so nothing such as a dated folder is made before the check. The
// message for this check must contain the data folder's path.
TEST_F(BackupTest, ADestinationInsideTheDataFolderIsRefusedBeforeAnythingIsMade) {
    fs::create_directories(data + "/TimeSheets/anna/usb");
    for (const std::string& inside : {data, data + "/TimeSheets/anna/usb", data + "/TimeSheets/../TimeSheets"}) {
        const auto before = SnapshotTree(data);
        std::string backup;
        EXPECT_EQ(PrepareBackupFolder(BackupChoice::kNetworkFolder, inside, kMarch5Noon, &backup),
                  BackupCheck::kInsideData)
            << inside;
        EXPECT_EQ(SnapshotTree(data), before) << inside;
    }
    EXPECT_NE(BackupCheckMessage(BackupCheck::kInsideData).find(data), std::string::npos);
}

// A read-only tmpfs over the destination makes the write fail. The destination must stay empty
// afterwards, so neither the dated folder nor any probe file is left behind.
TEST_F(BackupTest, AReadOnlyDestinationGetsNoBackupFolder) {
    TmpfsMount readOnly(destination);
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Problem();
    ASSERT_TRUE(readOnly.MakeReadOnly());
    std::string backup;
    EXPECT_EQ(PrepareBackupFolder(BackupChoice::kNetworkFolder, destination, kMarch5Noon, &backup),
              BackupCheck::kNotWritable);
    EXPECT_TRUE(fs::is_empty(destination));
}

// Only a regular file with the marker name directly in the folder counts; one in a subfolder or a
// folder of that name does not. WriteBackupMarker writes a single space, and DeleteBackupMarker
// turns IsBackupFolder false again.
TEST(BackupMarker, OnlyAMarkerFileDirectlyInsideMakesABackupFolder) {
    TempHome home;
    std::string folder = home.Path() + "/b";
    fs::create_directories(folder + "/sub");
    EXPECT_FALSE(IsBackupFolder(folder));
    WriteFileBytes(folder + "/sub/checkappstintwise.dat", " ");
    EXPECT_FALSE(IsBackupFolder(folder));
    fs::create_directories(folder + "/checkappstintwise.dat");
    EXPECT_FALSE(IsBackupFolder(folder)) << "a folder of that name is no marker";
    fs::remove(folder + "/checkappstintwise.dat");

    ASSERT_TRUE(WriteBackupMarker(folder));
    EXPECT_EQ(ReadFileBytes(folder + "/checkappstintwise.dat"), " ");
    EXPECT_TRUE(IsBackupFolder(folder));
    DeleteBackupMarker(folder);
    EXPECT_FALSE(IsBackupFolder(folder));
}

// The name follows the local calendar day of the given time, so setting TZ and calling tzset
// changes the name for the same instant. Twelve hours later is the same local day in the first
// zone and the next day in UTC. TZ is left at UTC for the rest of the process.
TEST(BackupNames, DatedByLocalDayAndDefaultPlace) {
    setenv("TZ", "America/New_York", 1);
    tzset();
    EXPECT_EQ(BackupFolderName(1772712000), "Stintwise-Backup-2026-03-05");
    EXPECT_EQ(BackupFolderName(1772712000 + 12 * 3600), "Stintwise-Backup-2026-03-05") << "00:00 UTC is 19:00 there";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(BackupFolderName(1772712000 + 12 * 3600), "Stintwise-Backup-2026-03-06");

    // Without a drive folder the proposal is the home folder, never /mnt.
    EXPECT_EQ(DefaultBackupPlace("no-such-user-here"), HomeFolder());
    EXPECT_EQ(DefaultBackupPlace(""), HomeFolder());
    EXPECT_EQ(DefaultBackupFolder(), HomeFolder());
}

}  // namespace

namespace {

// Adds a dated folder under the destination, made beforehand, so ProcessBackUpData copies into a
// folder that already exists. WithoutMarker drops the marker entry so the backup can be compared
// with the data tree.
class BackUpDataTest : public BackupTest {
protected:
    std::string backup = destination + "/Stintwise-Backup-2026-03-05";
    BackUpDataTest() { fs::create_directories(backup); }
    TreeSnapshot WithoutMarker() {
        TreeSnapshot snapshot = SnapshotTree(backup);
        snapshot.erase(kBackupMarkerName);
        return snapshot;
    }
};

// The data is moved onto a read-only tmpfs, with links copied as links, so no marker can be
// written into the data itself. The backup must still come out marked and otherwise equal to the
// data.
TEST_F(BackUpDataTest, AReadOnlyDataFolderStillGivesAMarkedBackup) {
    const std::string saved = home.Path() + "/saved";
    fs::rename(data, saved);
    fs::create_directories(data);
    TmpfsMount readOnly(data);
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Problem();
    fs::copy(saved, data, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    ASSERT_TRUE(readOnly.MakeReadOnly());
    EXPECT_FALSE(WriteBackupMarker(data));

    ASSERT_EQ(ProcessBackUpData(process, data, backup), OperationResult::Done);
    EXPECT_TRUE(IsBackupFolder(backup));
    EXPECT_EQ(WithoutMarker(), SnapshotTree(data));
}

// The marker appears only after a full copy: a cancelled first run leaves the folder unmarked, and
// the data folder is never marked. cancelAfter -1 turns cancelling off.
TEST_F(BackUpDataTest, OnlyACompleteCopyMakesABackupFolder) {
    process.cancelAfter = 3;
    EXPECT_EQ(ProcessBackUpData(process, data, backup), OperationResult::Cancelled);
    EXPECT_FALSE(IsBackupFolder(backup)) << "a partial first copy";
    EXPECT_FALSE(IsBackupFolder(data));

    process.cancelAfter = -1;
    ASSERT_EQ(ProcessBackUpData(process, data, backup), OperationResult::Done);
    EXPECT_TRUE(IsBackupFolder(backup));
    EXPECT_FALSE(IsBackupFolder(data));

    // A later backup of the same day that is cancelled keeps the earlier one usable.
    process.cancelAfter = 3;
    process.cancelQuestions = 0;
    EXPECT_EQ(ProcessBackUpData(process, data, backup), OperationResult::Cancelled);
    EXPECT_TRUE(IsBackupFolder(backup));
}

}  // namespace
