/*
 * Drives the time sheet entry dialog. OnInitDialog asks the core for the starting form and for a
 * snapshot of the entry as opened, fills the task drop-down and pushes the form into the controls.
 * ReadForm pulls the controls back into an EntryForm whenever the period length or the OK checks
 * need it. OnControlChanged enables one mode's controls at a time and keeps the end time tied to
 * the start time through shownStart_, which must be refreshed whenever code sets the start
 * control. On OK the form, the snapshot and, in edit mode, the entry being replaced go to
 * StoreEntryForm; an accepted verdict is copied into the caller's entry, and anything else is
 * shown while the dialog stays open.
 */
#include "dialogs/EntryDialog.h"

#include "tracking/EntrySaving.h"
#include "store/Clock.h"
#include "tracking/TaskIndex.h"
#include "toolkit/LWindowQuestioner.h"

// True only when the dialog closed with OK. The entry is written only in OnOK and only on
// acceptance, so Cancel leaves it as passed.
bool RunEntryDialog(LWindow* parent, const DataStore& store, const RunningTask& tracker, TimeSheetEntry& entry,
                    bool newMode) {
    EntryDialog dialog(parent, store, tracker, entry, newMode);
    return dialog.DoModal() == IDOK;
}

// checks_ is built from tracking_, so tracking_ must stay declared before checks_ in the class for
// this initializer order to hold.
EntryDialog::EntryDialog(LWindow* parent, const DataStore& store, const RunningTask& tracker, TimeSheetEntry& entry,
                         bool newMode)
    : LDialog(parent, "Time Sheet Entry"),
      store_(store),
      tracking_(store),
      checks_(tracking_, tracker),
      entry_(entry),
      newMode_(newMode) {
    AddControls({
        {kTaskLabel, LControlKind::Label, "&Task:", 0, 0},
        {kEntryTaskList, LControlKind::DropDown, "", 0, 1, 1, 2},
        {kDateLabel, LControlKind::Label, "&Date:", 1, 0},
        {kEntryDate, LControlKind::Date, "", 1, 1},
        {kEntryPeriodMode, LControlKind::Radio, "Specify time &period", 2, 0, 1, 3},
        {kStartLabel, LControlKind::Label, "&Start time:", 3, 0},
        {kEntryStartTime, LControlKind::Time, "", 3, 1},
        {kEndLabel, LControlKind::Label, "&End time:", 4, 0},
        {kEntryEndTime, LControlKind::Time, "", 4, 1},
        {kEntryDurationMode, LControlKind::Radio, "Specify d&uration (exact time unspecified)", 5, 0, 1, 3},
        {kDurationLabel, LControlKind::Label, "Duration (h:&mm):", 6, 0},
        {kEntryDurationField, LControlKind::Edit, "", 6, 1, 1, 1, 0, kControlNoStretch},
        {kNotesLabel, LControlKind::Label, "N&otes:", 7, 0},
        {kEntryNotes, LControlKind::Edit, "", 7, 1, 1, 2},
    });
    SetItemPlaceholder(kEntryNotes, "Enter comments about what you did");
    SetColumnStretch(2, 1);  // the date, time and duration fields keep their natural width
    if (newMode) SetOKText("Add");
    SetInitialSize(540, 371);
    SetHelpTopic(kHelpTopic);
}

void EntryDialog::OnInitDialog() {
    // Clock::Now() is read once here, so a new entry's defaults come from the moment the dialog
    // opens. opened_ keeps the entry as opened, for OnOK to pass to StoreEntryForm.
    const EntryOpening opening = OpenEntryForm(entry_, newMode_, Clock::Now());
    opened_ = opening.opened;
    // Must run before ShowForm, which selects the task by its id among the drop-down items.
    FillTasks();
    ShowForm(opening.form);
}

void EntryDialog::FillTasks() {
    ClearDropDown(kEntryTaskList);
    // EntryTaskChoices gets the entry's current task and the mode, so the list can differ between
    // new and edit mode. Each item carries its task id as the value that ReadForm reads back.
    for (const EntryTaskChoice& choice : EntryTaskChoices(TaskIndex::Read(store_).Tasks(), entry_.task, newMode_))
        AddDropDownItem(kEntryTaskList, choice.text, choice.taskId);
}

void EntryDialog::ShowForm(const EntryForm& form) {
    // When the form has no task id, no item is selected.
    if (form.taskId) SelectDropDownValue(kEntryTaskList, *form.taskId);
    SetItemDate(kEntryDate, {form.date.year, form.date.month, form.date.day});
    SetItemTime(kEntryStartTime, form.startSeconds);
    // Records the start that the end time was set against, so the first start-time change measures
    // the length from this value.
    shownStart_ = form.startSeconds;
    SetItemTime(kEntryEndTime, form.endSeconds);
    SetItemText(kEntryDurationField, form.durationText);
    SetItemText(kEntryNotes, form.notes);
    // One radio is checked; EnableMode then disables the other mode's controls.
    CheckItem(form.periodMode ? kEntryPeriodMode : kEntryDurationMode, true);
    EnableMode(form.periodMode);
    // Runs last because it reads the form back from the controls just set.
    ShowPeriodLength();
}

