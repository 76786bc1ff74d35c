/*
 * Tests the time-entry dialog's checks. CheckEntryForm and CheckEntryFormAsking turn an EntryForm,
 * plus the entry as it was opened, into a verdict. OpenEntryForm turns a stored entry into form
 * values, and EntryTaskChoices builds the task list. The EntryChecks fixture pins the clock and
 * points a CheckData source at day files in a temporary home. Each test adds stored lines with
 * Store before calling Check, then compares the refusal, verdict kind, control, title, text or
 * accepted entry. The overlap cases use real periods across day files and the running period,
 * including periods that cross midnight or a clock change.
 */
#include "tracking/EntryValidation.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

#include "TimeZone.h"
#include "store/Clock.h"
#include "store/TimeSheetFile.h"
#include "support/TempHome.h"

namespace {

// The checks' view of the data: real day files in a temporary home, task
// labels and the running period as the test sets them.
struct CheckData : EntryCheckSource {
    // Data and cache folders shared by ReadDayEntries and AppendEntry, so lines written through
    // Store are the ones the checks read back.
    TimeSheetFolders folders;
    std::map<std::string, std::string> labels;
    // Left empty, the checks see no running period; tests set it to exercise overlaps with the
    // running task.
    std::optional<RunningPeriod> running;

    std::optional<RunningPeriod> CurrentPeriod() override { return running; }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override {
        return ReadDayEntries(folders, user, date);
    }
    // std::map::operator[] inserts and returns an empty label for an ID the test never set.
    std::string TaskLabel(const std::string& taskId) override { return labels[taskId]; }
};

// Answers questions from a queue in order and records each title asked; every question needs a
// queued answer, since Ask takes the front one.
struct ScriptedQuestioner : Questioner {
    std::vector<std::size_t> answers;
    std::vector<std::string> asked;
    std::size_t Ask(const std::string& title, const std::string&, const std::vector<std::string>&) override {
        asked.push_back(title);
        std::size_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
};

constexpr std::time_t kNow = 1710162000;  // 2024-03-11 13:00:00 UTC (tests run with TZ=UTC)
constexpr int kHour = 3600;

struct EntryChecks : ::testing::Test {
    TempHome home;
    CheckData data;
    // The entry as it stood when the form was opened: a new entry for task 7 with no start and
    // zero duration. By default there is no old line to pass over and no seconds to keep.
    TimeSheetEntry opened{"2024-03-11", "tester", "7", "", 0, ""};

