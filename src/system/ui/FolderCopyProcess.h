#pragma once

// A copy of the backup and restore commands (ProcessCopyFolderTree,
// ProcessBackUpData, ProcessRestoreFolderTree) as the process of an LProcessDialog.
#include "store/ProgressReporter.h"

#include <string>

class FolderCopyProcess {
public:
    using Copy = OperationResult (*)(ProgressReporter&, const std::string& source, const std::string& destination);

    FolderCopyProcess(Copy copy, const std::string& source, const std::string& destination)
        : copy_(copy), source_(source), destination_(destination) {}
    OperationResult Run(ProgressReporter& ui) { return copy_(ui, source_, destination_); }

private:
    Copy copy_;
    const std::string& source_;
    const std::string& destination_;
};
