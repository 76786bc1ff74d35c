/*
 * Tests the time sheet entry dialog by scripting it. Each test queues a callback with
 * prompter.OnNextModal that drives the open window through WindowDriver, then calls RunEntryDialog
 * and checks the returned flag, the entry it filled in, or the day file it wrote. The EntryDialogs
 * fixture adds tasks whose open, complete and closed states decide which ones the task list
 * offers. Store writes periods that the overlap checks can hit. The clock stays at 13:00 on the
 * Monday, so "future" means after that instant; a derived fixture moves to London on the day the
 * clocks go forward, to check that periods are measured in real seconds.
 */
#include "dialogs/EntryDialog.h"

#include "DialogFixture.h"
#include "store/TimeSheetFile.h"

#include <QTimeEdit>
#include <QtCore/qnamespace.h>
#include <filesystem>

namespace {

using ED = EntryDialog;
// The date control's value for entries dated "2024-03-11", which is the fixed clock's day in UTC.
constexpr Date kMarch11{2024, 3, 11};

// Three Acme tasks and one task under "Globex", with Done marked complete and Old closed, so the
// task list can be checked for new and for edited entries.
class EntryDialogs : public DialogTest {
protected:
    // The zone and the clock reach DialogTest, so a derived fixture can run the same tasks in
    // another zone at another instant.
    explicit EntryDialogs(const char* zone = "UTC", std::time_t now = kMarch11At13) : DialogTest(zone, now) {
        data.AddAccount("Acme", 4000);
        design = data.AddTask("Design", "Acme");
        build = data.AddTask("Build", "Acme");
        done = data.AddTask("Done", "Acme");
        old = data.AddTask("Old", "Globex");
        // A new entry's list leaves out Done and Old (see the first test); an edited entry's list
        // shows both (see the second).
        SetTaskField(done, kFieldComplete, "1");
        SetTaskField(old, kFieldClosed, "1");
    }
    // Appends a stored period for Design to tester's sheet; the default day is the fixed clock's
    // day. ASSERT_TRUE inside a helper ends only this helper on failure, not the test.
    void Store(const std::string& start, int duration, const std::string& day = "2024-03-11") {
        ASSERT_TRUE(AppendEntry(store.timeSheets, {day, "tester", design, start, duration, ""}));
    }
    // An entry for Design on the test day. An empty start opens the dialog in duration mode; a
    // start opens it in period mode. The default 1200 s is 20 minutes.
    TimeSheetEntry NewEntry(const std::string& start = "", int duration = 1200) const {
        return {"2024-03-11", "tester", design, start, duration, ""};
    }
    // The task drop-down's texts in display order, each written as "Account>Task".
    static std::vector<std::string> TaskItems(const LWindow& w) {
        std::vector<std::string> items;
        for (int i = 0; i < w.GetDropDownCount(kEntryTaskList); ++i)
            items.push_back(w.GetDropDownItemText(kEntryTaskList, i));
        return items;
    }
    // Period mode is clicked first because duration mode disables both time controls. Times are
    // seconds since midnight.
    static void Period(WindowDriver& d, int start, int end) {
        d.Click(kEntryPeriodMode);
        d.SetTime(kEntryStartTime, start);
        d.SetTime(kEntryEndTime, end);
    }

    // Record ids that AddTask returns, used as TimeSheetEntry::task.
    std::string design, build, done, old;
};

}  // namespace

