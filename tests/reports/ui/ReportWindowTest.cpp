// The period dialog, the report window and the main window's report commands
// on real widgets (offscreen), driven through the scripted prompter.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QWidget>
#include <filesystem>
#include <regex>

#include "reports/TaskActivityReport.h"
#include "reports/TimeSheetReport.h"
#include "reports/ui/ReportPeriodDialog.h"
#include "reports/ui/ReportWindow.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportPages.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "tracking/TaskIndex.h"
#include "support/LockHolder.h"
#include "support/PdfInspect.h"
#include "support/SampleReportData.h"
#include "support/ui/EventLoop.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LListView.h"

namespace fs = std::filesystem;

namespace {
using Dlg = ReportPeriodDialog;
using Win = ReportWindow;

// ScreenshotFile with an empty name gives the prefix that the screenshot file names below are
// appended to.
const std::string kScreenshots = ScreenshotFile("");

// Turns a date and time into a time_t the way entry start times are; noon unless a time is given.
std::time_t At(const std::string& date, const std::string& time = "12:00:00") { return EntryStartTime(date, time); }

// Reads the date in a date control and formats it as the year-month-day text that the tests
// compare.
std::string DateShown(const LWindow& window, int id) {
    const Date date = window.GetItemDate(id);
    return DayText({date.year, date.month, date.day});
}

// The drop-down's items, in list order.
std::vector<std::string> DropDownTexts(const LWindow& window, int id) {
    std::vector<std::string> texts;
    for (int i = 0; i < window.GetDropDownCount(id); ++i) texts.push_back(window.GetDropDownItemText(id, i));
    return texts;
}

// Sets the start first, then the end, on the driven dialog.
void SetDates(WindowDriver& d, Date first, Date last) {
    d.SetDate(Dlg::kStartDate, first);
    d.SetDate(Dlg::kEndDate, last);
}

// Every test starts with no remembered dates and a fixed clock.
struct ReportUi : ::testing::Test {
    // No dates from an earlier confirmed dialog carry over, and the fixed clock makes the default
    // period and the presets give known days.
    ReportUi() {
        ForgetRememberedDates();
        Clock::SetForTesting(At("2026-04-02"));
    }
    // Back to the real clock so later tests are not affected.
    ~ReportUi() override { Clock::UseSystemClock(); }

    // Confirms the next period dialog with the days and the account.
    void ConfirmNextPeriod(Date first, Date last, const std::string& account = "All") {
        // OnNextModal queues this script for the next modal window, and PressOK returning true
        // means the dialog accepted the choices.
        prompter.OnNextModal([=](WindowDriver& d) {
            d.ChooseText(Dlg::kAccountList, account);
            SetDates(d, first, last);
            EXPECT_TRUE(d.PressOK());
        });
    }

    // Store and home folder that each test fills and every report command reads.
    TestDataStore data;
    // Drives modal windows, answers file choosers and records each prompt for the tests to
    // inspect.
    ScriptedPrompter prompter;
};
}  // namespace

