// The backup and restore commands on real widgets, with real folders and the
// scripted prompter answering for the user.
#include "system/ui/BackupCommands.h"

#include "../FolderFixtures.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/TmpfsMount.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "system/Restore.h"
#include "system/ui/BackupFolderDialog.h"
#include "toolkit/LMainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using D = BackupFolderDialog;

namespace {

constexpr std::time_t kMarch5Noon = 1772712000;  // 2026-03-05 12:00:00 UTC
// The dated folder name a backup creates at the fixed clock time.
const char* const kBackupName = "Stintwise-Backup-2026-03-05";

// Presses Escape in the progress dialog titled `title` as soon as `when`
// holds, checked each time the running copy handles events.
class CancelWhen {
public:
    // A zero-interval timer fires whenever events are processed, including inside the modal copy,
    // so the condition is polled while files are being copied.
    CancelWhen(const std::string& title, std::function<bool()> when) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this, title, when] {
            QWidget* progress = TopLevel(title);
            if (!progress || !when()) return;
            // Escape is posted so the dialog handles it in its own event loop; stopping the timer
            // makes sure only one cancel is sent.
            QCoreApplication::postEvent(progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            pressed = true;
            timer_.stop();
        });
        timer_.start();
    }
    // Lets a test confirm the cancel really happened rather than the copy finishing first.
    bool pressed = false;

private:
    // Returns null until a visible top-level window with exactly this title exists.
    static QWidget* TopLevel(const std::string& title) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == QString::fromStdString(title)) return widget;
        return nullptr;
    }
    // Owned by the object, so polling ends when the CancelWhen goes out of scope.
    QTimer timer_;
};

class BackupCommandsTest : public ::testing::Test {
protected:
    // Fixing the clock makes the dated backup folder name and the LastBackup setting predictable.
    BackupCommandsTest() {
        setenv("LOGNAME", "anna", 1);
        Clock::SetForTesting(kMarch5Noon);
        MakeSampleData(data, "anna");
        fs::create_directories(usb);
    }
    // Restores the real clock so later tests are not affected.
    ~BackupCommandsTest() override { Clock::UseSystemClock(); }

    // A backup folder's tree without its marker (checked on its own).
    static TreeSnapshot WithoutMarker(const std::string& folder) {
        TreeSnapshot snapshot = SnapshotTree(folder);
        // The data folder never holds a marker, so it is removed here and checked on its own.
        snapshot.erase(kBackupMarkerName);
        return snapshot;
    }

    // Declared before the path members, which are initialised from it in declaration order.
    TempHome home;
    ScriptedPrompter prompter;
    std::string data = home.DataFolder();
    std::string usb = home.Path() + "/usb";
    std::string backup = usb + "/" + kBackupName;
};

