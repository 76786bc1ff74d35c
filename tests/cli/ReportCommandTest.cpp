// stint report and stint export over a small data set: the table as text and
// JSON, the PDF and CSV files, the export files, and the period dialog's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "StintRun.h"
#include "support/LockHolder.h"
#include "support/PdfInspect.h"
#include "support/SampleReportData.h"

namespace {
struct StintReport : ::testing::Test {
    // Design work in Acme; Beta has no base task.
    StintReport() {
        AddDesignWork(data);
        data.AddAccount("Beta", 5000);
    }
    StintResult Run(std::vector<std::string> arguments) {
        // March 2026 unless the test gives days of its own.
        if (std::find(arguments.begin(), arguments.end(), "--from") == arguments.end())
            for (const char* option : {"--from", "2026-03-01", "--to", "2026-03-31"})
                arguments.push_back(option);
        return RunStint(data.home, arguments);
    }
    std::string File(const std::string& name) const { return data.home.Path() + "/" + name; }

    TestDataStore data;
};
}  // namespace

TEST_F(StintReport, TaskReportAsJson) {
    const StintResult result = Run({"report", "tasks", "--account", "Acme", "--json"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(
        result.out,
        "{\"title\":\"Task Activity Report\",\"subtitle\":\"Task activity for the period: 03/01/26 to "
        "03/31/26\",\"account\":\"Acme\",\"task\":\"All\",\"columns\":["
        "{\"heading\":\"Task\",\"width\":17,\"alignment\":\"left\",\"stretches\":true},"
        "{\"heading\":\"Notes\",\"width\":17,\"alignment\":\"left\",\"stretches\":true},"
        "{\"heading\":\"Instance\",\"width\":9,\"alignment\":\"left\",\"stretches\":true},"
        "{\"heading\":\"Time\",\"width\":9,\"alignment\":\"right\",\"stretches\":false},"
        "{\"heading\":\"Cost\",\"width\":9,\"alignment\":\"right\",\"stretches\":false}],\"rows\":["
        "{\"style\":\"normal\",\"cells\":[\" Design\",\"Home page\\u000d\\u000aand contact "
        "form\",\"2\",\"1:30:00\","
        "\"$150.00\"]},"
        "{\"style\":\"normal\",\"cells\":[\"   Design (unspecified)\",\"Home page\\u000d\\u000aand contact "
        "form\","
        "\"1\",\"1:00:00\",\"$100.00\"]},"
        "{\"style\":\"normal\",\"cells\":[\"   Mockups\",\"\",\"1\",\"0:30:00\",\"$50.00\"]},"
        "{\"style\":\"bold\",\"cells\":[\"Totals\",\"\",\"2\",\"1:30:00\",\"$150.00\"]}],\"summary\":["
        "{\"label\":\"Total Time:\",\"value\":\"1:30:00\"},{\"label\":\"Total Cost:\",\"value\":\"$150.00\"},"
        "{\"label\":\"Active Base Tasks:\",\"value\":\"1\"}],\"empty\":false}\n");
}

TEST_F(StintReport, TimeSheetAsAlignedText) {
    const StintResult result = Run({"report", "timesheet"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "TimeSheet\n"
              "Timesheet for the period: 03/01/26 to 03/31/26\n"
              "Account: All\n"
              "\n"
              "Date                      Task             Start      End     Notes     Account  Duration\n"
              "------------------------  --------------  --------  --------  --------  -------  --------\n"
              "2026-03-05\n"
              "                          Design          09:00:00  10:00:00  Kick-off  Acme     1:00:00\n"
              "------------------------                                                         --------\n"
              "Daily Total (2026-03-05)                                                         1:00:00\n"
              "2026-03-06\n"
              "                          Design>Mockups  14:00:00  14:30:00            Acme     0:30:00\n"
              "------------------------                                                         --------\n"
              "Daily Total (2026-03-06)                                                         0:30:00\n"
              "------------------------                                                         --------\n"
              "Total Time                                                                       1:30:00\n");
}

TEST_F(StintReport, PeriodRulesAndMessagesOfTheDialog) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* err;
    } cases[] = {
        {{"report", "tasks", "--from", "2026-03-10", "--to", "2026-03-09"},
         1,
         "Start date should not be later than end date.\n"},
        {{"report", "tasks", "--account", "Nobody"}, 1, "There is no account named \"Nobody\".\n"},
        {{"report", "tasks", "--account", "Acme", "--task", "Mockups"},
         1,
         "The account \"Acme\" has no base task named \"Mockups\".\n"},
        {{"report", "tasks", "--task", "Design"},
         1,
         "A single task can be chosen only together with its account.\n"},
        // Beta has no base task: the task is "N/A" and the report is empty.
        {{"report", "tasks", "--account", "Beta"},
         1,
         "Your report period has no tasks. Select a different report period.\n"},
        {{"report", "timesheet", "--from", "2026-01-01", "--to", "2026-01-31"},
         1,
         "Your report period has no tasks. Select a different report period.\n"},
        {{"export", "csv", "--account", "Acme", "--task", "Nothing", "--out", "x.csv"},
         1,
         "The account \"Acme\" has no base task named \"Nothing\".\n"},
    };
    for (const Case& c : cases) {
        const StintResult result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments[2];
        EXPECT_EQ(result.err, c.err) << c.arguments[2];
    }
    // Usage errors: a day that does not exist, an unknown paper, no output file.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"report", "tasks", "--from", "2026-02-30"},
             {"report", "tasks", "--paper", "a3"},
             {"export", "invoice"},
         })
        EXPECT_EQ(Run(arguments).status, 2) << arguments[1] << " " << arguments[2];
}

