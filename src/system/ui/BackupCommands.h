#pragma once

// The main window's "Backup Data..." (1044) and "Restore Data..." (1045)
// commands, with every question, chooser, message and progress dialog going
// through the prompter and the window toolkit.
//
//     case 1044: RunBackupCommand(this); break;
//     case 1045:
//         RunRestoreCommand(this);
//         // Reload everything shown from the data folder: both account
//         // drop-downs, the task tree and the day list, and the tracker's
//         // running state (tracker_.PollOutsideChange()).
//         break;
//
// After a restore the data on disk may be entirely different, whatever the
// result (a failed restore puts the previous data back, but the window may
// have been repainted meanwhile): the caller reloads everything it shows and
// keeps no task ID, account name or entry from before. A restore that
// replaced the data also empties the current task and stops a running period
// without recording it (its task ID belongs to the replaced data), so the
// caller must not stop and record it afterwards.
class LWindow;

// Writes "Setting"/"LastBackup" and runs BackupFolderDialog on the
// application data folder.
void RunBackupCommand(LWindow* parent);

// The restore (system/Restore.h RestoreData) of the application data folder
// for the login user. True when the data was replaced.
bool RunRestoreCommand(LWindow* parent);