TEST_F(ReportUi, PresetsSetTheDaysFromTheClock) {
    struct Case {
        const char* today;
        const char* preset;
        const char* first;
        const char* last;
    } cases[] = {
        {"2024-03-15", "This month", "2024-03-01", "2024-03-15"},
        {"2024-03-15", "Last month", "2024-02-01", "2024-02-29"},  // leap year
        {"2026-03-15", "Last month", "2026-02-01", "2026-02-28"},
        {"2026-01-10", "Last month", "2025-12-01", "2025-12-31"},
        {"2026-06-20", "This year", "2026-01-01", "2026-12-31"},
        {"2026-06-20", "Last year", "2025-01-01", "2025-12-31"},
        {"2026-06-20", "Today", "2026-06-20", "2026-06-20"},
    };
    for (const Case& c : cases) {
        // Each case moves the clock, then opens the dialog and cancels it.
        Clock::SetForTesting(At(c.today));
        ReportPeriod period;
        prompter.OnNextModal([&](WindowDriver& d) {
            LWindow& w = d.Window();
            EXPECT_EQ(
                DropDownTexts(w, Dlg::kPresetList),
                (std::vector<std::string>{"Select", "Today", "This month", "Last month", "This year", "Last year"}));
            EXPECT_EQ(w.GetItemText(Dlg::kPresetList), "Select");
            // Nothing confirmed yet: the dialog opens on "This month".
            EXPECT_EQ(DateShown(w, Dlg::kStartDate), std::string(c.today).substr(0, 8) + "01");
            // The end date opens on today itself, and the start, just above, on today's year and
            // month with day 01.
            EXPECT_EQ(DateShown(w, Dlg::kEndDate), c.today);
            // A preset rewrites both dates from the fixed clock; from a January clock, "Last
            // month" goes back into December of the year before.
            d.ChooseText(Dlg::kPresetList, c.preset);
            EXPECT_EQ(DateShown(w, Dlg::kStartDate), c.first) << c.today << " " << c.preset;
            EXPECT_EQ(DateShown(w, Dlg::kEndDate), c.last) << c.today << " " << c.preset;
            d.ChooseText(Dlg::kPresetList, "Select");  // changes nothing
            EXPECT_EQ(DateShown(w, Dlg::kStartDate), c.first);
            // Cancel makes RunReportPeriodDialog return false, as checked below.
            d.PressCancel();
        });
        EXPECT_FALSE(RunReportPeriodDialog(nullptr, data.store, period, "View", kReportPeriodTitle));
    }
    // Only cancelled dialogs ran, so no dates were remembered as confirmed.
    EXPECT_FALSE(RememberedDates().confirmed);
}