TEST_F(BackupCommandsTest, BacksUpIntoTheDatedFolderAndKeepsTheChoice) {
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetTitle(), "Back Up Data");
        EXPECT_TRUE(d.Window().IsItemChecked(D::kNetworkChoice)) << "network folder by default";
        EXPECT_EQ(d.Window().GetItemText(D::kNetworkFolder), home.Path()) << "the home folder, which anna can write to";
        EXPECT_FALSE(d.Window().IsItemEnabled(D::kDrive));
        EXPECT_FALSE(d.Window().IsItemEnabled(D::kSelectDrive));
        // Typing the destination and pressing OK starts the copy into the dated folder beneath it.
        d.Type(D::kNetworkFolder, usb);
        EXPECT_TRUE(d.PressOK());
    });
    LMainWindow mainWindow("Stintwise Time Sheet", "");
    RunBackupCommand(&mainWindow);
    EXPECT_EQ(mainWindow.GetStatusText(), "Backup saved in " + backup + ".");
    EXPECT_EQ(WithoutMarker(backup), SnapshotTree(data));
    // The marker is a file holding a single space; option 0 stands for the network folder choice.
    EXPECT_EQ(ReadFileBytes(backup + "/" + kBackupMarkerName), " ");
    EXPECT_FALSE(IsBackupFolder(data)) << "the marker is gone from the data folder";
    EXPECT_EQ(GetSetting("Backup", "NetworkFolder", ""), usb);
    EXPECT_EQ(GetIntSetting("Backup", "Option", -1), 0);
    EXPECT_EQ(GetIntSetting("Setting", "LastBackup", 0), kMarch5Noon);

    // Later the same day to a drive chosen with "Select Drive": the same folder is reused.
    WriteFileBytes(data + "/Accounts/Later.dat", "Name=Later\n");
    // One hour later on the same day, so the dated name is unchanged and the existing folder is
    // reused.
    Clock::SetForTesting(kMarch5Noon + 3600);
    // A queued answer for the folder chooser that Select Drive opens.
    prompter.AnswerFolder(usb);
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Click(D::kDriveChoice);
        EXPECT_FALSE(d.Window().IsItemEnabled(D::kNetworkFolder));
        EXPECT_FALSE(d.Window().IsItemEnabled(D::kSelectFolder));
        d.Click(D::kSelectDrive);
        EXPECT_EQ(d.Window().GetItemText(D::kDrive), usb);
        EXPECT_TRUE(d.PressOK());
    });
    RunBackupCommand(nullptr);
    const PromptRecord chooser = prompter.Last(PromptRecord::Kind::Folder);
    EXPECT_EQ(chooser.title, "Select Backup Drive");
    EXPECT_EQ(chooser.folder, home.Path()) << "the chooser starts at the field's path";
    EXPECT_EQ(WithoutMarker(backup), SnapshotTree(data));
    EXPECT_TRUE(IsBackupFolder(backup));
    EXPECT_EQ(fs::directory_iterator(usb)->path().filename(), kBackupName);
    // Option 2 records the drive choice, while the network folder setting from the first run is
    // kept.
    EXPECT_EQ(GetIntSetting("Backup", "Option", -1), 2);
    EXPECT_EQ(GetSetting("Backup", "Drive", ""), usb);
    EXPECT_EQ(GetSetting("Backup", "NetworkFolder", ""), usb);
    EXPECT_EQ(GetIntSetting("Setting", "LastBackup", 0), kMarch5Noon + 3600);

    // The next time the dialog opens with the drive chosen.
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_TRUE(d.Window().IsItemChecked(D::kDriveChoice));
        EXPECT_TRUE(d.Window().IsItemEnabled(D::kDrive));
        // Cancelling only checks how the dialog opens; no copy is made.
        d.PressCancel();
    });
    RunBackupCommand(nullptr);
}

TEST_F(BackupCommandsTest, RefusedDestinationsKeepTheDialogOpen) {
    const std::string readOnly = home.Path() + "/read-only";
    fs::create_directories(readOnly);
    TmpfsMount mount(readOnly);
    // Needs a read-only mount, so the test skips where tmpfs cannot be mounted.
    if (!mount.Mounted() || !mount.MakeReadOnly()) GTEST_SKIP() << mount.Problem();
    Clock::SetForTesting(kMarch5Noon + 60);
    prompter.OnNextModal([&](WindowDriver& d) {
        struct Case {
            int choice, field, focus;
            std::string path, message;
        };
        // An empty field asks the user to choose and moves focus to that choice's Select button. A
        // read-only or missing folder gives the write-access message and focuses the field itself.
        const Case cases[] = {
            {D::kNetworkChoice, D::kNetworkFolder, D::kSelectFolder, "",
             "Please select the folder you want to back up to."},
            {D::kDriveChoice, D::kDrive, D::kSelectDrive, "", "Please select the drive you want to back up to."},
            {D::kDriveChoice, D::kDrive, D::kDrive, readOnly,
             "Cannot write to the destination folder. Please check you have write access."},
            {D::kNetworkChoice, D::kNetworkFolder, D::kNetworkFolder, usb + "/missing",
             "Cannot write to the destination folder. Please check you have write access."},
        };
        for (const Case& c : cases) {
            d.Click(c.choice);
            d.Type(c.field, c.path);
            // PressOK returns false when a refusal keeps the dialog open.
            EXPECT_FALSE(d.PressOK()) << c.message;
            EXPECT_EQ(prompter.LastMessage().title, "Back Up Data");
            EXPECT_EQ(prompter.LastMessage().text, c.message);
            EXPECT_EQ(d.Window().GetFocusItem(), c.focus) << c.message;
        }
        d.PressCancel();
    });
    RunBackupCommand(nullptr);
    EXPECT_TRUE(fs::is_empty(readOnly)) << "no backup folder on the read-only destination";
    EXPECT_FALSE(fs::exists(usb + "/missing"));
    EXPECT_EQ(GetIntSetting("Setting", "LastBackup", 0), kMarch5Noon + 60) << "set even though nothing was copied";
    EXPECT_FALSE(IsBackupFolder(data));
}