TEST_F(EntryDialogs, NewEntryOpensWithItsPeriodAndOpenTasksOnly) {
    // "8:00 AM" is read as 8 * kHour and saved back as "08:00:00".
    TimeSheetEntry entry = NewEntry("8:00 AM", 1800);
    prompter.OnNextModal([&](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetTitle(), "Time Sheet Entry");
        EXPECT_EQ(w.HelpTopic(), "entryproperties");
        EXPECT_EQ(w.GetItemText(IDOK), "Add");
        // Sorted by full name, with the complete and the closed task left out.
        EXPECT_EQ(TaskItems(w), (std::vector<std::string>{"Acme>Build", "Acme>Design"}));
        EXPECT_EQ(w.GetItemText(kEntryTaskList), "Acme>Design");
        EXPECT_EQ(w.GetItemDate(kEntryDate), kMarch11);
        EXPECT_TRUE(w.IsItemChecked(kEntryPeriodMode));
        EXPECT_EQ(w.GetItemTime(kEntryStartTime), 8 * kHour);
        EXPECT_EQ(w.GetItemTime(kEntryEndTime), 8 * kHour + 1800);
        // 1800 s shown as h:mm gives "0:30".
        EXPECT_EQ(w.GetItemText(kEntryDurationField), "0:30") << "the period's length";
        EXPECT_TRUE(w.IsItemEnabled(kEntryStartTime));
        EXPECT_FALSE(w.IsItemEnabled(kEntryDurationField));

        d.Click(kEntryDurationMode);  // the mode switch swaps which controls can be used
        EXPECT_FALSE(w.IsItemEnabled(kEntryStartTime));
        EXPECT_FALSE(w.IsItemEnabled(kEntryEndTime));
        EXPECT_TRUE(w.IsItemEnabled(kEntryDurationField));
        d.Click(kEntryPeriodMode);
        d.Type(kEntryNotes, "Sketches");
        // Return acts as the Add button, so the dialog closes with the entry accepted.
        d.PressKey(Qt::Key_Return);
        EXPECT_FALSE(d.IsOpen());
    });
    // true opens a new entry with an Add button; the next test passes false and gets OK.
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, true));
    EXPECT_EQ(entry, (TimeSheetEntry{"2024-03-11", "tester", design, "08:00:00", 1800, "Sketches"}));
}

TEST_F(EntryDialogs, EditedEntryOfAClosedTaskStillShowsItsTask) {
    // 3900 s is 1 h 5 min, hence "1:05" below.
    TimeSheetEntry entry{"2024-03-11", "tester", old, "", 3900, "Filing"};
    const TimeSheetEntry before = entry;
    prompter.OnNextModal([](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetItemText(IDOK), "OK");
        EXPECT_EQ(TaskItems(w), (std::vector<std::string>{"Acme>Build", "Acme>Design", "Acme>Done", "Globex>Old"}));
        EXPECT_EQ(w.GetItemText(kEntryTaskList), "Globex>Old");
        EXPECT_TRUE(w.IsItemChecked(kEntryDurationMode));
        EXPECT_EQ(w.GetItemText(kEntryDurationField), "1:05");
        // With no stored start the period is placed to end at the clock's now, 13:00, so it starts
        // at 11:55.
        EXPECT_EQ(w.GetItemTime(kEntryStartTime), 13 * kHour - 3900) << "a duration ends now";
        EXPECT_EQ(w.GetItemTime(kEntryEndTime), 13 * kHour);
        EXPECT_EQ(w.GetItemText(kEntryNotes), "Filing");
        d.Type(kEntryDurationField, "2:00");
        d.PressCancel();
    });
    // Cancel makes RunEntryDialog return false even though the duration was retyped.
    EXPECT_FALSE(RunEntryDialog(nullptr, store, tracker, entry, false));
    EXPECT_EQ(entry, before) << "Cancel leaves the entry untouched";
}