TEST_F(ReportUi, AccountListAndTheBaseTasksOfTheChosenAccount) {
    data.AddAccount("Acme", 0);
    data.AddAccount("Beta", 0);
    data.AddAccount("Gamma", 0);
    // AddTask returns the new task's id, used below as the parent of Beta's task.
    const std::string design = data.AddTask("Design", "Acme");
    data.AddTask("Build", "Acme");
    data.AddTask("Hidden below", "Beta", design);  // Beta's only task is a sub task
    // Base tasks of Acme in record-store order.
    std::vector<std::string> acmeTasks = {"All"};
    // The expected order comes from the store's own index rather than from the order of the
    // AddTask calls.
    const TaskIndex index = TaskIndex::Read(data.store);
    for (const TaskInfo& task : index.Tasks())
        if (task.name != "Hidden below") acmeTasks.push_back(task.name);
    ReportPeriod period;
    prompter.OnNextModal([&](WindowDriver& d) {
        LWindow& w = d.Window();
        const std::vector<std::string> accounts = DropDownTexts(w, Dlg::kAccountList);
        // "All" plus the three accounts.
        ASSERT_EQ(accounts.size(), 4u);
        EXPECT_EQ(accounts[0], "All");
        EXPECT_EQ(w.GetItemText(Dlg::kAccountList), "All");
        // Under "All" the task list offers only "All" and is disabled.
        EXPECT_EQ(DropDownTexts(w, Dlg::kTaskList), std::vector<std::string>{"All"});
        EXPECT_FALSE(w.IsItemEnabled(Dlg::kTaskList));

        d.ChooseText(Dlg::kAccountList, "Acme");
        EXPECT_EQ(DropDownTexts(w, Dlg::kTaskList), acmeTasks);
        EXPECT_TRUE(w.IsItemEnabled(Dlg::kTaskList));
        d.ChooseText(Dlg::kTaskList, "Build");
        d.ChooseText(Dlg::kPresetList, "Last month");  // a preset leaves the lists alone
        EXPECT_EQ(w.GetItemText(Dlg::kTaskList), "Build");

        // Beta's only task is a sub task and Gamma has none, so neither has a base task to offer.
        for (const char* none : {"Beta", "Gamma"}) {
            d.ChooseText(Dlg::kAccountList, none);
            EXPECT_EQ(DropDownTexts(w, Dlg::kTaskList), std::vector<std::string>{"N/A"}) << none;
            EXPECT_FALSE(w.IsItemEnabled(Dlg::kTaskList));
        }
        d.ChooseText(Dlg::kAccountList, "Acme");
        d.ChooseText(Dlg::kTaskList, "Build");
        EXPECT_TRUE(d.PressOK());
    });
    // With the fixture's clock, "Last month" gives the whole month before it, from its first
    // second to 23:59:59 on its last day.
    ASSERT_TRUE(RunReportPeriodDialog(nullptr, data.store, period, "View", kReportPeriodTitle));
    EXPECT_EQ(period.account, "Acme");
    EXPECT_EQ(period.task, "Build");
    EXPECT_EQ(period.start, At("2026-03-01", "00:00:00"));
    EXPECT_EQ(period.end, At("2026-03-31", "23:59:59"));

    // On the next run only the account changes, to one without base tasks.
    prompter.OnNextModal([&](WindowDriver& d) {
        d.ChooseText(Dlg::kAccountList, "Beta");
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(RunReportPeriodDialog(nullptr, data.store, period, "View", kReportPeriodTitle));
    // The period records "N/A" as the task when the account has no base task.
    EXPECT_EQ(period.task, "N/A");
}

TEST_F(ReportUi, StartAfterEndIsRefusedAtTheStartDateAndTheChoicesStay) {
    data.AddAccount("Acme", 0);
    data.AddTask("Design", "Acme");
    ReportPeriod period;
    prompter.OnNextModal([&](WindowDriver& d) {
        d.ChooseText(Dlg::kAccountList, "Acme");
        d.ChooseText(Dlg::kTaskList, "Design");
        // The start is one day after the end.
        SetDates(d, {2026, 3, 10}, {2026, 3, 9});
        // OK is refused and the dialog stays open.
        EXPECT_FALSE(d.PressOK());
        const PromptRecord balloon = prompter.LastBalloon();
        EXPECT_EQ(balloon.text, "Start date should not be later than end date.");
        // The warning balloon points at the start date, and focus moves there.
        EXPECT_EQ(balloon.controlId, Dlg::kStartDate);
        EXPECT_EQ(d.Window().GetFocusItem(), Dlg::kStartDate);
        // The chosen task and the dates survive the refusal.
        EXPECT_EQ(d.Window().GetItemText(Dlg::kTaskList), "Design");
        EXPECT_EQ(DateShown(d.Window(), Dlg::kEndDate), "2026-03-09");
        d.SetDate(Dlg::kEndDate, {2026, 3, 10});  // a single day is a valid period
        EXPECT_TRUE(d.PressOK());
    });
    ASSERT_TRUE(RunReportPeriodDialog(nullptr, data.store, period, "View", kReportPeriodTitle));
    // One whole day from 00:00:00 to 23:59:59 is 86399 s.
    EXPECT_EQ(period.end - period.start, 86399);
    EXPECT_EQ(period.task, "Design");
}

TEST_F(ReportUi, EachCommandOpensItsPeriodDialogAndConfirmedDatesAreShared) {
    struct Case {
        ReportCommand command;
        const char* title;
        const char* button;
        const char* accountCaption;
        const char* periodCaption;
    } cases[] = {
        {ReportCommand::TaskActivityReport, "Report Period", "View", "Generate Report for Account",
         "Generate Report for Period"},
        {ReportCommand::TimeSheetReport, "Time Sheet Period", "View", "Generate Time Sheet for Account",
         "Generate Time Sheet for Period"},
        {ReportCommand::SaveCsv, "Report Period", "Save", "Generate Report for Account", "Generate Report for Period"},
        {ReportCommand::Invoice, "Invoice Period", "Create", "Generate Invoice for Account",
         "Generate Invoice for Period"},
    };
    // Each command shows its own title, OK-button caption and group captions in the same dialog.
    for (const Case& c : cases) {
        prompter.OnNextModal([&](WindowDriver& d) {
            EXPECT_EQ(d.Window().GetTitle(), c.title);
            EXPECT_EQ(d.Window().GetItemText(IDOK), c.button);
            EXPECT_EQ(d.Window().GetItemText(Dlg::kAccountGroup), c.accountCaption);
            EXPECT_EQ(d.Window().GetItemText(Dlg::kPeriodGroup), c.periodCaption);
            d.PressCancel();
        });
        // Clears the records so the count covers this command alone.
        prompter.ClearRecords();
        RunReportCommand(nullptr, data.store, c.command);
        EXPECT_EQ(prompter.Records().size(), 1u) << c.title;  // cancelled: nothing follows
    }

    // Dates confirmed for Save CSV come back in the invoice period, whose
    // preset list is back at "Select"; a cancelled dialog leaves them alone.
    ConfirmNextPeriod({2026, 2, 2}, {2026, 2, 20});
    // The Save CSV file chooser is cancelled after the dates are already confirmed.
    prompter.AnswerSaveFile(std::nullopt);
    RunReportCommand(nullptr, data.store, ReportCommand::SaveCsv);
    // This time sheet dialog is cancelled after its dates are changed, so they must not replace
    // the confirmed ones.
    prompter.OnNextModal([](WindowDriver& d) {
        SetDates(d, {2025, 1, 1}, {2025, 1, 2});
        d.PressCancel();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TimeSheetReport);
    prompter.OnNextModal([](WindowDriver& d) {
        // The invoice dialog opens on the dates confirmed for Save CSV.
        EXPECT_EQ(DateShown(d.Window(), Dlg::kStartDate), "2026-02-02");
        EXPECT_EQ(DateShown(d.Window(), Dlg::kEndDate), "2026-02-20");
        EXPECT_EQ(d.Window().GetItemText(Dlg::kPresetList), "Select");
        d.PressCancel();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::Invoice);
}

TEST_F(ReportUi, AnEmptyPeriodIsRefusedWithAMessage) {
    // The work added by AddDesignWork falls outside the confirmed month, so both reports find
    // nothing.
    AddDesignWork(data);
    for (ReportCommand command : {ReportCommand::TaskActivityReport, ReportCommand::TimeSheetReport}) {
        ConfirmNextPeriod({2026, 1, 1}, {2026, 1, 31});
        prompter.ClearRecords();
        RunReportCommand(nullptr, data.store, command);
        const PromptRecord message = prompter.LastMessage();
        EXPECT_EQ(message.title, "Your report period has no tasks.");
        EXPECT_EQ(message.text, "Select a different report period.");
        // The message offers a single OK button.
        EXPECT_EQ(message.buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(prompter.Records().size(), 2u);  // the dialog and the message: no window
    }
}

TEST_F(ReportUi, FilesThatAreNotDayFilesAreNamedBeforeTheReportShows) {
    AddDesignWork(data);
    // A copy beside a day file, holding one more hour.
    AddTestEntry(data, "2026-03-05 (conflicted copy)", "1", "09:00:00", 3600);
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31}, "Acme");
    prompter.OnNextModal([](WindowDriver& d) {
        // Without the copy's hour, the first summary value stays at 1:30:00.
        EXPECT_EQ(d.Window().GetItemText(Win::kSummaryValue1), "1:30:00") << "the copy is not counted";
        d.PressCancel();
    });
    prompter.ClearRecords();
    RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);
    // Looks through every recorded prompt for the message with this title and an indented line
    // naming the copy.
    bool named = false;
    for (const PromptRecord& record : prompter.Records())
        named = named ||
                (record.title == "Files Not Counted" &&
                 record.text.find("  2026-03-05 (conflicted copy).csv (more follows the date") != std::string::npos);
    EXPECT_TRUE(named);
}

TEST_F(ReportUi, TheWindowShowsTheHeadAndTheTableOnOneLinePerRow) {
    AddDesignWork(data);
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31}, "Acme");
    prompter.OnNextModal([](WindowDriver& d) {
        LWindow& w = d.Window();
        // The window's title is "Report: " followed by the report's title.
        EXPECT_EQ(w.GetTitle(), "Report: Task Activity Report");
        EXPECT_EQ(w.GetItemText(Win::kTitle), "Task Activity Report");
        EXPECT_EQ(w.GetItemText(Win::kSubtitle), "Task activity for the period: 03/01/26 to 03/31/26");
        EXPECT_EQ(w.GetItemText(Win::kAccount), "Account: Acme");
        // Summary rows are reached by their offset from the first label and value ids.
        EXPECT_EQ(w.GetItemText(Win::kSummaryLabel1 + 1), "Total Cost:");
        EXPECT_EQ(w.GetItemText(Win::kSummaryValue1 + 1), "$150.00");
        EXPECT_EQ(w.GetItemText(Win::kSummaryValue1 + 2), "1");
        const QFont title = w.GetItem(Win::kTitle)->font();
        // The title label uses a 16-point demibold font.
        EXPECT_EQ(title.pointSize(), 16);
        EXPECT_EQ(title.weight(), QFont::DemiBold);

        LListView* list = w.GetListView(Win::kTable);
        ASSERT_EQ(list->GetColumnCount(), 5);
        // Four rows: the base task, its unspecified part, its sub task and the totals, as the CSV
        // below shows them.
        ASSERT_EQ(list->GetRowCount(), 4);
        EXPECT_EQ(list->GetCellText(0, 0), " Design");
        EXPECT_EQ(list->GetCellText(0, 1), "Home page and contact form");
        EXPECT_EQ(list->GetCellText(3, 0), "Totals");
        // Only the totals row is bold.
        EXPECT_TRUE(list->topLevelItem(3)->font(0).bold());
        EXPECT_FALSE(list->topLevelItem(0)->font(0).bold());
        // A click on a column heading must not sort the rows.
        emit list->header()->sectionClicked(3);  // the report's order stays
        EXPECT_EQ(list->GetCellText(3, 0), "Totals");
        // Closing the window ends its modal loop, so RunReportCommand returns.
        w.Close();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);

    // The time sheet report has no summary: its rows on the right stay hidden.
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31});
    prompter.OnNextModal([](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetTitle(), "Report: TimeSheet");
        for (int row = 0; row < 3; ++row) EXPECT_FALSE(w.IsItemShown(Win::kSummaryLabel1 + row));
        // Seven columns, the time sheet's own set.
        EXPECT_EQ(w.GetListView(Win::kTable)->GetColumnCount(), 7);
        w.Close();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TimeSheetReport);
}

