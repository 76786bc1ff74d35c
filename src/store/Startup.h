#pragma once

#include <functional>
#include <string>
#include <vector>

#include "store/RecordStore.h"

// The process start-up steps that need no user interface: process set-up, the
// one-time shared folder migration, the installer step with its version
// records, and the first-run filling of the "Options" record.

// The program's version ("1.53"): the project version of CMakeLists.txt, the
// one place it is kept.
extern const char* const kProgramVersion;

// Where an older install kept its shared files (copied once into the data
// folder's "Shared" by MigrateSharedFolder). Linux has no per-machine shared
// user data folder, so a fixed place is used.
constexpr const char* kOldSharedFolder = "/usr/local/share/Orvane Software/Stintwise";

// The file-creation mask is left as the user set it (the program's own files
// get their modes explicitly, store/FileModes.h), the arguments kept (a second argument beginning with "-psn" is
// dropped), the C library locale from the user's environment, and the soft
// limit of open files raised to 1024 (within the hard limit).
std::vector<std::string> SetUpProcess(int argc, char** argv);

// Whether the first argument (after the program name) is "-installer".
bool IsInstallerRun(const std::vector<std::string>& arguments);

// Once per user (the marker "Shared/.SharedFolderMigrated" in the data
// folder): when oldSharedFolder exists and the data folder's "Shared" does
// not, copies its contents there. The marker is made even when nothing was copied.
void MigrateSharedFolder(const std::string& oldSharedFolder = kOldSharedFolder);

// Removes the temporary files of saves killed half-way from the data folder
// and the settings folder (RemoveAbandonedTemporaryFiles, when an hour old:
// no save takes that long, so none still running is touched).
void RemoveAbandonedSaves();

// Takes back the write access for group and others that earlier versions gave
// the data and cache folders and everything in them (RemoveOthersWriteAccess;
// a look at each top folder when there is nothing to do), and narrows the
// settings folder, which holds the mail password, to its owner.
void MakeOwnFoldersPrivate();

// The running program's file (/proc/self/exe).
std::string ExecutablePath();

// The installed support files: the folder share/stintwise/install beside the
// executable's bin folder (<exe folder>/../share/stintwise/install),
// else STINTWISE_INSTALL_SHARE_DIR/install (the build's install prefix).
std::string InstalledSupportFolder(const std::string& executablePath);

// True when "InstallDate" is absent, "CurrentVersion" is not this version, or
// the executable's status changed after "InstallDate" (a new copy was put in place).
bool NeedsInstallerStep(const std::string& executablePath);

// Copies supportFolder's contents (when it exists) into the shared folder
// (which stays private to the user) and updates the version
// records ("InstallDate", "PreviousVersion", "CurrentVersion"; "Thanks" is
// deleted). Failures of the copy are not reported: the records are still written.
void RunInstallerStep(const std::string& supportFolder);

// The "Options" list of the data folder.
RecordList OptionsList();

// Opens the "Options" record; when its "Init" flag is not set, calls
// seedRegionalDefaults (the regional money settings and the paper size from
// the system locale; may be empty), sets "Init" to "1" and saves. Returns
// whether this was the first run.
bool InitializeOptionsRecord(const std::function<void(Record& options)>& seedRegionalDefaults);
