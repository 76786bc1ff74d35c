#pragma once

// The Save dialogs of reports and exports: they propose the report's own name
// ("Task Activity 2026-12-01 to 2026-12-31") in the folder last saved to for
// that kind of file, or the Documents folder the first time.
#include <string>

#include "store/SettingKeys.h"

class LWindow;

struct ReportFileType {
    const char* title;             // the chooser's title
    const char* typeName;          // "PDF File"
    const char* extension;         // without the dot
    const TextSettingKey* folder;  // the last folder used
};

inline constexpr ReportFileType kPdfFile{"Save As PDF", "PDF File", "pdf", &SettingKeys::kSavePdfFolder};
inline constexpr ReportFileType kCsvFile{"Save to CSV", "CSV File", "csv", &SettingKeys::kSaveCsvFolder};
inline constexpr ReportFileType kCsvExportFile{"Select CSV File Path", "CSV File", "csv", &SettingKeys::kSaveCsvFolder};

// False when the user cancels; otherwise *path is set and its folder kept for next time.
bool ChooseReportFile(LWindow* owner, const ReportFileType& type, const std::string& proposedName, std::string* path);