TEST_F(EntryDialogs, ChecksRunInTheirFixedOrder) {
    Store("10:00:00", kHour);
    // Build starts at 12:00 and the clock goes back to 13:00, so the running period covers 12:00
    // to 13:00.
    Clock::SetForTesting(kMarch11At13 - kHour);
    StartTask(build);  // running since 12:00
    Clock::SetForTesting(kMarch11At13);

    TimeSheetEntry entry = NewEntry();
    // An unknown id leaves the task list without a selection, which the second check refuses.
    entry.task = "99";  // no such task: nothing is chosen
    prompter.OnNextModal([&](WindowDriver& d) {
        // PressOK returns false while the dialog stays open; the title tells which check refused
        // it.
        auto refusedWith = [&](const std::string& title) {
            EXPECT_FALSE(d.PressOK()) << title;
            EXPECT_EQ(prompter.LastMessage().title, title);
        };
        // The date check runs before the task check, so a missing task is not reported yet.
        d.SetDate(kEntryDate, {2024, 3, 12});
        refusedWith("Invalid Date Entry");
        EXPECT_EQ(prompter.LastMessage().text, "The date must not be in the future");

        d.SetDate(kEntryDate, kMarch11);
        refusedWith("Please Select a Task");
        EXPECT_EQ(prompter.LastMessage().text, "You should select a task");

        d.ChooseText(kEntryTaskList, "Acme>Design");
        // The end is 13:00:01, one second past the clock.
        Period(d, 12 * kHour, 13 * kHour + 1);
        refusedWith("Future Entries Detected");
        EXPECT_EQ(prompter.LastMessage().text, "The start and/or end time cannot be beyond the current date/time");

        // An end before the start is taken as the next day, here noon on the 12th, which is still
        // in the future.
        Period(d, 12 * kHour + 1800, 12 * kHour);  // ends at noon tomorrow
        refusedWith("Future Entries Detected");
        // Dated the 10th, the same times end at noon on the 11th, in the past, so the overnight
        // question is asked; answering "NO!" keeps the dialog open.
        d.SetDate(kEntryDate, {2024, 3, 10});
        prompter.AnswerMessage("NO!");
        refusedWith("Create Overnight Task?");
        EXPECT_EQ(prompter.LastMessage().buttons, (std::vector<std::string>{"Create", "NO!"}));
        d.SetDate(kEntryDate, kMarch11);

        // 12:15 to 12:45 lies inside the running period, but the notes check comes first.
        Period(d, 12 * kHour + 900, 12 * kHour + 2700);
        // 260 bytes is one over the limit. This check shows a balloon rather than a message and
        // puts the focus on the notes.
        d.Type(kEntryNotes, std::string(260, 'x'));
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastBalloon().title, "Size longer than allowed");
        EXPECT_EQ(prompter.LastBalloon().text, "The size of the notes is more than 259 bytes.");
        EXPECT_EQ(d.Window().GetFocusItem(), kEntryNotes);

        d.Type(kEntryNotes, std::string(259, 'x'));
        // With valid notes, the overlap with Build's running period is reported next.
        refusedWith("Period overlaps");
        EXPECT_EQ(prompter.LastMessage().text,
                  "An entered period overlaps with the currently active task:\r\n\"Build\"\r\nStarted: "
                  "12:00:00\r\nPlease check period's start/end.");

        // 9:30 to 10:30 runs into the stored 10:00 to 11:00. The refusal pulls the end back to
        // 10:00, so the next OK passes with 9:30 to 10:00.
        Period(d, 9 * kHour + 1800, 10 * kHour + 1800);
        refusedWith("Period overlaps");
        EXPECT_EQ(prompter.LastMessage().text,
                  "An entered period overlaps with period of task:\r\n\"Acme>Design\"\r\nPeriod: 10:00:00 - "
                  "11:00:00\r\nPlease check period's start/end.");
        EXPECT_EQ(d.Window().GetItemTime(kEntryEndTime), 10 * kHour) << "the end moves to the other start";

        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, true));
    // The duration is the 1800 s of the shortened period.
    EXPECT_EQ(entry, (TimeSheetEntry{"2024-03-11", "tester", design, "09:30:00", 1800, std::string(259, 'x')}));
}

TEST_F(EntryDialogs, OverlapCodesMoveTheStartOrTheEnd) {
    struct Case {
        int storedStart, storedDuration, start, end;
        // An entry control id, compared with the start and end controls below.
        int moved;  // the time control that moves, 0 when none
        int movedTo;
    };
    // Runs into: the end moves to the stored start. Runs from: the start moves to the stored end.
    // Inside or covers: nothing moves, but the entry is still refused.
    const Case cases[] = {
        {10 * kHour, kHour, 9 * kHour + 1800, 10 * kHour + 1800, kEntryEndTime, 10 * kHour},   // runs into
        {9 * kHour, kHour, 9 * kHour + 1800, 10 * kHour + 1800, kEntryStartTime, 10 * kHour},  // runs from
        {9 * kHour, 3 * kHour, 10 * kHour, 11 * kHour, 0, 0},                                  // inside
        {10 * kHour, 1800, 9 * kHour, 11 * kHour, 0, 0},                                       // covers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedStart);
        // Each case starts from an empty time sheet, so only its own stored period can overlap.
        std::filesystem::remove_all(store.timeSheets.root);
        // Dated the 10th, so no period can be in the future.
        Store(FormatClockTime(c.storedStart), c.storedDuration, "2024-03-10");
        TimeSheetEntry entry = NewEntry();
        entry.date = "2024-03-10";
        prompter.OnNextModal([&](WindowDriver& d) {
            Period(d, c.start, c.end);
            EXPECT_FALSE(d.PressOK());
            EXPECT_EQ(prompter.LastMessage().title, "Period overlaps");
            EXPECT_EQ(d.Window().GetItemTime(kEntryStartTime), c.moved == kEntryStartTime ? c.movedTo : c.start);
            EXPECT_EQ(d.Window().GetItemTime(kEntryEndTime), c.moved == kEntryEndTime ? c.movedTo : c.end);
            d.PressCancel();
        });
        // The result is not checked because every case cancels.
        RunEntryDialog(nullptr, store, tracker, entry, true);
    }
}

