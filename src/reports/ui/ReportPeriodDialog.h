#pragma once

// ReportPeriodDialog: the period dialog every report and export starts with.
// The user picks an account, one of its base tasks (or "All") and a range of
// calendar days; confirming fills the ReportPeriod. The dates confirmed last
// are remembered for the life of the process and shared by every period
// dialog (ReportPeriod.h).
//
//     ReportPeriod period;
//     if (RunReportPeriodDialog(&mainWindow, store, period, "View", kReportPeriodTitle)) ...
#include <string>

#include "reports/ReportPeriod.h"
#include "store/DataStore.h"
#include "toolkit/LDialog.h"

// The dialog titles of the four commands; the group captions follow from them.
inline constexpr char kReportPeriodTitle[] = "Report Period";
inline constexpr char kTimeSheetPeriodTitle[] = "Time Sheet Period";
inline constexpr char kInvoicePeriodTitle[] = "Invoice Period";

class ReportPeriodDialog : public LDialog {
public:
    enum : int {
        kAccountGroup = 101,
        kAccountList = 102,
        kAccountLabel = 103,
        kTaskList = 105,
        kTaskLabel = 106,
        kPeriodGroup = 108,
        kPresetList = 109,
        kPresetLabel = 110,
        kStartDate = 112,
        kStartLabel = 113,
        kEndDate = 114,
        kEndLabel = 115,
        kHelp = 116,
    };

    // buttonText: the confirming button ("Create" when empty).
    ReportPeriodDialog(LWindow* parent, const DataStore& store, ReportPeriod& period, const std::string& buttonText,
                       const std::string& title);

    void OnInitDialog() override;
    void OnControlChanged(int id) override;
    void OnCommand(int id) override;
    bool OnOK() override;

private:
    void FillTaskList();
    void ApplyPreset(int preset);
    void ShowDays(const DayRange& days);

    const DataStore& store_;
    ReportPeriod& period_;
    std::string title_;
};

// Runs the dialog modally; true when confirmed (the period is then filled).
// Cancel leaves the period and the remembered dates as they were.
bool RunReportPeriodDialog(LWindow* parent, const DataStore& store, ReportPeriod& period, const std::string& buttonText,
                           const std::string& title);
