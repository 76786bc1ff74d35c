#pragma once

// The main window's report and export commands, each run from start to end:
// the period dialog, then the report window, or the file chooser and the
// export in a progress dialog with Cancel, with every message on the way.
//
//     case 1041: RunReportCommand(this, Store(), ReportCommand::TaskActivityReport); break;
//     case 1042: RunReportCommand(this, Store(), ReportCommand::SaveCsv); break;
//     case 1043: RunReportCommand(this, Store(), ReportCommand::Invoice); break;
//     case 1046: RunReportCommand(this, Store(), ReportCommand::TimeSheetReport); break;
//
// The commands read the data afresh when the period is confirmed and keep
// nothing afterwards; they return when the report window or the progress
// dialogs have closed.
#include "store/DataStore.h"

class LWindow;

// The values are the main window's command numbers.
enum class ReportCommand : int {
    // File menu "Report View...": period ("Report Period", "View"), then the
    // task activity report in the report window.
    TaskActivityReport = 1041,
    // File menu "Report Save as CSV...": period ("Report Period", "Save"), the
    // file chooser "Select CSV File Path" proposing "<account><first day>_<last
    // day>", then the export under "Saving CSV".
    SaveCsv = 1042,
    // File menu "Create invoice...": period ("Invoice Period", "Create"), the
    // invoice file in the cache folder under "Saving XML", then the invoicing
    // program started under "Creating Invoice".
    Invoice = 1043,
    // TimeSheet menu "&Print or Send TimeSheet": period ("Time Sheet Period",
    // "View"), then the time sheet report in the report window.
    TimeSheetReport = 1046,
};

void RunReportCommand(LWindow* parent, const DataStore& store, ReportCommand which);