TEST_F(ReportUi, SaveAsPdfAndCsvFromTheWindow) {
    AddDesignWork(data);
    // Stores the paper-size option that the window's PDF save reads, as the page size checked
    // below shows.
    Record options;
    options.OpenOrCreate(data.store.options, kOptionsRecord);
    options.SetInt("PaperSize", 1);  // Letter
    options.Commit();
    const std::string documents = data.home.Path() + "/Documents";
    const std::string folder = data.home.Path() + "/out";
    fs::create_directories(folder);
    const std::string pdf = folder + "/march.pdf";
    const std::string locked = folder + "/locked.pdf";
    const std::string csv = folder + "/march.csv";
    ASSERT_TRUE(WriteFileBytes(locked, "old"));

    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31}, "Acme");
    // The four answers are used in order by the four save commands below: a PDF file, the locked
    // file, a cancel and a CSV file.
    prompter.AnswerSaveFile(pdf);
    prompter.AnswerSaveFile(locked);
    prompter.AnswerSaveFile(std::nullopt);
    prompter.AnswerSaveFile(csv);
    prompter.OnNextModal([&](WindowDriver& d) {
        // Opens the chooser, which takes the first answer.
        d.Command(Win::kCmdSavePdf);
        PromptRecord chooser = prompter.Last(PromptRecord::Kind::SaveFile);
        EXPECT_EQ(chooser.title, "Save As PDF");
        // The suggested name carries the report, the account and the period.
        EXPECT_EQ(chooser.text, "Task Activity - Acme 2026-03-01 to 2026-03-31");
        // The first chooser opens in Documents, and the folder saved to is then stored as
        // SavePDFFolder.
        EXPECT_EQ(chooser.folder, documents);
        EXPECT_EQ(GetSetting("Settings", "SavePDFFolder", ""), folder);
        // The main window's status bar names the saved file.
        EXPECT_EQ(d.As<LMainWindow>().GetStatusText(), "Saved " + pdf);

        {
            LockHolder holder(locked);
            // Saving while the lock is held shows a message and leaves the file's old content in
            // place.
            d.Command(Win::kCmdSavePdf);
        }
        // The second chooser opens in the remembered folder.
        EXPECT_EQ(prompter.Last(PromptRecord::Kind::SaveFile).folder, folder);
        EXPECT_EQ(prompter.LastMessage().title, "Save to PDF");
        EXPECT_EQ(prompter.LastMessage().text, "The document is in use by another application and cannot be accessed");
        EXPECT_EQ(ReadFileBytes(locked), "old");

        prompter.ClearRecords();
        d.Command(Win::kCmdSaveCsv);  // cancelled chooser: nothing
        // Only the chooser was recorded.
        EXPECT_EQ(prompter.Records().size(), 1u);
        d.Command(Win::kCmdSaveCsv);
        chooser = prompter.Last(PromptRecord::Kind::SaveFile);
        EXPECT_EQ(chooser.title, "Save to CSV");
        // The CSV chooser suggests the same name as the PDF one.
        EXPECT_EQ(chooser.text, "Task Activity - Acme 2026-03-01 to 2026-03-31");
        EXPECT_EQ(d.As<LMainWindow>().GetStatusText(), "Saved " + csv);
        d.Window().Close();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);

    // The saved PDF is one page on Letter paper, taken from the stored option.
    EXPECT_EQ(PdfPageCount(pdf), 1);
    const std::string info = PdfInfo(pdf);
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Orvane PDF File\n"))) << info;
    const std::string text = PdfText(pdf);
    for (const char* expected : {"Task Activity Report", "Account: Acme", "Total Cost: $150.00", "(unspecified)",
                                 "Mockups", "Totals", "Page 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // Every cell is quoted and every line ends in CR LF. The leading spaces of the task cells keep
    // the rows' indents.
    EXPECT_EQ(ReadFileBytes(csv),
              "\"Task\",\"Notes\",\"Instance\",\"Time\",\"Cost\"\r\n"
              "\" Design\",\"Home page  and contact form\",\"2\",\"1:30:00\",\"$150.00\"\r\n"
              "\"   Design (unspecified)\",\"Home page  and contact form\",\"1\",\"1:00:00\",\"$100.00\"\r\n"
              "\"   Mockups\",\"\",\"1\",\"0:30:00\",\"$50.00\"\r\n"
              "\"Totals\",\"\",\"2\",\"1:30:00\",\"$150.00\"\r\n");
}

TEST_F(ReportUi, EscapeAndCtrlWCloseTheReportWindow) {
    AddDesignWork(data);
    // Both keys are checked in turn, each on a freshly opened window.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31});
        prompter.OnNextModal([&](WindowDriver& d) {
            QAction* close = nullptr;
            // The close action is found by the command id kept in its data.
            for (QAction* action : d.Window().Widget()->findChildren<QAction*>())
                if (action->data().toInt() == Win::kCmdClose) close = action;
            ASSERT_NE(close, nullptr);
            // The key must be one of that action's shortcuts.
            EXPECT_TRUE(close->shortcuts().contains(key)) << key.toString().toStdString();
            // Running the command closes the window.
            d.Command(Win::kCmdClose);
            EXPECT_FALSE(d.IsOpen());
        });
        RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);
    }
}

