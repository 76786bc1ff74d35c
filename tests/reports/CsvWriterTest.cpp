/*
 * Checks the CSV writing path from single records up to whole files. CsvLine builds one quoted
 * record at a time, WriteTableCsv writes a ReportTable's headings and rows, and ExportFile is the
 * file object that receives the bytes. File tests run inside a TempHome and compare bytes against
 * stored fixtures, so any change to quoting, separators or line ends shows up as a fixture
 * mismatch.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "reports/CsvWriter.h"
#include "reports/ExportFile.h"
#include "reports/ReportTable.h"
#include "support/LockHolder.h"
#include "support/TempHome.h"

namespace {
std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::string(SW_SOURCE_DIR) + "/tests/reports/fixtures/" + name);
}

ReportTable ActivityTable() {
    ReportTable table({{"Task", 17, kAlignLeft, true},
                       {"Notes", 17, kAlignLeft, true},
                       {"Instance", 9, kAlignLeft, true},
                       {"Time", 9, kAlignRight, false},
                       {"Cost", 9, kAlignRight, false}});
    table.AddRow(kRowNormal, {" Design", "Say \"hi\" here,\r\ttwice", "3", "1:30:00", "$150.00"});
    table.AddRow(kRowNormal, {"   Mockups", "", "1", "0:30:00", "$50.00"});
    table.AddRow(kRowNormal, {"Caf\xC3\xA9"});
    table.AddRow(kRowBold, {"Totals", "", "4", "2:00:00", "$200.00"});
    return table;
}
}  // namespace

// Each field is wrapped in double quotes and an inner quote is doubled. Every byte below 0x20
// becomes one space, so "\r\n" turns into two spaces, while byte 0x20 and multi-byte text pass
// unchanged. Take ends the record with CRLF.
TEST(CsvLine, QuotesDoublesAndBlanksControlBytes) {
    struct Case {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"a\"b", "\"a\"\"b\""},
        {"tab\there", "\"tab here\""},
        {"line\r\nbreak", "\"line  break\""},
        {std::string("\x01\x1f\x20\x21", 4), "\"   !\""},
        {"\xE2\x82\xAC 5", "\"\xE2\x82\xAC 5\""},
        {"comma, kept", "\"comma, kept\""},
    };
    for (const Case& c : cases) EXPECT_EQ(CsvLine().Quoted(c.text).Take(), c.quoted + "\r\n") << c.text;
}

// Take hands back the record and starts an empty one, which the second check relies on.
TEST(CsvLine, EmptyFieldsAreNothingBetweenCommas) {
    CsvLine line;
    line.Quoted("Design").Empty().Empty().Quoted("1:30:00");
    EXPECT_EQ(line.Take(), "\"Design\",,,\"1:30:00\"\r\n");
    EXPECT_EQ(line.Quoted("next").Take(), "\"next\"\r\n");
}

TEST(WriteTableCsv, WritesHeadingsThenEveryRowByteForByte) {
    TempHome home;
    std::string path = home.Path() + "/report.csv";
    ASSERT_TRUE(WriteFileBytes(path, std::string(5000, 'z')));  // an older, longer file is replaced

    ASSERT_TRUE(WriteTableCsv(ActivityTable(), path));
    // The exact match also shows the old file was truncated, since 5000 leftover bytes would
    // outlast the shorter CSV.
    EXPECT_EQ(ReadFileBytes(path), Fixture("table.csv"));
}

TEST(WriteTableCsv, FailsWhenThePathCannotBeOpened) {
    TempHome home;
    EXPECT_FALSE(WriteTableCsv(ActivityTable(), home.Path() + "/missing/folder/report.csv"));
}

TEST(ExportFile, FollowsTheUsersMaskAndWritesEvenWhileLocked) {
    TempHome home;
    std::string path = home.Path() + "/locked.csv";
    mode_t previous = umask(027);  // exports are the user's files: the user's mask decides
    {
        LockHolder holder(path);
        ExportFile file;
        ASSERT_TRUE(file.Open(path, 40));
        file.Write("written anyway\r\n");
        EXPECT_TRUE(file.Close());
    }
    // The mask is put back before any ASSERT below can return from the test.
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Under mask 027, 0640 is what remains of 0666 once group write and all other-user bits are
    // cleared.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadFileBytes(path), "written anyway\r\n");
}

TEST(ExportFile, DiscardDeletesTheFile) {
    TempHome home;
    std::string path = home.Path() + "/cancelled.csv";
    ExportFile file;
    ASSERT_TRUE(file.Open(path, 0));
    file.Write("partial");
    file.Discard();
    struct stat info {};
    EXPECT_NE(stat(path.c_str(), &info), 0);
}

TEST(ExportFile, LockedByAnotherProcessOnlyWhileTheLockIsHeld) {
    TempHome home;
    std::string path = home.Path() + "/report.pdf";
    // The scope of LockHolder bounds the locked interval: the check turns true inside the block
    // and false again once the holder is destroyed.
    EXPECT_FALSE(IsFileLockedByAnotherProcess(path));  // no file
    {
        LockHolder shared(path, false);
        EXPECT_TRUE(IsFileLockedByAnotherProcess(path));
    }
    EXPECT_FALSE(IsFileLockedByAnotherProcess(path));
}
