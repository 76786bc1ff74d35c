#include "reports/ui/ReportFileChooser.h"

#include "store/DataLocations.h"
#include "store/SettingsStore.h"
#include "toolkit/LPrompter.h"

#include <filesystem>

namespace {
const char* const kSettings = "Settings";
}  // namespace

bool ChooseReportFile(LWindow* owner, const ReportFileType& type, const std::string& proposedName, std::string* path) {
    std::string folder = GetSetting(kSettings, type.folderKey, "");
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) folder = DocumentsFolder();
    const LFileChoice choice{type.title, folder, proposedName, type.typeName, type.extension};
    if (!ChooseSaveFile(owner, choice, path)) return false;
    SetSetting(kSettings, type.folderKey, std::filesystem::path(*path).parent_path().string());
    return true;
}
