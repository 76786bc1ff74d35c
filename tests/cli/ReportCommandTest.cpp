// stint report and stint export over a small data set: the table as text and
// JSON, the PDF and CSV files, the report sent by email and fax, the export
// files, and the period dialog's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "StintRun.h"
#include "support/LockHolder.h"
#include "delivery/DeliverySettings.h"
#include "delivery/ReportDelivery.h"
#include "support/PdfInspect.h"
#include "support/SampleReportData.h"
#include "support/StandInSendmail.h"

namespace {
// The fixture builds the same small data set for every test; Run adds a default period, and File
// gives paths inside the temporary home.
struct StintReport : ::testing::Test {
    // Design work in Acme; Beta has no base task.
    StintReport() {
        AddDesignWork(data);
        data.AddAccount("Beta", 5000);
    }
    // The arguments are taken by value so the period can be appended. A test that passes --from
    // keeps its own period; every other run gets all of March 2026.
    StintResult Run(std::vector<std::string> arguments) {
        // March 2026 unless the test gives days of its own.
        if (std::find(arguments.begin(), arguments.end(), "--from") == arguments.end())
            for (const char* option : {"--from", "2026-03-01", "--to", "2026-03-31"}) arguments.push_back(option);
        return RunStint(data.home, arguments);
    }
    // Output files are placed in the temporary home, so each test's files go away with it.
    std::string File(const std::string& name) const { return data.home.Path() + "/" + name; }

    TestDataStore data;
};
}  // namespace

