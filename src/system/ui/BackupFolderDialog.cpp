/*
 * Runs the backup destination dialog: two radio choices, each with a path field and a folder
 * chooser, filled from the stored settings when the dialog opens. On Back Up, the path of the
 * checked choice is checked for emptiness and written back to the settings together with the
 * choice. PrepareBackupFolder then turns it into a dated backup folder, and the source folder is
 * copied there inside a progress dialog. Choice and PathField read the radios, so every step acts
 * on the same selection. Refusals show an error box, move the focus and return false.
 */
#include "system/ui/BackupFolderDialog.h"

#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/SettingKeys.h"
#include "system/ui/FolderCopyProcess.h"
#include "toolkit/LProgressDialog.h"

#include <utility>

namespace {

// Maps a choice to its setting key; every value other than kNetworkFolder goes to the drive key.
const TextSettingKey& DestinationKey(BackupChoice choice) {
    return choice == BackupChoice::kNetworkFolder ? SettingKeys::kBackupNetworkFolder : SettingKeys::kBackupDrive;
}

}  // namespace

// Any stored number other than the removable-drive value, including an unset one, reads as the
// network folder.
BackupChoice StoredBackupChoice() {
    return ReadSetting(SettingKeys::kBackupChoice) == static_cast<int>(BackupChoice::kRemovableDrive)
               ? BackupChoice::kRemovableDrive
               : BackupChoice::kNetworkFolder;
}

std::string StoredBackupDestination(BackupChoice choice) {
    const std::string proposed =
        choice == BackupChoice::kNetworkFolder ? DefaultBackupFolder() : DefaultBackupPlace(LoginName());
    const std::string stored = ReadSetting(DestinationKey(choice));
    // An empty stored path falls back to the proposed default, so a never-saved choice still shows
    // a suggestion instead of a blank field.
    return stored.empty() ? proposed : stored;
}

BackupFolderDialog::BackupFolderDialog(LWindow* parent, std::string sourceFolder)
    : LDialog(parent, BackupText::kDialogTitle), sourceFolder_(std::move(sourceFolder)) {
    AddControls({
        {kOptionsGroup, LControlKind::Group, BackupText::kOptionsGroup, 0, 0},
        {kNetworkChoice, LControlKind::Radio, BackupText::kNetworkChoice, 0, 0, 1, 2, kOptionsGroup},
        {kNetworkFolder, LControlKind::Edit, "", 1, 0, 1, 1, kOptionsGroup},
        {kSelectFolder, LControlKind::Button, BackupText::kSelectFolderButton, 1, 1, 1, 1, kOptionsGroup},
        {kDriveChoice, LControlKind::Radio, BackupText::kDriveChoice, 2, 0, 1, 2, kOptionsGroup},
        {kDrive, LControlKind::Edit, "", 3, 0, 1, 1, kOptionsGroup},
        {kSelectDrive, LControlKind::Button, BackupText::kSelectDriveButton, 3, 1, 1, 1, kOptionsGroup},
    });
    SetOKText(BackupText::kBackUpButton);
    SetPlacementName(SettingKeys::kBackupFolderDialogName);
    SetInitialSize(560, 200);
}

void BackupFolderDialog::OnInitDialog() {
    const bool drive = StoredBackupChoice() == BackupChoice::kRemovableDrive;
    CheckItem(kNetworkChoice, !drive);
    CheckItem(kDriveChoice, drive);
    // Both fields are filled whatever the choice, so switching the radio later shows the other
    // stored path without reading the settings again.
    SetItemText(kNetworkFolder, StoredBackupDestination(BackupChoice::kNetworkFolder));
    SetItemText(kDrive, StoredBackupDestination(BackupChoice::kRemovableDrive));
    // Called last, after the radios are set, so the enabled field and button match the checked
    // radio.
    EnableChoice();
}

void BackupFolderDialog::OnCommand(int id) {
    if (id == kSelectFolder) SelectFolder(kNetworkFolder, BackupText::kSelectFolderTitle);
    if (id == kSelectDrive) SelectFolder(kDrive, BackupText::kSelectDriveTitle);
}

void BackupFolderDialog::OnControlChanged(int id) {
    if (id == kNetworkChoice || id == kDriveChoice) EnableChoice();
}

bool BackupFolderDialog::OnOK() {
    const BackupChoice choice = Choice();
    const std::string destination = GetItemText(PathField());
    if (destination.empty())
        return Refuse(choice == BackupChoice::kNetworkFolder ? BackupCheck::kNoFolder : BackupCheck::kNoDrive);
    // The choice and path are saved before the folder is prepared, so they are kept even when
    // PrepareBackupFolder refuses or the copy fails.
    SettingsChange()
        .Set(DestinationKey(choice), destination)
        .Set(SettingKeys::kBackupChoice, static_cast<int>(choice))
        .Write();

    std::string backupFolder;
    if (BackupCheck check = PrepareBackupFolder(choice, destination, Clock::Now(), &backupFolder);
        check != BackupCheck::kOk)
        return Refuse(check);
    // Kept in a member because FolderCopyProcess holds references to its source and destination
    // strings. BackupFolder() also reports this folder after a failed or cancelled copy.
    backupFolder_ = backupFolder;
    FolderCopyProcess process(ProcessBackUpData, sourceFolder_, backupFolder_);
    LProcessDialog<FolderCopyProcess> progress(this, BackupText::kProgressTitle, process);
    // Any result other than Done returns false, like a refusal.
    return progress.Run() == OperationResult::Done;
}

BackupChoice BackupFolderDialog::Choice() const {
    return IsItemChecked(kDriveChoice) ? BackupChoice::kRemovableDrive : BackupChoice::kNetworkFolder;
}

int BackupFolderDialog::PathField() const { return Choice() == BackupChoice::kNetworkFolder ? kNetworkFolder : kDrive; }

void BackupFolderDialog::EnableChoice() {
    const bool network = Choice() == BackupChoice::kNetworkFolder;
    EnableItem(kNetworkFolder, network);
    EnableItem(kSelectFolder, network);
    EnableItem(kDrive, !network);
    EnableItem(kSelectDrive, !network);
}

void BackupFolderDialog::SelectFolder(int field, const char* title) {
    std::string folder;
    // ChooseFolder starts from the field's current text, and the field changes only when it
    // returns true.
    if (ChooseFolder(this, title, GetItemText(field), &folder)) SetItemText(field, folder);
}

bool BackupFolderDialog::Refuse(BackupCheck check) {
    ErrorBox(BackupText::kDialogTitle, BackupCheckMessage(check));
    // An empty-path refusal focuses the chooser button of that choice; every other check focuses
    // the path field that was read.
    switch (check) {
        case BackupCheck::kNoFolder: SetFocusItem(kSelectFolder); break;
        case BackupCheck::kNoDrive: SetFocusItem(kSelectDrive); break;
        default: SetFocusItem(PathField()); break;
    }
    return false;
}
