/*
 * Implements the period dialog. It builds the account, task, preset and date controls, and fills
 * them on init from the store, the preset list and the current time. The task list follows the
 * chosen account, and choosing a preset rewrites the two dates. On OK the dates go through
 * ConfirmPeriodDates; the account and task are written into the period only if that passes. The
 * title passed in decides the group captions and the help topic.
 */
#include "reports/ui/ReportPeriodDialog.h"

#include "toolkit/HelpPages.h"
#include "reports/PeriodChoices.h"
#include "store/Clock.h"

namespace {
// "Report", "Time Sheet" or "Invoice": what the dialog generates.
std::string GeneratedThing(const std::string& title) {
    // Any other title, kReportPeriodTitle included, gives "Report".
    if (title == kTimeSheetPeriodTitle) return "Time Sheet";
    if (title == kInvoicePeriodTitle) return "Invoice";
    return "Report";
}

// These convert field by field between the date control's Date and CalendarDay.
Date ToDate(const CalendarDay& day) { return {day.year, day.month, day.day}; }
CalendarDay ToDay(const Date& date) { return {date.year, date.month, date.day}; }
}  // namespace

ReportPeriodDialog::ReportPeriodDialog(LWindow* parent, const DataStore& store, ReportPeriod& period,
                                       const std::string& buttonText, const std::string& title)
    : LDialog(parent, title), store_(store), period_(period), title_(title) {
    // The group captions given here are replaced in OnInitDialog with ones built from the title.
    AddControls({
        {kAccountGroup, LControlKind::Group, "Generate Report for Account", 0, 0},
        {kAccountLabel, LControlKind::Label, "Select Account:", 0, 0, 1, 1, kAccountGroup},
        {kAccountList, LControlKind::DropDown, "", 0, 1, 1, 1, kAccountGroup},
        {kTaskLabel, LControlKind::Label, "Select Task:", 1, 0, 1, 1, kAccountGroup},
        {kTaskList, LControlKind::DropDown, "", 1, 1, 1, 1, kAccountGroup},
        {kPeriodGroup, LControlKind::Group, "Generate Report for Period", 1, 0},
        {kPresetLabel, LControlKind::Label, "Select Period:", 0, 0, 1, 1, kPeriodGroup},
        {kPresetList, LControlKind::DropDown, "", 0, 1, 1, 1, kPeriodGroup},
        {kStartLabel, LControlKind::Label, "Start date:", 1, 0, 1, 1, kPeriodGroup},
        {kStartDate, LControlKind::Date, "", 1, 1, 1, 1, kPeriodGroup},
        {kEndLabel, LControlKind::Label, "End date:", 2, 0, 1, 1, kPeriodGroup},
        {kEndDate, LControlKind::Date, "", 2, 1, 1, 1, kPeriodGroup},
    });
    // An empty buttonText gives "Create".
    SetOKText(buttonText.empty() ? "Create" : buttonText);
    AddButton(kHelp, "Help");
    SetInitialSize(540, 300);
}

// Accounts must be filled and the first one selected before FillTaskList, which reads the selected
// account. The preset list holds each preset's index as item data. The dates start from
// InitialPeriodDays, not from the selected preset.
void ReportPeriodDialog::OnInitDialog() {
    ClearDropDown(kAccountList);
    for (const std::string& name : PeriodAccountChoices(store_)) AddDropDownItem(kAccountList, name);
    SelectDropDownIndex(kAccountList, 0);
    FillTaskList();

    ClearDropDown(kPresetList);
    const std::vector<std::string>& presets = PeriodPresetNames();
    for (std::size_t i = 0; i < presets.size(); ++i) AddDropDownItem(kPresetList, presets[i], static_cast<int64_t>(i));
    SelectDropDownIndex(kPresetList, kPresetSelect);
    ShowDays(InitialPeriodDays(Clock::Now()));

    const std::string thing = GeneratedThing(title_);
    SetItemText(kAccountGroup, "Generate " + thing + " for Account");
    SetItemText(kPeriodGroup, "Generate " + thing + " for Period");
    SetTitle(title_);
}

// Changing the account refills the tasks and selects the first one again. Editing a date leaves
// the preset selection as it is.
void ReportPeriodDialog::OnControlChanged(int id) {
    if (id == kAccountList) FillTaskList();
    if (id == kPresetList) ApplyPreset(GetDropDownIndex(kPresetList));
}

void ReportPeriodDialog::OnCommand(int id) {
    // The time sheet and report titles both open the report-period topic.
    if (id == kHelp) OpenHelpTopic(title_ == kInvoicePeriodTitle ? "invoiceperiod" : "reportperiod");
}

// On a rejected range the error is shown at the start date and the dialog stays open. Account and
// task are written only after the dates pass.
bool ReportPeriodDialog::OnOK() {
    const DayRange days{ToDay(GetItemDate(kStartDate)), ToDay(GetItemDate(kEndDate))};
    std::string error;
    if (!ConfirmPeriodDates(days, &period_, &error)) {
        ShowBalloon(kStartDate, error);
        return false;
    }
    period_.account = GetItemText(kAccountList);
    period_.task = GetItemText(kTaskList);
    return true;
}

void ReportPeriodDialog::FillTaskList() {
    const PeriodTaskChoices choices = TaskChoicesForAccount(store_, GetItemText(kAccountList));
    ClearDropDown(kTaskList);
    for (const std::string& name : choices.names) AddDropDownItem(kTaskList, name);
    SelectDropDownIndex(kTaskList, 0);
    // The task list's enabled state comes from the choices for the current account.
    EnableItem(kTaskList, choices.enabled);
}

void ReportPeriodDialog::ApplyPreset(int preset) {
    DayRange days;
    // When PresetDays returns false, the dates shown stay unchanged.
    if (PresetDays(preset, Clock::Now(), &days)) ShowDays(days);
}

void ReportPeriodDialog::ShowDays(const DayRange& days) {
    SetItemDate(kStartDate, ToDate(days.first));
    SetItemDate(kEndDate, ToDate(days.last));
}

bool RunReportPeriodDialog(LWindow* parent, const DataStore& store, ReportPeriod& period, const std::string& buttonText,
                           const std::string& title) {
    ReportPeriodDialog dialog(parent, store, period, buttonText, title);
    return dialog.DoModal() == IDOK;
}
