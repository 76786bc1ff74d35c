#pragma once

#include <string>

#include "store/ProgressReporter.h"

// Restoring the application data folder from a backup folder (see Backup.h).

// Texts of the restore command.
namespace RestoreText {
inline const char* const kConfirmTitle = "Confirm Restore Data";
inline const char* const kConfirm = "Do you really want to restore the data?  All current information will be lost.";
inline const char* const kConfirmRestoreButton = "Restore";
inline const char* const kConfirmNoButton = "No!";
inline const char* const kChooserTitle = "Restore Folder Name";
inline const char* const kInvalidTitle = "Invalid backup folder";
inline const char* const kInvalid = "Selected folder is not a valid Stintwise backup folder!";
inline const char* const kFailedTitle = "Data Restore Unsuccessful";
inline const char* const kFailed = "There was an error when restoring the data.";
inline const char* const kProgressTitle = "Restore Files";
inline const char* const kTimeSheetsTitle = "Restoring timesheets";
inline const char* const kTimeSheetsQuestion = "If you want to restore timesheets, please confirm that \"%s\" is you.";
inline const char* const kTimeSheetsYesButton = "Yes, With Timesheets";
inline const char* const kTimeSheetsNoButton = "No, I'm a New User";
inline const char* const kSuccessTitle = "Data Restore Success";
inline const char* const kSuccess =
    "Please select the account you want to start working with from the Accounts drop down menu.";
}  // namespace RestoreText

// The question about another user's time sheets, with that user's folder name.
std::string TimeSheetOwnerQuestion(const std::string& folderName);

// What the restore asks of the user interface. The main window implements it
// with its prompter and a progress dialog; tests answer from a script.
class RestoreQuestions {
public:
    virtual ~RestoreQuestions() = default;
    // RestoreText::kConfirm; true for "Restore".
    virtual bool ConfirmRestore() = 0;
    // The folder chooser titled kChooserTitle; false when cancelled.
    virtual bool ChooseBackupFolder(std::string* folder) = 0;
    // A message box with a title.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // TimeSheetOwnerQuestion(folderName); true for "Yes, With Timesheets".
    virtual bool ConfirmTimeSheetOwner(const std::string& folderName) = 0;
    // Runs ProcessRestoreFolderTree(source, destination) in the progress
    // dialog titled kProgressTitle and returns its result.
    virtual OperationResult CopyFolderTree(const std::string& source, const std::string& destination) = 0;
};

// The copy of a restore: as ProcessCopyFolderTree, but what lands in the data
// folder is the program's own (folders 0700, files at most 0600), symbolic
// links in the backup are passed over (a link could make a record of any file
// on the machine) and so are the marks of a restore and the backup marker.
OperationResult ProcessRestoreFolderTree(ProgressReporter& process, const std::string& source,
                                         const std::string& destination);

// The record lists that every backup holds ("Accounts", "Tasks", "Options")
// are real folders in folder.
bool HoldsRecordLists(const std::string& folder);

// The restore command: asks for confirmation and the backup folder, refuses a
// folder without the marker or the record lists, replaces the data folder's contents with the
// backup's, offers to adopt another user's time sheets and reports the end.
// The current data is kept aside (see RestoreSafeguard) until the copy has
// succeeded: a copy that fails or is cancelled puts it back exactly as it was.
// userFolderName is the current user's time sheet folder name: the last part
// of TimeSheetFolderOfUser(LoginName()) (store/DataLocations.h). Returns true when the data was replaced;
// the current task and a running period belonged to the replaced data, so the
// settings then name no current task and nothing runs. The main window reloads
// its data afterwards in every case.
bool RestoreData(const std::string& dataFolder, const std::string& userFolderName, RestoreQuestions& ui);

// Walks the folders of "TimeSheets" in the data folder in directory order,
// passing over plain files and the folder userFolderName, and asks about each
// until one is confirmed: that one is renamed to userFolderName, unless a
// folder of that name exists already (then nothing is renamed). Returns the
// confirmed folder's name, empty when none.
std::string AdoptTimeSheets(const std::string& dataFolder, const std::string& userFolderName, RestoreQuestions& ui);

// Keeps the data folder's current contents aside while a restore copies into a
// fresh, empty data folder. The data is moved (renamed, so nothing is copied)
// to a sibling folder named by the current time in seconds; Commit removes it,
// Rollback (also when destroyed without Commit) removes the partly restored
// folder and moves the kept data back. While a restore runs, a note beside the
// data folder ("<data folder>.restoring") names the folder aside, so that a
// process killed half-way is undone at the next start
// (RecoverInterruptedRestore). The note holds a random token that the
// restore also writes into the folders it moves and makes; only folders that
// hold the note's token are ever moved or removed.
class RestoreSafeguard {
public:
    // A data folder that is a symbolic link stands for its target: the
    // target's contents are replaced and the link stays.
    explicit RestoreSafeguard(const std::string& dataFolder);
    ~RestoreSafeguard();
    RestoreSafeguard(const RestoreSafeguard&) = delete;
    RestoreSafeguard& operator=(const RestoreSafeguard&) = delete;

    // Moves the data aside and creates the data folder again, empty. False
    // when either step failed; the data is then where it was.
    bool Begin();
    void Commit();
    // False when the kept data could not be moved back: it is then still in
    // AsideFolder().
    bool Rollback();
    const std::string& AsideFolder() const { return aside_; }
    // The folder that receives the restored data (the link's target for a link).
    const std::string& DataFolder() const { return dataFolder_; }

private:
    std::string dataFolder_;
    std::string note_;
    std::string token_;
    std::string aside_;
    bool hadData_ = false;
    bool active_ = false;
};

// Run at start-up (the program and stint) before the data is read. When a
// restore was killed before it finished, removes the partly restored data
// folder and moves the data kept aside back, as a cancelled restore does; when
// it was killed after it committed, removes the data it kept aside. A note
// that is empty, foreign or whose token no folder holds changes no folder.
// Returns true when it undid a restore.
bool RecoverInterruptedRestore(const std::string& dataFolder);