TEST_F(StintReport, CsvFileOfTheReportTable) {
    const StintResult result =
        Run({"report", "tasks", "--account", "Acme", "--task", "Design", "--csv", File("design.csv")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFileBytes(File("design.csv")),
              "\"Task\",\"Notes\",\"Instance\",\"Time\",\"Cost\"\r\n"
              "\" Design\",\"Home page  and contact form\",\"2\",\"1:30:00\",\"$150.00\"\r\n"
              "\"   Design (unspecified)\",\"Home page  and contact form\",\"1\",\"1:00:00\",\"$100.00\"\r\n"
              "\"   Mockups\",\"\",\"1\",\"0:30:00\",\"$50.00\"\r\n"
              "\"Totals\",\"\",\"2\",\"1:30:00\",\"$150.00\"\r\n");
}

TEST_F(StintReport, PdfFileOfTheReport) {
    const StintResult result =
        Run({"report", "tasks", "--account", "Acme", "--pdf", File("acme.pdf"), "--paper", "legal"});
    if (result.err == "PDF output is not available: this stint was built without the user interface.\n") {
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(std::filesystem::exists(File("acme.pdf")));
        GTEST_SKIP() << "stint without the user interface";
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(PdfPageCount(File("acme.pdf")), 1);
    const std::string info = PdfInfo(File("acme.pdf"));
    EXPECT_NE(info.find("612 x 1008 pts"), std::string::npos) << info;
    EXPECT_NE(info.find(" Orvane Software\n"), std::string::npos) << info;
    const std::string text = PdfText(File("acme.pdf"));
    for (const char* expected :
         {"Task Activity Report", "Account: Acme", "Total Cost: $150.00", "Mockups", "Page 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A PDF that another program holds is left alone.
    ASSERT_TRUE(WriteFileBytes(File("held.pdf"), "held"));
    LockHolder holder(File("held.pdf"));
    const StintResult held = Run({"report", "tasks", "--pdf", File("held.pdf")});
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.err, "The document is in use by another application and cannot be accessed\n");
    EXPECT_EQ(ReadFileBytes(File("held.pdf")), "held");
}

TEST_F(StintReport, ExportsWriteTheCsvSummaryAndTheInvoiceFile) {
    const StintResult csv =
        Run({"export", "csv", "--account", "Acme", "--out", File("summary.csv"), "--json"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "{\"kind\":\"csv\",\"file\":\"" + File("summary.csv") + "\"}\n");
    EXPECT_EQ(ReadFileBytes(File("summary.csv")),
              "\"Stintwise Time Sheet\",\"Task Report\"\r\n\"User\",\"tester\"\r\n\"Account\",\"Acme\"\r\n"
              "\"Period Start\",\"2026-03-01\"\r\n\"Period End\",\"2026-03-31\"\r\n"
              "\"Design\",,,,,,\"1:30:00\",\"$150.00\"\r\n"
              "\"Design\",\"Mockups\",,,,,\"0:30:00\",\"$50.00\"\r\n"
              "\"Total\",\"\",\"\",\"\",\"\",\"\",\"1:30:00\",\"$150.00\"\r\n");

    const StintResult invoice = Run({"export", "invoice", "--account", "Acme", "--out", File("invoice.xml")});
    ASSERT_EQ(invoice.status, 0) << invoice.err;
    EXPECT_EQ(invoice.out, "Calculating totals\nPlease wait...\nSaving xml file\n");
    EXPECT_EQ(
        ReadFileBytes(File("invoice.xml")),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<invoice>\r\n"
        "\t<customer>Acme</customer>\r\n\t<items>\r\n"
        "\t\t<item>\r\n\t\t\t<itemcode>Design</itemcode>\r\n\t\t\t<itemunitvalue>100.00</itemunitvalue>\r\n"
        "\t\t\t<itemqty>1.000000</itemqty>\r\n"
        "\t\t\t<itemdescription>Home page\r\nand contact form</itemdescription>\r\n\t\t</item>\r\n"
        "\t\t<item>\r\n\t\t\t<itemcode>Design-Mockups</itemcode>\r\n"
        "\t\t\t<itemunitvalue>100.00</itemunitvalue>\r\n\t\t\t<itemqty>0.500000</itemqty>\r\n"
        "\t\t\t<itemdescription></itemdescription>\r\n\t\t</item>\r\n"
        "\t</items>\r\n</invoice>");

    const StintResult folder = Run({"export", "csv", "--out", data.home.Path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "Unable to open csv file for writing.\n");
}