TEST_F(EntryDialogs, EditingAStoredPeriodDoesNotOverlapItself) {
    Store("09:00:00", kHour);
    Store("10:00:00", kHour);
    // Equal to the second stored line and opened for editing, so it is not counted as overlapping
    // itself, and OK accepts it unchanged.
    TimeSheetEntry entry{"2024-03-11", "tester", design, "10:00:00", kHour, ""};
    prompter.OnNextModal([](WindowDriver& d) { EXPECT_TRUE(d.PressOK()); });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, false));
    EXPECT_EQ(entry, (TimeSheetEntry{"2024-03-11", "tester", design, "10:00:00", kHour, ""}));

    prompter.OnNextModal([&](WindowDriver& d) {
        // 9:30 runs into the 9:00 to 10:00 line; the refusal moves the start back to 10:00, after
        // which OK passes.
        d.SetTime(kEntryStartTime, 9 * kHour + 1800);  // but it may not run into another one
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(d.Window().GetItemTime(kEntryStartTime), 10 * kHour);
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, false));
    EXPECT_EQ(entry.start, "10:00:00");
}

TEST_F(EntryDialogs, StoresTheEntryItselfAndSaysWhenItCannot) {
    Store("09:00:00", kHour);
    TimeSheetEntry entry{"2024-03-11", "tester", design, "09:00:00", kHour, ""};
    prompter.OnNextModal([](WindowDriver& d) {
        // Shortens the stored 9:00 to 10:00 line to 9:00 to 9:30; the dialog writes the sheet
        // itself.
        d.SetTime(kEntryEndTime, 9 * kHour + 1800);
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, false));
    EXPECT_EQ(ReadDayEntries(store.timeSheets, "tester", "2024-03-11"),
              (std::vector<TimeSheetEntry>{{"2024-03-11", "tester", design, "09:00:00", 1800, ""}}))
        << "the edit replaced the line";

    // A directory where the day's file should be makes the append fail.
    std::filesystem::create_directories(DayFilePath(store.timeSheets, "tester", "2024-03-10"));  // cannot be written
    TimeSheetEntry added = NewEntry("09:00:00", 600);
    added.date = "2024-03-10";
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().title, "Entry Not Recorded");
        // The message names the date, the start and the duration as h:mm:ss.
        EXPECT_EQ(prompter.LastMessage().text,
                  "The entry could not be written to the time sheet:\r\n2024-03-10 09:00:00, 0:10:00\r\nNothing was "
                  "changed; please try again.");
        EXPECT_TRUE(d.IsOpen()) << "the typed entry is not lost";
        d.PressCancel();
    });
    EXPECT_FALSE(RunEntryDialog(nullptr, store, tracker, added, true));
}

TEST_F(EntryDialogs, OvernightPeriodOnConfirmation) {
    TimeSheetEntry entry = NewEntry();
    prompter.OnNextModal([&](WindowDriver& d) {
        d.SetDate(kEntryDate, {2024, 3, 10});
        // 22:00 on the 10th to 01:00 on the 11th is three hours, 10800 s; answering "Create"
        // accepts it.
        Period(d, 22 * kHour, 1 * kHour);
        prompter.AnswerMessage("Create");
        EXPECT_TRUE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().text, "Please confirm you are creating a task that spans multiple days.");
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, true));
    EXPECT_EQ(entry.date, "2024-03-10");
    EXPECT_EQ(entry.start, "22:00:00");
    EXPECT_EQ(entry.duration, 10800);
}

