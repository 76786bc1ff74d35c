/*
 * Opens the save chooser in the folder remembered for the file type, falling back to the Documents
 * folder. On success it stores the folder of the chosen file for next time.
 */
#include "reports/ui/ReportFileChooser.h"

#include "store/DataLocations.h"
#include "store/SettingKeys.h"
#include "toolkit/LPrompter.h"

#include <filesystem>

bool ChooseReportFile(LWindow* owner, const ReportFileType& type, const std::string& proposedName, std::string* path) {
    std::string folder = ReadSetting(*type.folder);
    std::error_code error;
    // The error_code form makes an unreadable path count as not a folder instead of throwing.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) folder = DocumentsFolder();
    const LFileChoice choice{type.title, folder, proposedName, type.typeName, type.extension};
    if (!ChooseSaveFile(owner, choice, path)) return false;
    WriteSetting(*type.folder, std::filesystem::path(*path).parent_path().string());
    return true;
}
