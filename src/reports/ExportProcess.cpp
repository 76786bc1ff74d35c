/*
 * Runs the save step every export shares once its totals are ready. Status lines and a progress
 * span surround opening the output, running the caller's body and closing the file, and the
 * outcome comes back as an OperationResult. Each branch falls through to EndProgress, so the
 * progress span is always closed.
 */
#include "reports/ExportProcess.h"

namespace {
constexpr int kLockBudgetMs = 2000;
}

OperationResult WriteExportFile(ProgressReporter& process, ExportFile& file, const std::string& path,
                                const std::string& kind, const std::function<bool()>& writeBody) {
    process.SetStatusText("Saving " + kind + " file", 0);
    process.SetStatusText("Please wait...", 1);
    process.BeginProgress();
    OperationResult result = OperationResult::Done;
    if (!file.Open(path, kLockBudgetMs)) {
        process.ShowError("Unable to open " + kind + " file for writing.");
        result = OperationResult::Failed;
    } else if (!writeBody()) {
        // A false body means the user cancelled, so no message is shown and the partial file is
        // removed.
        file.Discard();
        result = OperationResult::Cancelled;
    } else if (!file.Close()) {
        // A file cut short (a full disk) must not pass for a finished export.
        file.Discard();
        process.ShowError("Unable to write the " + kind + " file. The disk may be full.");
        result = OperationResult::Failed;
    }
    process.EndProgress();
    return result;
}
