#pragma once

// The report view window: a built report's head (title, subtitle, account,
// summary) over a list of its table, with the commands to preview, print,
// save as PDF or CSV, and send it by email or fax. It runs modally; the
// caller keeps the report (and what it was built from) alive until it closes.
//
//     TaskActivityReport report(data, period);
//     ShowReport(report, store, &mainWindow);   // builds, then shows (or says it is empty)
#include <string>

#include "reports/ReportTable.h"
#include "store/DataStore.h"
#include "toolkit/LMainWindow.h"

class ReportWindow : public LMainWindow {
public:
    // Command numbers of the toolbar and the "&Report" menu.
    enum : int {
        kCmdPrint = 1001,
        kCmdSaveCsv = 1002,
        kCmdEmail = 1003,
        kCmdPreview = 1004,
        kCmdFax = 1005,
        kCmdSavePdf = 1006,
        kCmdClose = 1007,
    };
    // Controls: the head's picture and texts, the summary pairs (label and
    // value, up to three rows), and the list of the table.
    enum : int {
        kPicture = 201,
        kTitle = 202,
        kSubtitle = 203,
        kAccount = 204,
        kSummaryLabel1 = 205,  // 205..207
        kSummaryValue1 = 208,  // 208..210
        kTable = 220,
    };

    // The report must be built and outlive the window.
    ReportWindow(LWindow* parent, const Report& report, const DataStore& store);

    void OnInitDialog() override;
    void OnCommand(int id) override;

private:
    void FillHead();
    void FillTable();
    void SaveAsPdf();
    void SaveAsCsv();

    const Report& report_;
    const DataStore& store_;
};

// Builds the report under the wait cursor; an empty report is refused with a
// message ("Your report period has no tasks."), otherwise the report view
// window runs modally.
void ShowReport(Report& report, const DataStore& store, LWindow* parent);