TEST_F(BackupCommandsTest, CancellingTheCopyLeavesThePartialBackupAndTheDialogOpen) {
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Type(D::kNetworkFolder, usb);
        // Cancels as soon as the first account file appears in the destination, so the copy stops
        // part way through.
        CancelWhen cancel("Back up Files", [&] { return fs::exists(backup + "/Accounts/Acme.dat"); });
        // A cancelled copy returns to the still open backup dialog instead of closing it.
        EXPECT_FALSE(d.PressOK());
        EXPECT_TRUE(cancel.pressed);
        EXPECT_TRUE(d.IsOpen());
        d.PressCancel();
    });
    RunBackupCommand(nullptr);
    EXPECT_TRUE(fs::exists(backup + "/Accounts/Acme.dat"));
    EXPECT_NE(WithoutMarker(backup), SnapshotTree(data)) << "the copy stopped part way";
    // A cancelled first copy leaves no marker, so the partial folder cannot be picked for a
    // restore.
    EXPECT_FALSE(IsBackupFolder(backup)) << "a partial first backup cannot be restored";
    EXPECT_FALSE(IsBackupFolder(data));
}

TEST_F(BackupCommandsTest, ScreenshotOfTheBackupDialog) {
    SetSetting("Backup", "NetworkFolder", "/srv/office-share/Time Sheets");
    // The dialog is built directly; the saved network folder prefills its field for the
    // screenshot.
    D dialog(nullptr, data);
    ASSERT_TRUE(SaveScreenshot(dialog, ScreenshotFile("backup-folder-dialog.png")));
}

// A backup made by anna, restored by ben who has data of his own.
class RestoreCommandTest : public BackupCommandsTest {
protected:
    // Makes a full backup as the first user and keeps its tree in restored form. It then replaces
    // the data with the second user's sample plus an extra account and marks a task as running.
    RestoreCommandTest() {
        prompter.OnNextModal([&](WindowDriver& d) {
            d.Type(D::kNetworkFolder, usb);
            d.PressOK();
        });
        RunBackupCommand(nullptr);
        annasData = AsRestored(SnapshotTree(data));
        fs::remove_all(data);
        setenv("LOGNAME", "ben", 1);
        MakeSampleData(data, "ben");
        WriteFileBytes(data + "/Accounts/Bens.dat", "Name=Bens\n");
        bensData = SnapshotTree(data);
        SetSetting("Settings", "CurrentTask", "1");
        SetFlagSetting("Settings", "TaskActive", true);
        // Clears the backup run's prompts so each test sees only its own.
        prompter.ClearRecords();
    }
    // Puts the login name back to the base fixture's value.
    ~RestoreCommandTest() override { setenv("LOGNAME", "anna", 1); }

    // Replaces the first user's timesheet prefix with the given user's name, so each file keeps
    // its relative place under the new name; all other paths are unchanged.
    TreeSnapshot AnnasDataFor(const std::string& user) {
        TreeSnapshot expected;
        for (const auto& [path, what] : annasData) {
            const std::string prefix = "TimeSheets/anna";
            expected[path.compare(0, prefix.size(), prefix) == 0 ? "TimeSheets/" + user + path.substr(prefix.size())
                                                                 : path] = what;
        }
        return expected;
    }
    // The answers that start a restore from the backup.
    void AnswerRestoreFromBackup() {
        // Confirms the restore warning, then picks the backup in the folder chooser.
        prompter.AnswerMessage("Restore");
        prompter.AnswerFolder(backup);
    }

    TreeSnapshot annasData, bensData;
};