TEST_F(ReportUi, EmailFaxPreviewAndPrintReachTheirDialogs) {
    AddDesignWork(data);
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31});
    prompter.OnNextModal([&](WindowDriver& d) {
        // Queued inside the window's script, it applies to the prompt that the next command opens,
        // not to the window.
        prompter.OnNextModal([](WindowDriver& prompt) { prompt.PressCancel(); });
        d.Command(Win::kCmdEmail);
        EXPECT_EQ(prompter.Last(PromptRecord::Kind::Modal).title, "Email Address");
        prompter.OnNextModal([](WindowDriver& prompt) { prompt.PressCancel(); });
        d.Command(Win::kCmdFax);
        EXPECT_EQ(prompter.Last(PromptRecord::Kind::Modal).title, "Fax Number");

        for (int command : {Win::kCmdPreview, Win::kCmdPrint}) {
            QString shown;
            // WhenModalShows runs once the modal appears, keeps its class name and closes it.
            WhenModalShows([&](QWidget& modal) {
                shown = modal.metaObject()->className();
                modal.close();
            });
            d.Command(command);
            // An empty name would mean no modal dialog showed.
            EXPECT_FALSE(shown.isEmpty()) << command;
        }
        // Closing ends the window's modal loop, so the command returns.
        d.Window().Close();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);
}

