// The main window's report and export commands, chosen from its menu: each
// asks for its period and ends in the report window, the CSV file or the
// invoicing program.
#include <cstdlib>
#include <filesystem>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "reports/ReportPeriod.h"
#include "reports/ui/ReportPeriodDialog.h"
#include "store/DataLocations.h"
#include "support/SampleReportData.h"

namespace {

using Dlg = ReportPeriodDialog;

class ReportCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        ForgetRememberedDates();
        AddDesignWork(data);
        AddAccount("Unallocated", 4000);  // no first-run prompt
        Open();
    }
    // Confirms the next period dialog (checking its title) with March 2026 and the account.
    void ConfirmMarch(const std::string& title, const std::string& account = "All") {
        prompter.OnNextModal([=](WindowDriver& d) {
            EXPECT_EQ(d.Window().GetTitle(), title);
            d.ChooseText(Dlg::kAccountList, account);
            d.SetDate(Dlg::kStartDate, {2026, 3, 1});
            d.SetDate(Dlg::kEndDate, {2026, 3, 31});
            EXPECT_TRUE(d.PressOK());
        });
    }
    void FromMenu(int command) { WindowDriver(*window).Command(command); }
};

TEST_F(ReportCommandsTest, ReportViewAndTimeSheetOpenTheReportWindow) {
    struct Case {
        int command;
        const char* periodTitle;
        const char* windowTitle;
    };
    const Case cases[] = {
        {kCmdReportView, "Report Period", "Report: Task Activity Report"},
        {kCmdPrintTimeSheet, "Time Sheet Period", "Report: TimeSheet"},
    };
    for (const Case& c : cases) {
        ConfirmMarch(c.periodTitle);
        std::string shown;
        prompter.OnNextModal([&](WindowDriver& d) {
            shown = d.Window().GetTitle();
            d.Window().Close();
        });
        FromMenu(c.command);
        EXPECT_EQ(shown, c.windowTitle);
    }
}

TEST_F(ReportCommandsTest, SaveAsCsvWritesTheChosenFile) {
    const std::string folder = data.home.Path() + "/exports";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/march.csv";
    ConfirmMarch("Report Period");
    prompter.AnswerSaveFile(path);
    FromMenu(kCmdReportCsv);
    const PromptRecord chooser = prompter.Last(PromptRecord::Kind::SaveFile);
    EXPECT_EQ(chooser.title, "Select CSV File Path");
    EXPECT_EQ(chooser.text, "Task Activity 2026-03-01 to 2026-03-31") << "named by the report and its period";
    EXPECT_EQ(chooser.folder, DocumentsFolder()) << "the first time";
    EXPECT_EQ(window->GetStatusText(), "Saved " + path);

    // The next save starts in the folder used last.
    ConfirmMarch("Report Period");
    prompter.AnswerSaveFile(std::nullopt);
    FromMenu(kCmdReportCsv);
    EXPECT_EQ(prompter.Last(PromptRecord::Kind::SaveFile).folder, folder);
    const std::string csv = ReadFileBytes(path);
    EXPECT_EQ(csv.rfind("\"Stintwise Time Sheet\",\"Task Report\"\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\"Total\",\"\",\"\",\"\",\"\",\"\",\"1:30:00\",\"$150.00\"\r\n"), std::string::npos) << csv;
}

TEST_F(ReportCommandsTest, CreateInvoiceReachesTheInvoicingProgram) {
    // No invoicing program on this path: the command runs to its message.
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", data.home.Path().c_str(), 1);
    ConfirmMarch("Invoice Period", "Acme");
    FromMenu(kCmdCreateInvoice);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_NE(prompter.LastMessage().text.find("\"quillbill\" is not installed"), std::string::npos)
        << prompter.LastMessage().text;
}

}  // namespace
