#pragma once

// The entry dialog "Time Sheet Entry": adds a time sheet entry by hand or
// changes one, either as a period (start and end time of day on a date) or as
// a bare duration. The checks, their order and messages, the overlap rules
// and the overnight question are the core's (store/EntryValidation.h), and so
// is storing (store/EntrySaving.h); the dialog reads its controls into a form,
// shows what the checks say and, for an overlap, moves the offending start or
// end time.
#include "tracking/RunningTask.h"
#include "store/DataStore.h"
#include "tracking/EntryValidation.h"
#include "tracking/StoredTracking.h"
#include "toolkit/LDialog.h"

// Runs the entry dialog modally over `parent` (may be null). newMode: true
// for "New Entry" (the OK button reads "Add"; complete tasks are not offered),
// false for "Edit Entry". `tracker` gives the running period for the overlap
// check. On OK the checks pass again under the day file's lock and the entry
// is stored there (new mode: added; edit mode: it replaces `entry` as given);
// Date, Task, Start, Duration and Notes of `entry` then hold the new values
// (User is left as it was) and the result is true. A failed write shows
// "Entry Not Recorded" and keeps the dialog open. Cancel leaves `entry` untouched.
bool RunEntryDialog(LWindow* parent, const DataStore& store, const RunningTask& tracker, TimeSheetEntry& entry,
                    bool newMode);

class EntryDialog : public LDialog {
public:
    // The controls the checks name are EntryControl (store/EntryRules.h).
    enum Label : int {
        kTaskLabel = 102,
        kDateLabel = 106,
        kStartLabel = 110,
        kEndLabel = 112,
        kDurationLabel = 115,
        kNotesLabel = 118,
    };
    static constexpr char kHelpTopic[] = "entryproperties";

    EntryDialog(LWindow* parent, const DataStore& store, const RunningTask& tracker, TimeSheetEntry& entry,
                bool newMode);

    void OnInitDialog() override;
    bool OnOK() override;
    void OnControlChanged(int id) override;

private:
    void FillTasks();
    void ShowForm(const EntryForm& form);
    void EnableMode(bool periodMode);
    // A new start time moves the end by as much, keeping the period's length.
    void StartTimeChanged();
    void ShowPeriodLength();
    EntryForm ReadForm() const;
    void Show(const EntryVerdict& refusal);

    const DataStore& store_;
    StoredTracking tracking_;
    StoredEntryCheck checks_;
    TimeSheetEntry& entry_;
    TimeSheetEntry opened_;  // the entry as the dialog opened it (new mode: Duration 0)
    const bool newMode_;
    int shownStart_ = 0;  // the start time the end time was last measured from
};