TEST_F(StintReport, TaskReportAsJson) {
    const StintResult result = Run({"report", "tasks", "--account", "Acme", "--json"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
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

TEST_F(StintReport, SaysWhichFilesWereNotCounted) {
    // The entry sits in a file whose name carries text after the date, so the report must not
    // count it as a day file.
    AddTestEntry(data, "2026-03-05.sync-conflict-20260306-101010-ABCDEFG", "1", "09:00:00", 3600);
    const StintResult result = Run({"report", "tasks", "--account", "Acme"});
    EXPECT_EQ(result.status, 0) << result.err;
    // The total stays at 1:30:00, so the copy's added hour was not billed.
    EXPECT_NE(result.out.find("1:30:00"), std::string::npos) << "the copy is not billed again";
    EXPECT_EQ(result.err,
              "These files in the time sheet folder are not day files and were not counted:\n"
              "  2026-03-05.sync-conflict-20260306-101010-ABCDEFG.csv (more follows the date: a copy left by a "
              "file-syncing program?)\n"
              "Move their entries into the day file of their date to count them.\n");
}

// Columns are padded to their widest cell. For example, the Task column is 14 wide to fit
// "Design>Mockups", which is how a subtask is shown. The two daily totals, 1:00:00 and 0:30:00,
// add up to 1:30:00.
TEST_F(StintReport, TimeSheetAsAlignedText) {
    const StintResult result = Run({"report", "timesheet"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "TimeSheet\n"
              "Timesheet for the period: 03/01/26 to 03/31/26\n"
              "Account: All\n"
              "\n"
              "Date                    Task             Start      End     Notes     Account  Duration\n"
              "----------------------  --------------  --------  --------  --------  -------  --------\n"
              "Thursday 03/05/26\n"
              "                        Design          09:00:00  10:00:00  Kick-off  Acme     1:00:00\n"
              "----------------------                                                         --------\n"
              "Daily Total (03/05/26)                                                         1:00:00\n"
              "Friday 03/06/26\n"
              "                        Design>Mockups  14:00:00  14:30:00            Acme     0:30:00\n"
              "----------------------                                                         --------\n"
              "Daily Total (03/06/26)                                                         0:30:00\n"
              "----------------------                                                         --------\n"
              "Total Time                                                                     1:30:00\n");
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
        {{"report", "tasks", "--task", "Design"}, 1, "A single task can be chosen only together with its account.\n"},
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
    // c.arguments[2] is the first option after the report kind. It names the failing case in the
    // message, and every case has at least three words.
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

// Every field is quoted and rows end in CR LF. The notes' CR and LF each become a space, which
// leaves two spaces in "Home page  and contact form".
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
    // A build without the user interface must refuse with status 1 and leave no file behind; the
    // test then skips the page checks.
    if (result.err == "PDF output is not available: this stint was built without the user interface.\n") {
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(std::filesystem::exists(File("acme.pdf")));
        GTEST_SKIP() << "stint without the user interface";
    }
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(PdfPageCount(File("acme.pdf")), 1);
    const std::string info = PdfInfo(File("acme.pdf"));
    // Legal paper is 8.5 by 14 inches, at 72 points per inch: 8.5 × 72 = 612 and 14 × 72 = 1008.
    EXPECT_NE(info.find("612 x 1008 pts"), std::string::npos) << info;
    EXPECT_NE(info.find(" Orvane Software\n"), std::string::npos) << info;
    const std::string text = PdfText(File("acme.pdf"));
    for (const char* expected : {"Task Activity Report", "Account: Acme", "Total Cost: $150.00", "Mockups", "Page 1"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A PDF that another program holds is left alone.
    ASSERT_TRUE(WriteFileBytes(File("held.pdf"), "held"));
    // While the holder keeps the file locked, stint refuses with status 1, and the four bytes
    // "held" stay as they were.
    LockHolder holder(File("held.pdf"));
    const StintResult held = Run({"report", "tasks", "--pdf", File("held.pdf")});
    EXPECT_EQ(held.status, 1);
    EXPECT_EQ(held.err, "The document is in use by another application and cannot be accessed\n");
    EXPECT_EQ(ReadFileBytes(File("held.pdf")), "held");
}

TEST_F(StintReport, ExportsWriteTheCsvSummaryAndTheInvoiceFile) {
    const StintResult csv = Run({"export", "csv", "--account", "Acme", "--out", File("summary.csv"), "--json"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "{\"kind\":\"csv\",\"file\":\"" + File("summary.csv") + "\"}\n");
    // The Design row already includes Mockups, so Total is 1:30:00 and not the 2:00:00 the two
    // rows would add up to.
    EXPECT_EQ(ReadFileBytes(File("summary.csv")),
              "\"Stintwise Time Sheet\",\"Task Report\"\r\n\"User\",\"tester\"\r\n\"Account\",\"Acme\"\r\n"
              "\"Period Start\",\"2026-03-01\"\r\n\"Period End\",\"2026-03-31\"\r\n"
              "\"Design\",,,,,,\"1:30:00\",\"$150.00\"\r\n"
              "\"Design\",\"Mockups\",,,,,\"0:30:00\",\"$50.00\"\r\n"
              "\"Total\",\"\",\"\",\"\",\"\",\"\",\"1:30:00\",\"$150.00\"\r\n");

    const StintResult invoice = Run({"export", "invoice", "--account", "Acme", "--out", File("invoice.xml")});
    ASSERT_EQ(invoice.status, 0) << invoice.err;
    EXPECT_EQ(invoice.out, "Calculating totals\nPlease wait...\nSaving xml file\n");
    // Each item is hours times an hourly value of 100.00. Design has 1:00:00, so its quantity is
    // 1.000000; Design-Mockups has 0:30:00, so it is 0.500000. The notes keep their CR LF, and
    // nothing follows </invoice>.
    EXPECT_EQ(ReadFileBytes(File("invoice.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<invoice>\r\n"
              "\t<customer>Acme</customer>\r\n\t<items>\r\n"
              "\t\t<item>\r\n\t\t\t<itemcode>Design</itemcode>\r\n\t\t\t<itemunitvalue>100.00</itemunitvalue>\r\n"
              "\t\t\t<itemqty>1.000000</itemqty>\r\n"
              "\t\t\t<itemdescription>Home page\r\nand contact form</itemdescription>\r\n\t\t</item>\r\n"
              "\t\t<item>\r\n\t\t\t<itemcode>Design-Mockups</itemcode>\r\n"
              "\t\t\t<itemunitvalue>100.00</itemunitvalue>\r\n\t\t\t<itemqty>0.500000</itemqty>\r\n"
              "\t\t\t<itemdescription></itemdescription>\r\n\t\t</item>\r\n"
              "\t</items>\r\n</invoice>");

    // When --out names a folder, the run is refused with status 1 and not treated as a usage
    // error.
    const StintResult folder = Run({"export", "csv", "--out", data.home.Path()});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "Unable to open csv file for writing.\n");
}

namespace {
// Reports sent through the stand-in sendmail.
struct StintReportSending : StintReport {
    // Members are built before the constructor body runs, so the sendmail object already exists
    // when this settings run chooses sendmail with a reply-to address.
    StintReportSending() {
        EXPECT_EQ(RunStint(data.home, {"mail", "settings", "--sendmail", "--reply-to", "me@example.net"}).status, 0);
    }
    // Skips the test when stint has no page drawing, after checking its refusal.
    bool WithoutPageDrawing(const StintResult& result) {
        // Only this exact message counts as a build without drawing. In that case the run must
        // have exited 1 and sent nothing, and callers skip the rest of the test.
        if (result.err != "Sending a report needs the PDF drawing: this stint was built without the user interface.\n")
            return false;
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(sendmail.Finished());
        return true;
    }
    // The file name of the one attachment of the sent message.
    std::string AttachedFileName() const {
        const std::string input = sendmail.Input();
        // Only the first filename= in the message is used; 10 is the length of the text filename="
        // so nameStart points at the name itself.
        const std::size_t start = input.find("filename=\"");
        if (start == std::string::npos) return "";
        const std::size_t nameStart = start + 10;
        return input.substr(nameStart, input.find('"', nameStart) - nameStart);
    }
    // The PDF the message carried, saved for pdftotext.
    std::string ReceivedPdf() {
        // The attachment must start with %PDF; if not, the first 600 characters of the message are
        // shown to help find the cause.
        const std::string pdf = sendmail.Attachment(AttachedFileName());
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << sendmail.Input().substr(0, 600);
        EXPECT_TRUE(WriteFileBytes(File("received.pdf"), pdf));
        return File("received.pdf");
    }
    void ExpectNothingLeftInTheCache() const {
        // The check passes when the folder is missing or empty, meaning that no PDF made for
        // sending was left in the cache.
        const std::string cache = data.home.CacheHome() + "/com.orvanesoft.stintwise";
        EXPECT_TRUE(!std::filesystem::exists(cache) || std::filesystem::is_empty(cache));
    }

    StandInSendmail sendmail{data.home};
};
}  // namespace

TEST_F(StintReportSending, AnEmailedReportArrivesAsItsPdf) {
    const StintResult result =
        Run({"report", "tasks", "--account", "Acme", "--email", "ann@example.com; bob@example.org", "--comment",
             "The March hours.", "--paper", "letter"});
    if (WithoutPageDrawing(result)) GTEST_SKIP() << "stint without the user interface";
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // The table first, then the progress of the sending.
    EXPECT_NE(result.out.find("Task Activity Report\n"), std::string::npos);
    // The list is echoed first as typed, with "; ", and then again joined by commas as it is
    // handed to the mail tool.
    EXPECT_NE(result.out.find("Sending Email\nann@example.com; bob@example.org\nTo: ann@example.com,bob@example.org\n"
                              "Preparing message\nSending Email\nann@example.com,bob@example.org\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(sendmail.Arguments(), "-f\nme@example.net\n-oi\n-t\n");
    const std::string input = sendmail.Input();
    EXPECT_NE(input.find("To: ann@example.com,bob@example.org\nSubject: Stintwise Time Sheet Task Activity Report\n"),
              std::string::npos);
    // The message body is the comment, then a blank line in CR LF, then the line naming the
    // attachment.
    EXPECT_NE(input.find("The March hours.\r\n\r\nTask Activity Report is attached to this email."), std::string::npos);
    // The expected name is built from the account and the current time.
    EXPECT_EQ(AttachedFileName(), ReportAttachmentName("Acme", std::time(nullptr)) + ".pdf");
    const std::string pdf = ReceivedPdf();
    const std::string text = PdfText(pdf);
    for (const char* expected : {"Task Activity Report", "Account: Acme", "Total Cost: $150.00"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // Letter paper is 8.5 by 11 inches: 8.5 × 72 = 612 and 11 × 72 = 792 points.
    EXPECT_NE(PdfInfo(pdf).find("612 x 792 pts"), std::string::npos) << "Letter, as asked";
    ExpectNothingLeftInTheCache();
}

TEST_F(StintReportSending, AFaxGoesToTheNumberAtTheGateway) {
    // The gateway is set here because the fixture sets only sendmail and the reply-to address.
    ASSERT_EQ(RunStint(data.home, {"mail", "settings", "--fax-gateway", "fax.example.com"}).status, 0);
    const StintResult result = Run({"report", "timesheet", "--fax", "5551234"});
    if (WithoutPageDrawing(result)) GTEST_SKIP() << "stint without the user interface";
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Printing Fax...\n5551234\nSending Fax...\n"), std::string::npos) << result.out;
    // The fax goes out as an email addressed to the number at the gateway domain.
    EXPECT_NE(sendmail.Input().find("To: 5551234@fax.example.com\nSubject: Stintwise Time Sheet AutoFax\n"),
              std::string::npos);
    EXPECT_NE(PdfText(ReceivedPdf()).find("TimeSheet"), std::string::npos);
    ExpectNothingLeftInTheCache();
}

TEST_F(StintReportSending, FailuresAndRefusals) {
    // The checks of the prompts come before anything is drawn or sent.
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string err;  // exact for refusals; the start for usage errors
    };
    // The 555-1234 case expects whatever CheckFaxNumber says about it; value_or makes the
    // expectation "(accepted)" if CheckFaxNumber has no objection. The 5551234 case passes the
    // number check and is refused because the fixture sets no gateway.
    const Case cases[] = {
        {{"--email", "ann@example.com,bob"}, 1, "Please enter a valid email address\n"},
        {{"--email", ""}, 1, "Please enter a valid email address\n"},
        {{"--fax", "555-1234"}, 1, CheckFaxNumber("555-1234").value_or("(accepted)") + "\n"},
        {{"--fax", "5551234"},
         1,
         "Fax gateway server has not been set.\nSet it with: stint mail settings --fax-gateway DOMAIN\n"},
        {{"--email", "ann@example.com", "--fax", "5551234"},
         2,
         "stint report tasks: give only one of --email and --fax"},
        {{"--comment", "hi"}, 2, "stint report tasks: --comment goes with --email"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"report", "tasks"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const StintResult result = Run(arguments);
        // In a build without drawing, WithoutPageDrawing has already checked that the run was
        // refused and nothing was sent, so the case has nothing more to check.
        if (WithoutPageDrawing(result)) continue;
        // c.options[1] is the value of the case's first option, and it names the failing case.
        EXPECT_EQ(result.status, c.status) << c.options[1];
        if (c.status == 1)
            EXPECT_EQ(result.err, c.err);
        else
            EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
        // Every refusal comes before the table would be printed, so stdout stays empty.
        EXPECT_EQ(result.out, "") << "refused before the table is printed";
    }
    EXPECT_FALSE(sendmail.Finished()) << "nothing was sent";

    // The mail tool that fails: exit 1 with the failure on stderr (as `stint mail send`), no PDF left behind.
    setenv("SW_SENDMAIL_STATUS", "75", 1);
    const StintResult failed = Run({"report", "tasks", "--email", "ann@example.com"});
    if (WithoutPageDrawing(failed)) return;
    // The failing mail tool gives the report the same exit status as stint mail send gets under
    // the same environment.
    EXPECT_EQ(failed.status, RunStint(data.home, {"mail", "send", "--to", "ann@example.com"}).status);
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(failed.err.empty());
    // The PDF made for sending is removed even when the sending fails.
    ExpectNothingLeftInTheCache();
}
