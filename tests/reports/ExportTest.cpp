/*
 * Exercises the two file exports and the invoice hand-over end to end. CsvExport and InvoiceExport
 * read the fixture's day files and task records, report progress and cancel questions to a
 * RecordingProcess, and write to a path. Each test checks the returned OperationResult, the file
 * left behind, and that progressDepth is back to zero, meaning every progress level opened was
 * closed again. HandInvoiceToInvoicingProgram is run against a small shell script placed alone on
 * PATH.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <filesystem>

#include "ReportFixture.h"
#include "reports/InvoiceHandOver.h"
#include "reports/CsvExport.h"
#include "reports/InvoiceExport.h"
#include "tracking/EntryTime.h"
#include "support/RecordingProcess.h"

namespace {
std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::string(SW_SOURCE_DIR) + "/tests/reports/fixtures/" + name);
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class CsvExportTest : public ::testing::Test, public ReportFixture {
protected:
    // The fixture gives L6 six ancestors and puts entries on several days, in another account and
    // outside March, so the fixture file pins the ancestor columns and both filters.
    void SetUp() override {
        Task("1", "Design", "", "Acme", 10000);
        Task("2", "Mockups", "1", "Acme", 10000);
        Task("3", "Say \"cheese\"\tnow", "", "Acme", 10000);
        std::string parent;
        for (int level = 0; level <= 6; ++level) {  // L0 > L1 > ... > L6
            std::string id = std::to_string(4 + level);
            Task(id, "L" + std::to_string(level), parent, "Acme", 10000);
            parent = id;
        }
        Task("11", "Audit", "", "Other", 10000);
        Task("12", "Idle", "", "Acme", 10000);
        Entry("2026-03-05", "1", "09:00:00", 3600);
        Entry("2026-03-06", "2", "09:00:00", 1800);
        Entry("2026-03-06", "3", "10:00:00", 60);
        Entry("2026-03-07", "10", "10:00:00", 10);
        Entry("2026-03-07", "11", "10:00:00", 999);
        Entry("2026-04-01", "12", "10:00:00", 60);
        path = home.Path() + "/export.csv";
    }
    std::string path;
};
}  // namespace

TEST_F(CsvExportTest, WritesHeaderTaskLinesWithAncestorColumnsAndTotalByteForByte) {
    // Leftover bytes from a longer file would break the byte-for-byte match, so the export must
    // truncate.
    ASSERT_TRUE(WriteFileBytes(path, std::string(9000, 'x')));
    // The chosen base task does not narrow the export.
    CsvExport csv(data, PeriodOf("2026-03-01", "2026-03-31", "Acme", "Design"), path);
    RecordingProcess process;
    EXPECT_EQ(csv.Run(process), OperationResult::Done);
    EXPECT_EQ(ReadFileBytes(path), Fixture("export.csv"));
    EXPECT_EQ(process.progressDepth, 0);
    EXPECT_TRUE(process.errors.empty());
    // The default name leaves out the account part when the account is "All", and a slash in the
    // account becomes a hyphen so the name stays a single file name.
    EXPECT_EQ(DefaultCsvFileName(PeriodOf("2026-03-01", "2026-03-31", "All", "All")),
              "Task Activity 2026-03-01 to 2026-03-31");
    EXPECT_EQ(DefaultCsvFileName(PeriodOf("2026-03-01", "2026-03-31", "R&D/Lab", "All")),
              "Task Activity - R&D-Lab 2026-03-01 to 2026-03-31");
}

TEST_F(CsvExportTest, CancelLeavesNoFileAndFailureSaysSo) {
    // Cancelled while totalling, the export must leave no file at the path.
    RecordingProcess cancelWhileTotalling(0);
    EXPECT_EQ(CsvExport(data, PeriodOf("2026-03-01", "2026-03-31", "All", "All"), path).Run(cancelWhileTotalling),
              OperationResult::Cancelled);
    EXPECT_FALSE(Exists(path));

    std::size_t dayFiles = 5;  // one cancel question per day file, then one per task visited
    RecordingProcess cancelWhileWriting(static_cast<int>(dayFiles) + 2);
    // An older file is written first, so the check below shows that a cancel during writing
    // removes the path even when it held an earlier export.
    ASSERT_TRUE(WriteFileBytes(path, "older export"));
    EXPECT_EQ(CsvExport(data, PeriodOf("2026-03-01", "2026-03-31", "All", "All"), path).Run(cancelWhileWriting),
              OperationResult::Cancelled);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(cancelWhileWriting.progressDepth, 0);

    RecordingProcess failing;
    // A folder that does not exist makes opening fail; exactly one error is reported and progress
    // is still unwound.
    EXPECT_EQ(CsvExport(data, PeriodOf("2026-03-01", "2026-03-31", "All", "All"), home.Path() + "/no/folder.csv")
                  .Run(failing),
              OperationResult::Failed);
    EXPECT_EQ(failing.errors, (std::vector<std::string>{"Unable to open csv file for writing."}));
    EXPECT_EQ(failing.progressDepth, 0);
}

namespace {
class InvoiceExportTest : public ::testing::Test, public ReportFixture {
protected:
    void SetUp() override {
        // Task 1's notes hold XML markup characters, quotes and a CRLF, and task 3 has a zero rate
        // with time only below it, so the fixture pins escaping and zero amounts.
        Task("1", "Design", "", "Acme", 2500, "Logo <v2> & \"colours\"\r\nsecond line");
        Task("2", "Mockups", "1", "Acme", 2500);
        Task("3", "L1", "", "Acme", 0);
        Task("4", "Deep", "3", "Acme", 10);
        Task("5", "A & B", "", "Beta", 4000);
        Task("6", "Idle", "", "Beta", 4000);
        Entry("2026-03-05", "1", "09:00:00", 5400);
        Entry("2026-03-05", "2", "11:00:00", 1800);
        Entry("2026-03-06", "4", "11:00:00", 900);
        Entry("2026-03-06", "5", "11:00:00", 60);
        path = home.Path() + "/invoice.xml";
    }

    // Runs an export that must end in Done with every progress level closed, then returns the
    // written bytes for exact or substring checks.
    std::string Export(const ReportPeriod& period) {
        RecordingProcess process;
        EXPECT_EQ(InvoiceExport(data, period, path).Run(process), OperationResult::Done);
        EXPECT_EQ(process.progressDepth, 0);
        return ReadFileBytes(path);
    }
    std::string path;
};
}  // namespace

TEST_F(InvoiceExportTest, WritesOneItemPerTaskWithOwnTimeByteForByte) {
    EXPECT_EQ(Export(PeriodOf("2026-03-01", "2026-03-31", "All", "Design")), Fixture("invoice.xml"));
}

TEST_F(InvoiceExportTest, ChosenTaskStartsTheItemsAndUnknownTaskGivesNone) {
    // Choosing Design lists Design and its subtask, whose item code joins names with '-', and
    // leaves out Deep, which sits under a different base task.
    std::string design = Export(PeriodOf("2026-03-01", "2026-03-31", "Acme", "Design"));
    EXPECT_NE(design.find("<customer>Acme</customer>"), std::string::npos);
    EXPECT_NE(design.find("<itemcode>Design-Mockups</itemcode>"), std::string::npos);
    EXPECT_EQ(design.find("Deep"), std::string::npos);

    std::string deep = Export(PeriodOf("2026-03-01", "2026-03-31", "Acme", "Deep"));  // a sub task chosen by name
    // Deep's code holds no ancestor, so item codes start at the chosen task.
    EXPECT_NE(deep.find("<itemcode>Deep</itemcode>"), std::string::npos);
    EXPECT_EQ(deep.find("Design"), std::string::npos);

    // An unknown task name yields an empty items element, and the file ends with the closing
    // invoice tag and no final line end.
    std::string gone = Export(PeriodOf("2026-03-01", "2026-03-31", "Acme", "Removed"));
    EXPECT_EQ(gone.find("<item>"), std::string::npos);
    EXPECT_TRUE(gone.ends_with("\t<items>\r\n\t</items>\r\n</invoice>"));
}

TEST_F(InvoiceExportTest, CodesListFiveAncestorsAndNumbersFollowTheLocale) {
    // Seven levels N0 to N6 with time only on N6 (id 26). The expected code runs N0 to N4 and then
    // N6, so five ancestors are kept and the one just above the task is dropped.
    std::string parent;
    for (int level = 0; level <= 6; ++level) {
        std::string id = std::to_string(20 + level);
        Task(id, "N" + std::to_string(level), parent, "Deep", 40);
        parent = id;
    }
    Entry("2026-03-09", "26", "09:00:00", 3600);
    // With currency digits set to 0 the unit value still reads 40.00, so it is written with two
    // decimals whatever this setting says.
    data.regional.currencyDigits = 0;
    std::string xml = Export(PeriodOf("2026-03-01", "2026-03-31", "Deep", "All"));
    EXPECT_NE(xml.find("<itemcode>N0-N1-N2-N3-N4-N6</itemcode>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<itemunitvalue>40.00</itemunitvalue>"), std::string::npos);

    // The German check runs only where that locale exists, and the numeric locale goes back to "C"
    // before the checks so later exports and tests see it again.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        std::string german = Export(PeriodOf("2026-03-01", "2026-03-31", "Deep", "All"));
        std::setlocale(LC_NUMERIC, "C");
        EXPECT_NE(german.find("<itemunitvalue>40,00</itemunitvalue>"), std::string::npos);
        // 3600 seconds of time is written as 1,000000, six decimals in hours, using the locale's
        // decimal comma.
        EXPECT_NE(german.find("<itemqty>1,000000</itemqty>"), std::string::npos);
    }
}

TEST_F(InvoiceExportTest, CancelDeletesTheFileAndFailureSaysSo) {
    RecordingProcess cancelWhileWriting(3 + 1);  // three day files, then the first task
    EXPECT_EQ(InvoiceExport(data, PeriodOf("2026-03-01", "2026-03-31", "All", "All"), path).Run(cancelWhileWriting),
              OperationResult::Cancelled);
    // Cancelling once writing has begun deletes the partly written invoice.
    EXPECT_FALSE(Exists(path));

    RecordingProcess failing;
    EXPECT_EQ(InvoiceExport(data, PeriodOf("2026-03-01", "2026-03-31", "All", "All"), home.Path() + "/no/invoice.xml")
                  .Run(failing),
              OperationResult::Failed);
    EXPECT_EQ(failing.errors, (std::vector<std::string>{"Unable to open xml file for writing."}));
}

namespace {
// PATH holding only the given folder for one test.
class OnlyOnPath {
public:
    // Keeps the old PATH, or an empty string when PATH is unset, and sets PATH to the one folder;
    // the destructor writes the saved value back.
    explicit OnlyOnPath(const std::string& folder) : saved_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        setenv("PATH", folder.c_str(), 1);
    }
    ~OnlyOnPath() { setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};
}  // namespace

TEST(InvoiceHandOver, StartsTheInvoicingProgramWithThePathAsOneArgument) {
    TempHome home;
    std::string bin = home.Path() + "/bin";
    std::string log = home.Path() + "/arguments.txt";
    // The script writes each argument it receives on its own line in brackets, so the log shows
    // exactly how the path was split.
    ASSERT_TRUE(WriteFileBytes(bin + "/quillbill",
                               "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + log + "'\n"));
    chmod((bin + "/quillbill").c_str(), 0755);
    // The path contains a space and "$(x)"; seeing it back as one bracketed argument shows it
    // reached the program unsplit and unexpanded.
    std::string invoice = home.Path() + "/cache dir/0AbC12 $(x)";
    ASSERT_TRUE(WriteFileBytes(invoice, "<invoice/>"));

    OnlyOnPath path(bin);
    InvoiceHandOverResult result = HandInvoiceToInvoicingProgram(invoice);
    EXPECT_TRUE(result.started);
    // The log can appear after the call returns, so the test polls it up to 200 times at 10 ms,
    // two seconds in all.
    for (int i = 0; i < 200 && ReadFileBytes(log).empty(); ++i) usleep(10000);
    EXPECT_EQ(ReadFileBytes(log), "[--deleteimportfile]\n[--createinvoice]\n[" + invoice + "]\n");
    EXPECT_TRUE(Exists(invoice));  // the invoicing program deletes it
}

TEST(InvoiceHandOver, MissingProgramIsNamedAndTheFileRemoved) {
    TempHome home;
    std::string invoice = home.Path() + "/0XyZ987";
    ASSERT_TRUE(WriteFileBytes(invoice, "<invoice/>"));
    OnlyOnPath path(home.Path() + "/empty");
    // With no matching program on PATH the result is not started, the message names the program,
    // and the invoice file is deleted.
    InvoiceHandOverResult result = HandInvoiceToInvoicingProgram(invoice);
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.message,
              "The invoicing program \"quillbill\" is not installed (it was not found on the PATH). The invoice "
              "file was not handed over.");
    EXPECT_FALSE(Exists(invoice));
}