TEST_F(ReportUi, SaveCsvCommandWritesTheTaskSummary) {
    AddDesignWork(data);
    // No window opens for this command; the file is written right after the chooser.
    const std::string path = data.home.Path() + "/summary.csv";
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31});
    prompter.AnswerSaveFile(path);
    RunReportCommand(nullptr, data.store, ReportCommand::SaveCsv);
    const PromptRecord chooser = prompter.Last(PromptRecord::Kind::SaveFile);
    // A different chooser title, and a suggested name without the account.
    EXPECT_EQ(chooser.title, "Select CSV File Path");
    EXPECT_EQ(chooser.text, "Task Activity 2026-03-01 to 2026-03-31");
    // The export starts with header lines for user, account and period. One line follows per base
    // task and per sub task, with empty columns between, and a total line ends it.
    EXPECT_EQ(ReadFileBytes(path),
              "\"Stintwise Time Sheet\",\"Task Report\"\r\n\"User\",\"tester\"\r\n\"Account\",\"All\"\r\n"
              "\"Period Start\",\"2026-03-01\"\r\n\"Period End\",\"2026-03-31\"\r\n"
              "\"Design\",,,,,,\"1:30:00\",\"$150.00\"\r\n"
              "\"Design\",\"Mockups\",,,,,\"0:30:00\",\"$50.00\"\r\n"
              "\"Total\",\"\",\"\",\"\",\"\",\"\",\"1:30:00\",\"$150.00\"\r\n");
    // A successful export shows no message.
    EXPECT_TRUE(prompter.Messages().empty());

    // A folder where the file should be cannot be opened: the export says so.
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31});
    // Answering with the home folder itself gives a path that is a directory, so opening it for
    // writing fails.
    prompter.AnswerSaveFile(data.home.Path());
    RunReportCommand(nullptr, data.store, ReportCommand::SaveCsv);
    EXPECT_EQ(prompter.LastMessage().text, "Unable to open csv file for writing.");
}