// In period mode the (disabled) duration field shows the seconds that really
// pass between start and end, which is what is stored.
void EntryDialog::ShowPeriodLength() {
    // In duration mode the typed duration is left alone.
    if (!IsItemChecked(kEntryPeriodMode)) return;
    const EntryForm form = ReadForm();
    SetItemText(kEntryDurationField, DurationFieldText(ElapsedSeconds(form.date, form.startSeconds, form.endSeconds)));
}

void EntryDialog::EnableMode(bool periodMode) {
    for (int id : {int(kStartLabel), int(kEntryStartTime), int(kEndLabel), int(kEntryEndTime)})
        EnableItem(id, periodMode);
    for (int id : {int(kDurationLabel), int(kEntryDurationField)}) EnableItem(id, !periodMode);
}

void EntryDialog::OnControlChanged(int id) {
    // Either radio may report the change; the checked state of the period radio decides both
    // control groups.
    if (id == kEntryPeriodMode || id == kEntryDurationMode) EnableMode(IsItemChecked(kEntryPeriodMode));
    if (id == kEntryStartTime) StartTimeChanged();
    // StartTimeChanged has already run, so the length shown is the one for the moved end time.
    if (id == kEntryPeriodMode || id == kEntryStartTime || id == kEntryEndTime || id == kEntryDate) ShowPeriodLength();
}

void EntryDialog::StartTimeChanged() {
    constexpr int kDay = 86400;
    const int start = GetItemTime(kEntryStartTime);
    // The length is taken modulo one day, so a period through midnight stays positive. With
    // shownStart_ 79200 (22:00) and end 3600 (01:00), ((3600 - 79200) % 86400 + 86400) % 86400 =
    // 10800, three hours.
    const int length = ((GetItemTime(kEntryEndTime) - shownStart_) % kDay + kDay) % kDay;
    // Continuing the example, moving the start to 23:00 (82800) puts the end at (82800 + 10800) %
    // 86400 = 7200, which is 02:00.
    SetItemTime(kEntryEndTime, (start + length) % kDay);
    // Updated after the end is set, so the next change measures from this start.
    shownStart_ = start;
}

EntryForm EntryDialog::ReadForm() const {
    EntryForm form;
    const Date date = GetItemDate(kEntryDate);
    form.date = {date.year, date.month, date.day};
    // The drop-down value is narrowed to unsigned. With nothing selected, form.taskId stays empty.
    if (int64_t taskId = 0; GetDropDownValue(kEntryTaskList, &taskId)) form.taskId = static_cast<unsigned>(taskId);
    form.periodMode = IsItemChecked(kEntryPeriodMode);
    form.startSeconds = GetItemTime(kEntryStartTime);
    form.endSeconds = GetItemTime(kEntryEndTime);
    form.durationText = GetItemText(kEntryDurationField);
    form.notes = GetItemText(kEntryNotes);
    return form;
}

bool EntryDialog::OnOK() {
    LWindowQuestioner questioner(*this);
    const EntryVerdict verdict =
        StoreEntryForm(ReadForm(), opened_, newMode_ ? nullptr : &entry_, store_.timeSheets, checks_, questioner);
    if (verdict.Accepted()) {
        // entry_ refers to the caller's entry, so only an accepted verdict changes it.
        entry_ = verdict.entry;
        return true;
    }
    // Returning false keeps the dialog open so the user can correct the form.
    Show(verdict);
    return false;
}

void EntryDialog::Show(const EntryVerdict& refusal) {
    switch (refusal.kind) {
        case EntryVerdictKind::Message:
            // An overlap moves the start or end time to where the other period begins or ends.
            if (refusal.adjustControl) {
                SetItemTime(refusal.adjustControl, refusal.adjustSeconds);
                ShowPeriodLength();
            }
            // Resynchronised whether or not a time was moved, because adjustControl may be the
            // start control and the next start-time change must measure from the start now shown.
            shownStart_ = GetItemTime(kEntryStartTime);
            // A refusal with one button is an error; with several, a question.
            if (refusal.buttons.size() == 1)
                ErrorBox(refusal.title, refusal.text);
            else
                MessageBox(refusal.title, refusal.text, refusal.buttons);
            break;
        // The balloon points at the control the verdict names.
        case EntryVerdictKind::Balloon: ShowBalloon(refusal.control, refusal.text, refusal.title); break;
        case EntryVerdictKind::Question:  // the overnight question, answered "NO!"
        // OnOK returns before calling Show for an accepted verdict, so Accept does not arrive here
        // from it.
        case EntryVerdictKind::Accept: break;
    }
}