TEST_F(EntryDialogs, DurationField) {
    struct Case {
        std::string text;
        int seconds;          // when accepted
        std::string balloon;  // when refused
    };
    const std::string hours = "Please enter a reasonable number of hours.";
    const std::string minutes = "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive.";
    // Minutes from 0 to 60 are allowed, so "1:60" is two hours. One digit of minutes is minutes
    // ("1:5" is 1:05). A bare number is hours, and empty is zero. The hour limit applies to the
    // typed hours, so "499999:60" passes as 500000 hours. Three minute digits, a missing hour or a
    // minus sign are refused.
    const Case cases[] = {
        {"1:60", 2 * kHour, ""},
        {"1:5", kHour + 300, ""},
        {"2", 2 * kHour, ""},
        {"", 0, ""},
        {"499999:60", 500000 * kHour, ""},
        {"500000:00", 0, "The number of hours must be lower than 500000."},
        {"1:075", 0, minutes},
        {"1:61", 0, minutes},
        {":30", 0, hours},
        {"-1:00", 0, hours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TimeSheetEntry entry = NewEntry();
        prompter.OnNextModal([&](WindowDriver& d) {
            d.Click(kEntryDurationMode);
            d.Type(kEntryDurationField, c.text);
            if (c.balloon.empty()) {
                EXPECT_TRUE(d.PressOK());
                return;
            }
            EXPECT_FALSE(d.PressOK());
            EXPECT_EQ(prompter.LastBalloon().text, c.balloon);
            EXPECT_EQ(prompter.LastBalloon().controlId, kEntryDurationField);
            EXPECT_EQ(d.Window().GetFocusItem(), kEntryDurationField);
            d.PressCancel();
        });
        const bool accepted = RunEntryDialog(nullptr, store, tracker, entry, true);
        EXPECT_EQ(accepted, c.balloon.empty());
        if (accepted) {
            EXPECT_EQ(entry.duration, c.seconds);
            // Duration mode saves no start.
            EXPECT_EQ(entry.start, "");
        }
    }
}

TEST_F(EntryDialogs, UntouchedDurationKeepsItsSeconds) {
    // 3640 s is 1:00:40; the field shows only hours and minutes.
    TimeSheetEntry entry{"2024-03-11", "tester", design, "", 3640, ""};
    prompter.OnNextModal([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(kEntryDurationField), "1:00");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, false));
    // The untouched field keeps the hidden 40 seconds, while retyping it below drops them: 1:01 is
    // 3660 s.
    EXPECT_EQ(entry.duration, 3640);

    prompter.OnNextModal([](WindowDriver& d) {
        d.Type(kEntryDurationField, "1:01");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, false));
    EXPECT_EQ(entry.duration, 3660);
}

namespace {
// 2024-03-31 in London: clocks go from 01:00 GMT to 02:00 BST. Now is 10:00 BST.
constexpr std::time_t kLondonMarch31Midnight = 1711843200;
// Nine real hours after midnight GMT, with one hour skipped at 01:00, puts the clock at 10:00.
constexpr std::time_t kLondonMarch31At10 = kLondonMarch31Midnight + 9 * kHour;

class EntryDialogsAcrossDaylightSaving : public EntryDialogs {
protected:
    // London time at that instant, with the same accounts and tasks.
    EntryDialogsAcrossDaylightSaving() : EntryDialogs("Europe/London", kLondonMarch31At10) {}
};
}  // namespace