TEST_F(ReportUi, InvoiceCommandHandsTheFileToTheInvoicingProgram) {
    AddDesignWork(data);
    // A stand-in invoicing program that keeps its arguments and the file.
    const std::string bin = data.home.Path() + "/bin";
    const std::string kept = data.home.Path() + "/kept";
    // It takes the file over as the real one does (--deleteimportfile) and
    // writes its arguments last, so the test waits for them alone.
    ASSERT_TRUE(WriteFileBytes(bin + "/quillbill", "#!/bin/sh\ncp \"$3\" '" + kept + ".xml'\nrm \"$3\"\n" +
                                                       "printf '%s\\n' \"$@\" > '" + kept + ".tmp'\nmv '" + kept +
                                                       ".tmp' '" + kept + ".args'\n"));
    // The script must be executable to run.
    fs::permissions(bin + "/quillbill", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH");
    // bin goes first in PATH, so the command finds the script before any installed program.
    setenv("PATH", (bin + ":" + oldPath).c_str(), 1);

    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31}, "Acme");
    RunReportCommand(nullptr, data.store, ReportCommand::Invoice);
    // The program runs on its own, so the test handles events until both files exist or the limit
    // of 5000 passes.
    ASSERT_TRUE(ProcessEventsUntil([&] { return fs::exists(kept + ".xml") && fs::exists(kept + ".args"); }, 5000));
    const std::string args = ReadFileBytes(kept + ".args");
    // Two flags come first, then the file's path inside the cache folder: a generated name of 0
    // followed by six letters or digits.
    EXPECT_TRUE(std::regex_match(args, std::regex("--deleteimportfile\n--createinvoice\n.*/com\\.orvanesoft\\."
                                                  "stintwise/0[A-Za-z0-9]{6}\n")))
        << args;
    const std::string invoice = ReadFileBytes(kept + ".xml");
    // The first customer element names the chosen account.
    EXPECT_EQ(invoice.find("<customer>Acme</customer>"), invoice.find("<customer>"));
    // The item code joins the base task and its sub task with "-".
    EXPECT_NE(invoice.find("<itemcode>Design-Mockups</itemcode>"), std::string::npos) << invoice;
    EXPECT_TRUE(prompter.Messages().empty());

    // Without the program nothing is left in the cache folder and the user is told.
    setenv("PATH", oldPath.c_str(), 1);
    fs::remove(bin + "/quillbill");
    ConfirmNextPeriod({2026, 3, 1}, {2026, 3, 31}, "Acme");
    RunReportCommand(nullptr, data.store, ReportCommand::Invoice);
    EXPECT_NE(prompter.LastMessage().text.find("\"quillbill\" is not installed"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(data.CacheFolder()));
}

