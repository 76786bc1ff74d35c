#pragma once

#include "store/ProgressReporter.h"

#include <ctime>
#include <functional>
#include <sys/types.h>
#include <string>

// Backing up the application data folder into dated backup folders, and the
// copy process that backup and restore share.

// Texts of the backup destination dialog and its progress dialog.
namespace BackupText {
inline const char* const kDialogTitle = "Back Up Data";
inline const char* const kBackUpButton = "Back Up";
inline const char* const kOptionsGroup = "Backup Options";
inline const char* const kNetworkChoice = "Back up to a Network Folder";
inline const char* const kDriveChoice = "Back up to a Removable Drive";
inline const char* const kSelectFolderButton = "Select Folder";
inline const char* const kSelectDriveButton = "Select Drive";
inline const char* const kSelectFolderTitle = "Select Backup Folder";
inline const char* const kSelectDriveTitle = "Select Backup Drive";
inline const char* const kProgressTitle = "Back up Files";
}  // namespace BackupText

// The marker file that makes a folder a backup folder: written (one space)
// into the data folder just before a backup and deleted just after, so that
// every backup holds it.
inline const char* const kBackupMarkerName = "checkappstintwise.dat";
bool WriteBackupMarker(const std::string& dataFolder);
void DeleteBackupMarker(const std::string& dataFolder);

// folder directly contains a file named kBackupMarkerName.
bool IsBackupFolder(const std::string& folder);

// "Stintwise-Backup-YYYY-MM-DD" with the local date of when.
std::string BackupFolderName(std::time_t when);

// The default of the setting "Backup/Drive": /media/<login name> (LoginName())
// when it is a folder (where removable drives appear), else the home folder.
std::string DefaultBackupPlace(const std::string& loginName);
// The default of the setting "Backup/NetworkFolder": the home folder, which
// the user can always write to (/mnt is the administrator's).
std::string DefaultBackupFolder();

// The two choices of the dialog, with their values of the setting "Backup/Option".
enum class BackupChoice { kNetworkFolder = 0, kRemovableDrive = 2 };

enum class BackupCheck { kOk, kNoFolder, kNoDrive, kNotWritable, kInsideData };

// The message of a failed check: "Please select the folder you want to back up
// to." (focus on "Select Folder"), "Please select the drive you want to back up
// to." (focus on "Select Drive"), "Cannot write to the destination folder.
// Please check you have write access." (focus on the choice's path field), and
// for kInsideData a request for a folder outside the data folder (likewise).
std::string BackupCheckMessage(BackupCheck check);

// What "Back Up" does before copying: checks the chosen destination (not empty;
// not the application data folder nor inside it; a test file "<thread id>__wt"
// can be created and deleted in it) and creates
// the dated backup folder inside it (an existing one is reused). On kOk,
// *backupFolder is the folder to copy the data folder into (with
// ProcessCopyFolderTree, in the progress dialog kProgressTitle). Nothing is
// created when a check fails.
BackupCheck PrepareBackupFolder(BackupChoice choice, const std::string& destination, std::time_t when,
                                std::string* backupFolder);

// Copies the contents of source into the existing folder destination: every
// entry in directory order (hidden ones included), folders recursively,
// symbolic links as links, plain files with their data and permission bits;
// an existing file of the same name is replaced. Asks process whether the user
// cancelled before each entry. Returns Done when everything was copied (and
// is on disk), Cancelled, or Failed after showing an error through process: the
// source cannot be read, the destination lies inside the source, or some
// entries could not be copied (the others are still copied).
// Backups are the user's files, not the program's: their folders and files
// follow the user's file-creation mask (a file never gets more than its
// source's permission bits).
OperationResult ProcessCopyFolderTree(ProgressReporter& process, const std::string& source,
                                      const std::string& destination);

// What a copy makes of the entries it meets. The defaults are the backup's.
struct FolderCopyRules {
    bool copyLinks = true;                              // false: symbolic links are passed over
    mode_t folderMode = 0777;                           // for new folders (the umask still applies)
    mode_t fileModes = 07777;                           // the source's permission bits kept (the umask still applies)
    std::function<bool(const std::string& name)> skip;  // entries (by name) not copied
};
// ProcessCopyFolderTree with other rules (restore, Restore.h).
OperationResult ProcessCopyFolderTreeWith(ProgressReporter& process, const std::string& source,
                                          const std::string& destination, const FolderCopyRules& rules);

// The backup copy: the marker is written into the data folder just before
// the copy and deleted just after, and the data folder is copied into
// backupFolder (made by PrepareBackupFolder) with ProcessCopyFolderTree. A copy
// that succeeded always holds the marker: when it could not be written into the
// data folder (read-only) or another copy of the program deleted it meanwhile,
// it is written into the backup folder itself, so that a backup reported as
// made can be restored. A first backup into backupFolder that fails or is
// cancelled is left without the marker (a partial copy is no backup); an
// earlier backup of the same day keeps its marker. Results as
// ProcessCopyFolderTree's.
OperationResult ProcessBackUpData(ProgressReporter& process, const std::string& dataFolder,
                                  const std::string& backupFolder);

// Sets "Setting"/"LastBackup" to now: done by every backup command, whether or
// not it copied anything.
void RecordLastBackup();