TEST_F(EntryDialogsAcrossDaylightSaving, RunningPeriodIsComparedInRealTime) {
    // Build starts at 00:45, before the clocks change.
    Clock::SetForTesting(kLondonMarch31Midnight + 2700);  // 00:45 GMT
    StartTask(build);
    Clock::SetForTesting(kLondonMarch31At10);
    TimeSheetEntry entry = NewEntry();
    entry.date = "2024-03-31";
    prompter.OnNextModal([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemDate(kEntryDate), (Date{2024, 3, 31}));
        // 03:00 BST is 02:00 GMT, after the 00:45 start, so it is found as an overlap when the
        // instants are compared.
        Period(d, 3 * kHour, 3 * kHour + 600);  // 03:00 BST lies inside the running period
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().text,
                  "An entered period overlaps with the currently active task:\r\n\"Build\"\r\nStarted: "
                  "00:45:00\r\nPlease check period's start/end.");
        Period(d, 0, 1800);  // 00:00 to 00:30 GMT ends before it started
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, true));
    EXPECT_EQ(entry.start, "00:00:00");
    EXPECT_EQ(entry.duration, 1800);
}

TEST_F(EntryDialogsAcrossDaylightSaving, PeriodsCountTheSecondsThatReallyPass) {
    TimeSheetEntry entry = NewEntry();
    entry.date = "2024-03-31";
    prompter.OnNextModal([&](WindowDriver& d) {
        // 09:50 to 10:00:01 ends one second after now, 10:00 BST.
        Period(d, 10 * kHour - 600, 10 * kHour + 1);  // one second past now
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().title, "Future Entries Detected");
        // 00:30 GMT to 03:30 BST: two real hours, three on the clock. The
        // duration shown before saving is what is saved.
        Period(d, 1800, 3 * kHour + 1800);
        EXPECT_EQ(d.Window().GetItemText(kEntryDurationField), "2:00");
        EXPECT_TRUE(d.PressOK());
    });
    EXPECT_TRUE(RunEntryDialog(nullptr, store, tracker, entry, true));
    // Stored as the typed start and the 7200 real seconds, not the three hours on the clock.
    EXPECT_EQ(entry.start, "00:30:00");
    EXPECT_EQ(entry.duration, 2 * kHour);

    // Opened again, the period ends at the 03:30 the user typed.
    prompter.OnNextModal([&](WindowDriver& d) {
        // The end is derived again from the start plus the real seconds, which crosses the skipped
        // hour and gives 03:30, not 02:30.
        EXPECT_EQ(d.Window().GetItemTime(kEntryEndTime), 3 * kHour + 1800);
        d.PressCancel();
    });
    RunEntryDialog(nullptr, store, tracker, entry, false);
}

// Typing a start time the natural way: the end follows, keeping the length,
// as it does when the start is changed with the arrows.
TEST_F(EntryDialogs, ATypedStartTimeMovesTheEndWithIt) {
    struct Case {
        const char* keys;
        int start;
    };
    // The separator may be a colon, a dot or left out, and one digit of minutes is accepted.
    const Case cases[] = {{"10:45", 10 * kHour + 45 * 60},
                          {"1045", 10 * kHour + 45 * 60},
                          {"10.45", 10 * kHour + 45 * 60},
                          {"9:5", 9 * kHour + 5 * 60},
                          {"23:50", 23 * kHour + 50 * 60}};  // the end passes midnight
    for (const Case& c : cases) {
        TimeSheetEntry entry = NewEntry("8:00 AM", 1800);
        prompter.OnNextModal([&](WindowDriver& d) {
            LWindow& w = d.Window();
            w.SetFocusItem(kEntryStartTime);
            // Typing goes into the selected section, so the hour section is selected first, as a
            // user's click would select it.
            static_cast<QTimeEdit*>(w.GetItem(kEntryStartTime))->setSelectedSection(QDateTimeEdit::HourSection);
            d.TypeKeys(c.keys);
            EXPECT_EQ(w.GetItemTime(kEntryStartTime), c.start) << c.keys;
            // The 1800 s length is kept, and the end wraps past midnight: 23:50 gives 00:20.
            EXPECT_EQ(w.GetItemTime(kEntryEndTime), (c.start + 1800) % (24 * kHour)) << c.keys;
            // SetTime changes the start the way the arrows do, and the end follows in the same
            // way.
            d.SetTime(kEntryStartTime, 8 * kHour);  // the arrows' way
            EXPECT_EQ(w.GetItemTime(kEntryEndTime), 8 * kHour + 1800);
            d.PressCancel();
        });
        EXPECT_FALSE(RunEntryDialog(nullptr, store, tracker, entry, true));
    }
}