// The pictures in docs/screenshots/: the period dialog, the report window of
// a month's work, and the PDF pages of both reports.
TEST_F(ReportUi, Screenshots) {
    // Fills the store with the sample work that the pictures show.
    SampleReportData sample(data);
    prompter.OnNextModal([&](WindowDriver& d) {
        d.ChooseText(Dlg::kAccountList, SampleReportData::kClient);
        // "Last month" under the fixture's clock picks the month before.
        d.ChooseText(Dlg::kPresetList, "Last month");
        EXPECT_TRUE(SaveScreenshot(d.Window(), kScreenshots + "report-period-dialog.png"));
        EXPECT_TRUE(d.PressOK());
    });
    prompter.OnNextModal([&](WindowDriver& d) {
        d.Window().Widget()->resize(1000, 640);  // the offscreen screen is smaller than a desktop
        EXPECT_TRUE(SaveScreenshot(d.Window(), kScreenshots + "report-window.png"));
        d.Window().Close();
    });
    RunReportCommand(nullptr, data.store, ReportCommand::TaskActivityReport);

    // The PDF pictures come from reports built straight from the store, without the dialog.
    const ReportData reportData = ReadReportData(data.store);
    ReportPeriod period;
    period.start = At(SampleReportData::kFirstDay, "00:00:00");
    period.end = At(SampleReportData::kLastDay, "23:59:59");
    period.account = "All";
    period.task = "All";
    TaskActivityReport tasks(reportData, period);
    tasks.Build();
    const std::string tasksPdf = data.home.Path() + "/tasks.pdf";
    ASSERT_TRUE(RenderReportToPdf(tasks, tasksPdf, PaperSize::A4));
    // The sample's task report spans two pages, one picture each.
    EXPECT_EQ(PdfPageCount(tasksPdf), 2);
    for (int page : {1, 2})
        EXPECT_TRUE(PdfPageToPng(tasksPdf, page, kScreenshots + "report-tasks-page" + std::to_string(page), 80));

    // The time sheet covers one week, for the sample client alone.
    period.start = At("2026-03-02", "00:00:00");
    period.end = At("2026-03-08", "23:59:59");
    period.account = SampleReportData::kClient;
    TimeSheetReport timeSheet(reportData, period);
    timeSheet.Build();
    const std::string timeSheetPdf = data.home.Path() + "/timesheet.pdf";
    ASSERT_TRUE(RenderReportToPdf(timeSheet, timeSheetPdf, PaperSize::A4));
    EXPECT_TRUE(PdfPageToPng(timeSheetPdf, 1, kScreenshots + "report-timesheet-page1", 80));
}
