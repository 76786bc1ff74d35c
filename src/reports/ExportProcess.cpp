#include "reports/ExportProcess.h"

namespace {
constexpr int kLockBudgetMs = 2000;
}

int WriteExportFile(LProcessInterface& process, LExportFile& file, const std::string& path,
                    const std::string& kind, const std::function<bool()>& writeBody) {
    process.SetStatusText("Saving " + kind + " file", 0);
    process.SetStatusText("Please wait...", 1);
    process.BeginProgress();
    int result = 0;
    if (!file.Open(path, kLockBudgetMs)) {
        process.ShowError("Unable to open " + kind + " file for writing.");
        result = 2;
    } else if (!writeBody()) {
        file.Discard();
        result = 1;
    } else if (!file.Close()) {
        // A file cut short (a full disk) must not pass for a finished export.
        file.Discard();
        process.ShowError("Unable to write the " + kind + " file. The disk may be full.");
        result = 2;
    }
    process.EndProgress();
    return result;
}
