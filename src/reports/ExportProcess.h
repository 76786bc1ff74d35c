#pragma once

#include <functional>
#include <string>

#include "reports/ExportFile.h"
#include "store/ProgressReporter.h"

// The steps every export shares once its totals are ready: the status
// "Saving <kind> file", the output opened as an export file (lock wait up to
// 2000 ms), the body, then the file kept or deleted. The body writes into the
// file and returns false when the user cancelled. Cancelled deletes
// the file; Failed has shown its message ("Unable to open <kind> file for
// writing.", or that the file could not be written).
OperationResult WriteExportFile(ProgressReporter& process, ExportFile& file, const std::string& path,
                                const std::string& kind, const std::function<bool()>& writeBody);
