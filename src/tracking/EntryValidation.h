#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tracking/RunningTask.h"
#include "tracking/EntryRules.h"
#include "store/Questioner.h"
#include "tracking/TaskIndex.h"
#include "store/TimeSheetEntry.h"

// The checks of the time sheet entry dialog, in their fixed order, over plain
// values: the dialog reads its controls into an EntryForm, calls
// CheckEntryForm and shows what the verdict says; the command line fills the
// form from its options and prints the same texts.

// What the dialog's controls hold.
struct EntryForm {
    CalendarDate date;                  // date control (105)
    std::optional<unsigned> taskId;     // chosen item of the task list (104); none when nothing is chosen
    bool periodMode = true;             // "Specify time period" (108) rather than a duration (113)
    int startSeconds = 0;               // start time control (109), seconds since local midnight
    int endSeconds = 0;                 // end time control (111)
    std::string durationText = "0:00";  // duration field (114)
    std::string notes;                  // notes field (120); its grey hint text is not part of it
};

// Filling the controls when the dialog opens: the form to show, and the entry
// as the dialog then holds it (in new mode its Duration becomes 0), which the
// checks compare with.
struct EntryOpening {
    EntryForm form;
    TimeSheetEntry opened;
};
EntryOpening OpenEntryForm(const TimeSheetEntry& entry, bool newMode, std::time_t now);

// One item of the dialog's task list (104): "%s>%s" with the task's account
// and full name, carrying the task ID.
struct EntryTaskChoice {
    std::string text;
    unsigned taskId = 0;
};

// The tasks the dialog offers for an entry of `entryTask`, sorted by text in
// byte order. A closed task is left out unless it is the entry's own (IDs
// compared without letter case); in new mode every complete task is left out,
// the entry's own too. Two tasks with the same text give one item, carrying
// the ID of the task met later in folder order.
std::vector<EntryTaskChoice> EntryTaskChoices(const std::vector<TaskInfo>& tasks, const std::string& entryTask,
                                              bool newMode);

// What the checks need from the data.
class EntryCheckSource {
public:
    virtual ~EntryCheckSource() = default;
    // The running period, when one runs.
    virtual std::optional<RunningPeriod> CurrentPeriod() = 0;
    // Entries of one user and day, in file order.
    virtual std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) = 0;
    // "%s>%s" with the task's account and full name.
    virtual std::string TaskLabel(const std::string& taskId) = 0;
};

enum class EntryVerdictKind {
    Accept,    // every check passed; `entry` holds the values to store
    Message,   // a message box (title, text, button "OK"); the dialog stays open
    Balloon,   // a balloon at `control`, which gets the focus; the dialog stays open
    Question,  // ask (title, text, buttons); the first button confirms
};

enum class EntryRefusal {
    None,
    FutureDate,
    NoTask,
    FutureTime,
    OvernightNotConfirmed,
    DurationField,
    NotesTooLong,
    OverlapsRunning,
    OverlapsStored,
    WriteFailed,
};

struct EntryVerdict {
    EntryVerdictKind kind = EntryVerdictKind::Accept;
    EntryRefusal refusal = EntryRefusal::None;
    int control = 0;  // Balloon: the control it belongs to
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    // An overlap moves one time control (kEntryStartTime or kEntryEndTime) to
    // this time of day before the message shows; 0 when nothing moves.
    int adjustControl = 0;
    int adjustSeconds = 0;
    TimeSheetEntry entry;  // Accept: `opened` with Date, Task, Start, Duration and Notes from the form

    bool Accepted() const { return kind == EntryVerdictKind::Accept; }
};

// Runs the checks in order against `opened` (from OpenEntryForm). A period
// that passes midnight gives the "Create Overnight Task?" question until
// `overnightConfirmed` is true.
EntryVerdict CheckEntryForm(const EntryForm& form, const TimeSheetEntry& opened, EntryCheckSource& data,
                            bool overnightConfirmed);

// The same, asking the overnight question through `questioner`; when the
// answer is "NO!" the verdict stays the question (nothing accepted, nothing
// more to show).
EntryVerdict CheckEntryFormAsking(const EntryForm& form, const TimeSheetEntry& opened, EntryCheckSource& data,
                                  Questioner& questioner);