    EntryChecks() {
        // Set before any check so that every "now" comparison uses kNow; the destructor puts the
        // system clock back for later tests.
        Clock::SetForTesting(kNow);
        data.folders = {home.DataFolder() + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"};
        std::filesystem::create_directories(home.DataFolder());
        std::filesystem::create_directories(data.folders.cache);
        // Labels that overlap messages quote; tasks without a label here are never named in an
        // expected message.
        data.labels = {{"3", "Acme>Design"}, {"7", "Acme>Build"}};
    }
    ~EntryChecks() override { Clock::UseSystemClock(); }

    // Period-mode form for task 7; start and end are seconds after midnight of date. An end below
    // the start runs into the next day, so 22h to 1h is three hours.
    static EntryForm Period(int start, int end, CalendarDate date = {2024, 3, 11}) {
        EntryForm form;
        form.date = date;
        form.taskId = 7;
        form.periodMode = true;
        form.startSeconds = start;
        form.endSeconds = end;
        return form;
    }
    // Duration mode keeps the date and task of Period(0, 0), and only durationText is read; for
    // example "2:15" becomes 8100 seconds.
    static EntryForm Duration(const std::string& text) {
        EntryForm form = Period(0, 0);
        form.periodMode = false;
        form.durationText = text;
        return form;
    }
    // Appends one line for user tester to the day file of date; start may be empty for a
    // duration-only line. ASSERT_TRUE in a void helper ends only the helper, not the test.
    void Store(const std::string& task, const std::string& start, int duration, const std::string& notes = "",
               const std::string& date = "2024-03-11") {
        ASSERT_TRUE(AppendEntry(data.folders, {date, "tester", task, start, duration, notes}));
    }
    // overnightConfirmed stands for the user's answer to the overnight question; false makes any
    // overnight period come back unconfirmed.
    EntryVerdict Check(const EntryForm& form, bool overnightConfirmed = false) {
        return CheckEntryForm(form, opened, data, overnightConfirmed);
    }
};

}  // namespace

// Each case breaks more than one rule, so only the first refusal in the checks' order is reported:
// date, task, future time, overnight confirmation, duration field, then notes length.
TEST_F(EntryChecks, RefusalsInTheirFixedOrder) {
    struct Case {
        const char* what;
        EntryForm form;
        EntryRefusal refusal;
        EntryVerdictKind kind;
        int control;
        const char* title;
        const char* text;
    };
    // The day after the fixture day with no task: the future date is reported instead of the
    // missing task.
    EntryForm tomorrowWithoutTask = Period(9 * kHour, 10 * kHour, {2024, 3, 12});
    tomorrowWithoutTask.taskId.reset();
    EntryForm noTaskLaterToday = Period(14 * kHour, 15 * kHour);
    noTaskLaterToday.taskId.reset();
    // 12:00 to 14:00 ends after now; the 300-byte notes would also fail, so FutureTime must be
    // checked first.
    EntryForm futureAndLongNotes = Period(12 * kHour, 14 * kHour);
    futureAndLongNotes.notes = std::string(300, 'n');
    // 1:99 has too many minutes; the duration field is checked before the notes length.
    EntryForm badDurationAndLongNotes = Duration("1:99");
    badDurationAndLongNotes.notes = std::string(300, 'n');
    // 260 bytes is one over the limit; AcceptsAPeriodAndADuration shows that exactly 259 passes.
    EntryForm longNotes = Duration("1:00");
    longNotes.notes = std::string(260, 'n');

    const Case cases[] = {
        {"tomorrow, no task", tomorrowWithoutTask, EntryRefusal::FutureDate, EntryVerdictKind::Message, 0,
         "Invalid Date Entry", "The date must not be in the future"},
        {"no task, end later than now", noTaskLaterToday, EntryRefusal::NoTask, EntryVerdictKind::Message, 0,
         "Please Select a Task", "You should select a task"},
        {"end later than now, long notes", futureAndLongNotes, EntryRefusal::FutureTime, EntryVerdictKind::Message, 0,
         "Future Entries Detected", "The start and/or end time cannot be beyond the current date/time"},
        {"overnight", Period(22 * kHour, 1 * kHour, {2024, 3, 10}), EntryRefusal::OvernightNotConfirmed,
         EntryVerdictKind::Question, 0, "Create Overnight Task?",
         "Please confirm you are creating a task that spans multiple days."},
        {"bad minutes, long notes", badDurationAndLongNotes, EntryRefusal::DurationField, EntryVerdictKind::Balloon,
         kEntryDurationField, "", "Wrong number of minutes! The number of minutes must be between 0 and 60 inclusive."},
        {"260 bytes of notes", longNotes, EntryRefusal::NotesTooLong, EntryVerdictKind::Balloon, kEntryNotes,
         "Size longer than allowed", "The size of the notes is more than 259 bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryVerdict verdict = Check(c.form);
        EXPECT_EQ(verdict.refusal, c.refusal);
        EXPECT_EQ(verdict.kind, c.kind);
        // control is 0 for Message and Question verdicts and names the offending field for Balloon
        // verdicts.
        EXPECT_EQ(verdict.control, c.control);
        EXPECT_EQ(verdict.title, c.title);
        EXPECT_EQ(verdict.text, c.text);
    }
}

TEST_F(EntryChecks, AcceptsAPeriodAndADuration) {
    // 09:00 to 10:30 gives 5400 seconds, and the start is stored as HH:MM:SS.
    EntryForm form = Period(9 * kHour, 10 * kHour + 1800);
    form.notes = std::string(259, 'n');
    EntryVerdict verdict = Check(form);
    ASSERT_TRUE(verdict.Accepted()) << verdict.text;
    EXPECT_EQ(verdict.entry, (TimeSheetEntry{"2024-03-11", "tester", "7", "09:00:00", 5400, std::string(259, 'n')}));

    // A period that ends exactly now is not in the future.
    EXPECT_TRUE(Check(Period(12 * kHour, 13 * kHour)).Accepted());

    // 2 * 3600 + 15 * 60 = 8100; a duration entry is stored with an empty start.
    verdict = Check(Duration("2:15"));
    ASSERT_TRUE(verdict.Accepted());
    EXPECT_EQ(verdict.entry, (TimeSheetEntry{"2024-03-11", "tester", "7", "", 8100, ""}));
}

TEST_F(EntryChecks, OvernightPeriodNeedsConfirmation) {
    // 22:00 on the 9th to 01:00 is 3 hours, 10800 seconds, and the entry keeps the start date.
    const EntryForm form = Period(22 * kHour, 1 * kHour, {2024, 3, 9});
    EntryVerdict verdict = Check(form, true);
    ASSERT_TRUE(verdict.Accepted());
    EXPECT_EQ(verdict.entry.start, "22:00:00");
    EXPECT_EQ(verdict.entry.duration, 10800);
    EXPECT_EQ(verdict.entry.date, "2024-03-09");

    // CheckEntryFormAsking asks the questioner itself. Answer index 1 declines, so the verdict
    // stays a Question that carries both buttons.
    ScriptedQuestioner questioner;
    questioner.answers = {1};  // "NO!"
    verdict = CheckEntryFormAsking(form, opened, data, questioner);
    EXPECT_EQ(verdict.kind, EntryVerdictKind::Question);
    EXPECT_EQ(verdict.buttons, (std::vector<std::string>{"Create", "NO!"}));
    // Index 0 accepts; each of the two calls asked the question once.
    questioner.answers = {0};  // "Create"
    EXPECT_TRUE(CheckEntryFormAsking(form, opened, data, questioner).Accepted());
    EXPECT_EQ(questioner.asked, (std::vector<std::string>{"Create Overnight Task?", "Create Overnight Task?"}));
}

TEST_F(EntryChecks, UntouchedDurationKeepsItsSeconds) {
    opened.duration = 3640;  // 1:00:40
    // "1:00" still shows the opened 3640 seconds in whole minutes, so the 40 extra seconds are
    // kept; "1:01" is a new value, 61 * 60 = 3660.
    EXPECT_EQ(Check(Duration("1:00")).entry.duration, 3640);
    EXPECT_EQ(Check(Duration("1:01")).entry.duration, 3660);
    // 0:60 is 60 minutes, the same as 1:00, so it also counts as untouched.
    EXPECT_EQ(Check(Duration("0:60")).entry.duration, 3640);
}

TEST_F(EntryChecks, OverlapWithAStoredPeriodMovesTheControl) {
    Store("1", "06:00:00", 0);  // no length: overlaps nothing
    Store("9", "", 7200);       // duration only: passed over
    Store("3", "10:00:00", 3600);

    // 09:30 to 10:30 runs into task 3's 10:00 to 11:00. The verdict proposes moving the end
    // control back to the stored start, 10:00.
    EntryVerdict verdict = Check(Period(9 * kHour + 1800, 10 * kHour + 1800));
    EXPECT_EQ(verdict.refusal, EntryRefusal::OverlapsStored);
    EXPECT_EQ(verdict.title, "Period overlaps");
    EXPECT_EQ(verdict.text,
              "An entered period overlaps with period of task:\r\n\"Acme>Design\"\r\nPeriod: 10:00:00 - 11:00:00\r\n"
              "Please check period's start/end.");
    EXPECT_EQ(verdict.adjustControl, kEntryEndTime);
    EXPECT_EQ(verdict.adjustSeconds, 10 * kHour);

    // Overlap from the other side: 10:30 to 11:30 gets its start moved to the stored end, 11:00.
    verdict = Check(Period(10 * kHour + 1800, 11 * kHour + 1800));
    EXPECT_EQ(verdict.adjustControl, kEntryStartTime);
    EXPECT_EQ(verdict.adjustSeconds, 11 * kHour);

    verdict = Check(Period(10 * kHour + 600, 10 * kHour + 1200));  // inside: nothing moves
    EXPECT_EQ(verdict.refusal, EntryRefusal::OverlapsStored);
    EXPECT_EQ(verdict.adjustControl, 0);

    EXPECT_TRUE(Check(Duration("5:00")).Accepted()) << "duration entries are not checked for overlaps";
    // 11:00 to 12:00 only touches the stored end and is accepted, because periods are half-open.
    EXPECT_TRUE(Check(Period(11 * kHour, 12 * kHour)).Accepted());
}

TEST_F(EntryChecks, EditedPeriodDoesNotOverlapItself) {
    Store("7", "10:00:00", 3600, "draft");
    Store("3", "10:45:00", 1800);
    // opened equals the first stored line exactly, so the checks pass over that one line.
    opened = {"2024-03-11", "tester", "7", "10:00:00", 3600, "draft"};

    EntryForm unchanged = Period(10 * kHour, 11 * kHour);
    unchanged.notes = "draft";
    // The old version of the entry is passed over; the period behind it still counts.
    EntryVerdict verdict = Check(unchanged);
    // Task 3's 10:45 to 11:15 still overlaps the unchanged 10:00 to 11:00.
    EXPECT_EQ(verdict.refusal, EntryRefusal::OverlapsStored);
    EXPECT_NE(verdict.text.find("10:45:00 - 11:15:00"), std::string::npos);

    EntryForm shorter = unchanged;
    // Ending at 10:30 clears the 10:45 start.
    shorter.endSeconds = 10 * kHour + 1800;
    EXPECT_TRUE(Check(shorter).Accepted());

    // A second, equal line is another period: it does overlap.
    Store("7", "10:00:00", 3600, "draft");
    // Only one line equal to opened is passed over; the duplicate still counts.
    EXPECT_EQ(Check(shorter).refusal, EntryRefusal::OverlapsStored);
}

TEST_F(EntryChecks, OverlapWithTheRunningPeriod) {
    data.running = RunningPeriod{kNow - 2 * kHour, "Acme>Support"};  // since 11:00
    Store("3", "11:30:00", 600);  // would be found too, but the running period comes first

    // 10:00 to 11:30 crosses the 11:00 running start. The message quotes the running start, and no
    // control is moved for a running overlap.
    EntryVerdict verdict = Check(Period(10 * kHour, 11 * kHour + 1800));
    EXPECT_EQ(verdict.refusal, EntryRefusal::OverlapsRunning);
    EXPECT_EQ(verdict.text,
              "An entered period overlaps with the currently active task:\r\n\"Acme>Support\"\r\nStarted: 11:00:00\r\n"
              "Please check period's start/end.");
    EXPECT_EQ(verdict.adjustControl, 0);

    // Ending exactly at the running start only touches it, so the entry is accepted.
    EXPECT_TRUE(Check(Period(10 * kHour, 11 * kHour)).Accepted());
    EXPECT_TRUE(Check(Duration("3:00")).Accepted());
}

// Periods are compared as they really run, [start, start + duration),
// whichever day file holds them.
TEST_F(EntryChecks, OverlapsOfRealPeriodsAcrossMidnight) {
    Store("3", "09:00:00", 5400, "", "2024-03-07");   // 09:00-10:30
    Store("3", "10:30:00", 1800, "", "2024-03-07");   // 10:30-11:00
    Store("3", "22:00:00", 10800, "", "2024-03-08");  // 22:00-01:00 into the 9th
    Store("3", "00:30:00", 3600, "", "2024-03-06");   // 00:30-01:30
    // Running since 00:30 on the fixture day, in local time.
    const RunningPeriod sinceHalfPastMidnight{LocalInstant({2024, 3, 11}, 1800), "Acme>Support"};
    // Examples: 00:15 to 00:45 on the 9th falls inside the 8th's 22:00 to 01:00 line. 23:00 on the
    // 5th to 01:00 overlaps the 6th's 00:30 to 01:30, while ending at 00:30 only touches it.
    struct Case {
        const char* what;
        EntryForm form;
        std::optional<RunningPeriod> running;
        EntryRefusal refusal;
    } cases[] = {
        {"overnight after a full morning", Period(22 * kHour, 1 * kHour, {2024, 3, 7}), {}, EntryRefusal::None},
        {"same day, inside", Period(10 * kHour, 10 * kHour + 2700, {2024, 3, 7}), {}, EntryRefusal::OverlapsStored},
        {"same day, inside an overnight period",
         Period(23 * kHour, 23 * kHour + 1800, {2024, 3, 8}),
         {},
         EntryRefusal::OverlapsStored},
        {"spilling from the previous day", Period(900, 2700, {2024, 3, 9}), {}, EntryRefusal::OverlapsStored},
        {"spilling into the next day", Period(23 * kHour, 1 * kHour, {2024, 3, 5}), {}, EntryRefusal::OverlapsStored},
        {"touching the next day's start", Period(23 * kHour, 1800, {2024, 3, 5}), {}, EntryRefusal::None},
        {"touching the previous day's end", Period(1 * kHour, 2 * kHour, {2024, 3, 9}), {}, EntryRefusal::None},
        {"touching an overnight start", Period(21 * kHour, 22 * kHour, {2024, 3, 8}), {}, EntryRefusal::None},
        {"touching ends on one day", Period(8 * kHour, 9 * kHour, {2024, 3, 7}), {}, EntryRefusal::None},
        {"overnight into the running period", Period(23 * kHour, 1 * kHour, {2024, 3, 10}), sinceHalfPastMidnight,
         EntryRefusal::OverlapsRunning},
        {"overnight up to the running period", Period(23 * kHour, 1800, {2024, 3, 10}), sinceHalfPastMidnight,
         EntryRefusal::None},
        {"inside the running period's part after midnight", Period(2 * kHour, 3 * kHour),
         RunningPeriod{LocalInstant({2024, 3, 10}, 23 * kHour), "Acme>Support"}, EntryRefusal::OverlapsRunning},
    };
    // Every case passes overnightConfirmed as true so that only overlap refusals show;
    // data.running is set for each case so no earlier value carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.running = c.running;
        EXPECT_EQ(Check(c.form, true).refusal, c.refusal);
    }
}

TEST_F(EntryChecks, OvernightPeriodEndingAfterNowIsAFutureEntry) {
    // 23:00 yesterday to 14:00 today: today's 14:00 is after now (13:00).
    EXPECT_EQ(Check(Period(23 * kHour, 14 * kHour, {2024, 3, 10})).refusal, EntryRefusal::FutureTime);
    // Ending exactly at now is not in the future, so the next rule, the unconfirmed overnight
    // question, is the one reported.
    EXPECT_EQ(Check(Period(23 * kHour, 13 * kHour, {2024, 3, 10})).refusal, EntryRefusal::OvernightNotConfirmed);
}

TEST_F(EntryChecks, PeriodAcrossAClockChangeCountsRealSeconds) {
    // 01:30 to 03:30 on the wall clock is one real hour, because the hour from 02:00 is skipped
    // that day.
    ScopedTimeZone newYork("America/New_York");  // clocks go forward at 02:00 on 2024-03-10
    const EntryVerdict verdict = Check(Period(kHour + 1800, 3 * kHour + 1800, {2024, 3, 10}));
    ASSERT_TRUE(verdict.Accepted()) << verdict.text;
    EXPECT_EQ(verdict.entry.start, "01:30:00");
    EXPECT_EQ(verdict.entry.duration, kHour);
}

TEST_F(EntryChecks, OpeningFillsTheControls) {
    // A stored period.
    EntryOpening opening = OpenEntryForm({"2024-03-10", "tester", "3", "23:30:00", 5400, "late"}, false, kNow);
    // 23:30 plus 5400 seconds ends at 01:00 the next day, shown as endSeconds 3600; durationText
    // is hours:minutes.
    EXPECT_TRUE(opening.form.periodMode);
    EXPECT_EQ(opening.form.date, (CalendarDate{2024, 3, 10}));
    EXPECT_EQ(opening.form.startSeconds, 23 * kHour + 1800);
    EXPECT_EQ(opening.form.endSeconds, 1 * kHour);
    EXPECT_EQ(opening.form.durationText, "1:30");
    EXPECT_EQ(opening.form.taskId, 3u);
    EXPECT_EQ(opening.form.notes, "late");
    EXPECT_EQ(opening.opened.duration, 5400);

    // A new entry proposed at "8:00 AM" for 20 minutes: the duration field starts at 0:00.
    opening = OpenEntryForm({"2024-03-11", "tester", "7", "8:00 AM", 1200, ""}, true, kNow);
    // "8:00 AM" is read as 8 hours, and the end is start plus the proposed 1200 seconds.
    // opened.duration is 0, so a new entry keeps no seconds.
    EXPECT_EQ(opening.form.startSeconds, 8 * kHour);
    EXPECT_EQ(opening.form.endSeconds, 8 * kHour + 1200);
    EXPECT_EQ(opening.form.durationText, "0:00");
    EXPECT_EQ(opening.opened.duration, 0);

    // A duration-only entry: the period shown ends now; an end beyond now is held at now.
    opening = OpenEntryForm({"2024-03-11", "tester", "7", "", 3640, ""}, false, kNow);
    EXPECT_FALSE(opening.form.periodMode);
    // The start is 13:00 minus 3640 seconds; the text rounds 3640 down to whole minutes, 1:00.
    EXPECT_EQ(opening.form.startSeconds, 13 * kHour - 3640);
    EXPECT_EQ(opening.form.endSeconds, 13 * kHour);
    EXPECT_EQ(opening.form.durationText, "1:00");
    // 12:30 plus two hours would end at 14:30, after now, so the end is held at 13:00.
    opening = OpenEntryForm({"2024-03-11", "tester", "7", "12:30:00", 7200, ""}, false, kNow);
    EXPECT_EQ(opening.form.endSeconds, 13 * kHour);
}

// Closed and complete tasks are dropped unless they are the entry's own task. The text is
// account>fullName sorted by bytes, and equal texts leave a single choice.
TEST(EntryTaskList, OffersOpenTasksSortedByAccountAndFullName) {
    auto task = [](std::string id, std::string account, std::string fullName, bool complete = false,
                   bool closed = false) {
        TaskInfo info;
        info.id = std::move(id);
        info.account = std::move(account);
        info.fullName = std::move(fullName);
        info.complete = complete;
        info.closed = closed;
        return info;
    };
    const std::vector<TaskInfo> tasks = {
        task("1", "Globex", "Audit"),
        task("2", "Acme", "Build"),
        task("3", "Acme", "Archive", false, true),  // closed
        task("4", "Acme", "Done", true),            // complete
        task("5", "acme", "Build"),                 // lower case sorts after every upper case byte
        task("6", "Acme", "Build"),                 // same text as 2: the later task's ID stays
    };
    // Turns each choice into text=id so that a whole list is compared in one EXPECT_EQ.
    auto texts = [](const std::vector<EntryTaskChoice>& choices) {
        std::vector<std::string> shown;
        for (const EntryTaskChoice& choice : choices)
            shown.push_back(choice.text + "=" + std::to_string(choice.taskId));
        return shown;
    };
    using Shown = std::vector<std::string>;
    // With the third argument true, complete task 4 is dropped; with false, complete tasks stay
    // and only closed ones go.
    EXPECT_EQ(texts(EntryTaskChoices(tasks, "2", true)), (Shown{"Acme>Build=6", "Globex>Audit=1", "acme>Build=5"}));
    EXPECT_EQ(texts(EntryTaskChoices(tasks, "2", false)),
              (Shown{"Acme>Build=6", "Acme>Done=4", "Globex>Audit=1", "acme>Build=5"}));
    // The entry's own closed task stays; in new mode its own complete task does not.
    EXPECT_EQ(texts(EntryTaskChoices(tasks, "3", false)),
              (Shown{"Acme>Archive=3", "Acme>Build=6", "Acme>Done=4", "Globex>Audit=1", "acme>Build=5"}));
    // Task 4 is the entry's own task, but in new mode its complete mark still drops it.
    EXPECT_EQ(texts(EntryTaskChoices(tasks, "4", true)), (Shown{"Acme>Build=6", "Globex>Audit=1", "acme>Build=5"}));
}
