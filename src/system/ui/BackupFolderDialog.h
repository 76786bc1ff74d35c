#pragma once

// The backup destination dialog ("Back Up Data"): a network folder or a
// removable drive, each with its path field and chooser button. "Back Up"
// checks the destination (not empty, writable), stores the choice in the
// settings ("Backup"/"Option", "NetworkFolder", "Drive"), creates the dated
// backup folder and copies the data folder into it in the progress dialog
// "Back up Files". The dialog closes only when the copy succeeded; a failed or
// cancelled copy leaves it open (and the partial backup folder in place).
#include "system/Backup.h"
#include "toolkit/LDialog.h"

class BackupFolderDialog : public LDialog {
public:
    enum {
        kOptionsGroup = 100,
        kNetworkChoice = 101,
        kNetworkFolder = 102,
        kSelectFolder = 103,
        kDriveChoice = 104,
        kDrive = 105,
        kSelectDrive = 106,
    };

    // sourceFolder: the folder that is backed up (the application data folder).
    BackupFolderDialog(LWindow* parent, std::string sourceFolder);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    void OnControlChanged(int id) override;
    bool OnOK() override;

    // The backup folder of the last "Back Up" (empty before).
    const std::string& BackupFolder() const { return backupFolder_; }

private:
    BackupChoice Choice() const;
    int PathField() const;
    void EnableChoice();
    void SelectFolder(int field, const char* title);
    bool Refuse(BackupCheck check);

    std::string sourceFolder_;
    std::string backupFolder_;
};

// The settings the dialog keeps: the chosen kind of destination
// ("Backup"/"Option") and the last path of each ("NetworkFolder", "Drive";
// DefaultBackupPlace when never chosen).
BackupChoice StoredBackupChoice();
std::string StoredBackupDestination(BackupChoice choice);
