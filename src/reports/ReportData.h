#pragma once

#include <string>

#include "prefs/RegionalSettings.h"
#include "reports/ReportTaskTree.h"
#include "store/TimeSheetFile.h"

// Everything a report or export reads besides its period: the user's day
// files, the task records (read once) and the money format.
struct ReportData {
    TimeSheetFolders folders;
    std::string user;  // login name whose day files are read
    ReportTaskTree tasks;
    RegionalSettings regional;
};
