/*
 * Connects the main window's backup and restore commands to the window toolkit. The backup runs
 * the folder dialog on the data folder. The restore gives RestoreData a RestoreQuestions
 * implementation over the window, together with the login user's time sheet folder name. Each
 * question becomes a message box or folder chooser, and the copy runs inside a progress dialog.
 */
#include "system/ui/BackupCommands.h"

#include "store/DataLocations.h"
#include "system/Restore.h"
#include "system/ui/FolderCopyProcess.h"
#include "system/ui/BackupFolderDialog.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LProgressDialog.h"

#include <filesystem>

namespace {

// The restore's questions as message boxes and choosers over the window.
class PrompterRestoreQuestions : public RestoreQuestions {
public:
    explicit PrompterRestoreQuestions(LWindow* parent) : parent_(parent) {}

    bool ConfirmRestore() override {
        // Enter and Escape both keep the data.
        return LMessageBox(parent_, RestoreText::kConfirmTitle, RestoreText::kConfirm,
                           {RestoreText::kConfirmRestoreButton, RestoreText::kConfirmNoButton}, 1, 1) == 0;
    }
    bool ChooseBackupFolder(std::string* folder) override {
        // Backups are usually where the backup dialog put them last.
        return ChooseFolder(parent_, RestoreText::kChooserTitle, StoredBackupDestination(StoredBackupChoice()), folder);
    }
    void ShowMessage(const std::string& title, const std::string& text) override { LMessageBox(parent_, title, text); }
    bool ConfirmTimeSheetOwner(const std::string& folderName) override {
        // Here Enter picks "Yes, With Timesheets" and Escape picks the new-user answer.
        return LMessageBox(parent_, RestoreText::kTimeSheetsTitle, TimeSheetOwnerQuestion(folderName),
                           {RestoreText::kTimeSheetsYesButton, RestoreText::kTimeSheetsNoButton}, 0, 1) == 0;
    }
    OperationResult CopyFolderTree(const std::string& source, const std::string& destination) override {
        // The process and the dialog exist only during this call; the result goes back to
        // RestoreData, which puts the kept data back when the copy did not succeed.
        FolderCopyProcess process(ProcessRestoreFolderTree, source, destination);
        LProcessDialog<FolderCopyProcess> progress(parent_, RestoreText::kProgressTitle, process);
        return progress.Run();
    }

private:
    LWindow* parent_;
};

}  // namespace

void RunBackupCommand(LWindow* parent) {
    BackupFolderDialog dialog(parent, ApplicationDataFolder());
    // The status is shown only when the dialog ends with OK, but the last backup is recorded after
    // either answer.
    if (dialog.DoModal() == IDOK) ShowStatusIn(parent, "Backup saved in " + dialog.BackupFolder() + ".");
    RecordLastBackup();
}

bool RunRestoreCommand(LWindow* parent) {
    PrompterRestoreQuestions ui(parent);
    // Only the last part of the user's time sheet folder path is passed, as RestoreData expects.
    const std::string userFolderName = std::filesystem::path(TimeSheetFolderOfUser(LoginName())).filename().string();
    return RestoreData(ApplicationDataFolder(), userFolderName, ui);
}