TEST_F(RestoreCommandTest, AnotherUsersBackupKeepsAllItsDataUnderTheNewName) {
    AnswerRestoreFromBackup();
    // Claiming the backup's owner moves its timesheets under the current login name.
    prompter.AnswerMessage("Yes, With Timesheets");
    EXPECT_TRUE(RunRestoreCommand(nullptr));

    EXPECT_EQ(SnapshotTree(data), AnnasDataFor("ben"));
    const std::vector<PromptRecord> messages = prompter.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].title, "Confirm Restore Data");
    EXPECT_EQ(messages[0].text, "Do you really want to restore the data?  All current information will be lost.");
    EXPECT_EQ(messages[0].buttons, (std::vector<std::string>{"Restore", "No!"}));
    EXPECT_EQ(messages[0].defaultButton, 1) << "Enter keeps the data";
    EXPECT_EQ(messages[0].escapeButton, 1);
    EXPECT_EQ(messages[1].title, "Restoring timesheets");
    EXPECT_EQ(messages[1].text, "If you want to restore timesheets, please confirm that \"anna\" is you.");
    EXPECT_EQ(messages[1].buttons, (std::vector<std::string>{"Yes, With Timesheets", "No, I'm a New User"}));
    EXPECT_EQ(messages[2].title, "Data Restore Success");
    EXPECT_EQ(prompter.Last(PromptRecord::Kind::Folder).title, "Restore Folder Name");
    EXPECT_EQ(prompter.Last(PromptRecord::Kind::Folder).folder, usb) << "opens where the last backup went";
    // Restoring clears the current task and the active flag.
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "") << "ben's running task belonged to the replaced data";
    EXPECT_FALSE(GetFlagSetting("Settings", "TaskActive", true));
}

TEST_F(RestoreCommandTest, ANewUserStartsWithoutTimeSheets) {
    AnswerRestoreFromBackup();
    prompter.AnswerMessage("No, I'm a New User");
    // Declining ownership still restores the timesheets, kept under the backup's original user
    // name.
    EXPECT_TRUE(RunRestoreCommand(nullptr));
    EXPECT_EQ(SnapshotTree(data), AnnasDataFor("anna"));
}

TEST_F(RestoreCommandTest, NoOrAnUnmarkedFolderChangesNothing) {
    // Answering No! to the confirmation returns false before any folder is chosen.
    prompter.AnswerMessage("No!");
    EXPECT_FALSE(RunRestoreCommand(nullptr));
    // Without its marker, the chosen folder is rejected and the data and task setting stay as they
    // were.
    fs::remove(backup + "/" + kBackupMarkerName);
    AnswerRestoreFromBackup();
    EXPECT_FALSE(RunRestoreCommand(nullptr));
    EXPECT_EQ(prompter.LastMessage().title, "Invalid backup folder");
    EXPECT_EQ(prompter.LastMessage().text, "Selected folder is not a valid Stintwise backup folder!");
    EXPECT_EQ(SnapshotTree(data), bensData);
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "1");
}

TEST_F(RestoreCommandTest, ACancelledCopyLeavesThePreviousDataExactly) {
    AnswerRestoreFromBackup();
    // Cancels once the first restored account file appears in the data folder.
    CancelWhen cancel("Restore Files", [&] { return fs::exists(data + "/Accounts/Acme.dat"); });
    EXPECT_FALSE(RunRestoreCommand(nullptr));
    EXPECT_TRUE(cancel.pressed);
    EXPECT_EQ(prompter.LastMessage().title, "Data Restore Unsuccessful");
    EXPECT_EQ(prompter.LastMessage().text, "There was an error when restoring the data.");
    EXPECT_EQ(SnapshotTree(data), bensData);
    // Besides the data being back exactly, nothing else is left next to the data folder, so no
    // temporary or saved copy remains.
    EXPECT_EQ(NamesBeside(data), std::vector<std::string>{"Stintwise"});
    EXPECT_EQ(GetSetting("Settings", "CurrentTask", ""), "1") << "the running task still belongs to the data";
}

TEST_F(RestoreCommandTest, AFailedCopyShowsWhyAndLeavesThePreviousDataExactly) {
    // A backup bigger than the disk of the data folder.
    const std::unique_ptr<TmpfsMount> small = DataFolderOnSmallDisk(data, home.Path() + "/saved");
    if (!small->Mounted()) GTEST_SKIP() << small->Problem();
    // A 512 KiB file added to the backup so the restore runs out of space on the small disk.
    WriteFileBytes(backup + "/Big/big.bin", std::string(512 * 1024, 'x'));

    AnswerRestoreFromBackup();
    EXPECT_FALSE(RunRestoreCommand(nullptr));
    const std::vector<PromptRecord> messages = prompter.Messages();
    // The three messages are the confirmation, the copy error that names the failing file, and the
    // failure notice.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].title, "Restore Files");
    EXPECT_NE(messages[1].text.find("big.bin"), std::string::npos) << messages[1].text;
    EXPECT_EQ(messages[2].title, "Data Restore Unsuccessful");
    EXPECT_EQ(SnapshotTree(data), bensData);
    EXPECT_EQ(NamesBeside(data), std::vector<std::string>{"Stintwise"});
}

}  // namespace
