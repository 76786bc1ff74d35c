/*
 * Tests the day-file store for time-sheet entries. Each user and date has one comma-separated file
 * under a root folder, and a cache folder holds converted copies. The DayFiles fixture builds both
 * folders inside a TempHome and offers helpers that locate and read the tester's file for a date
 * and count what is left in the cache. Tests write raw bytes with WriteFileBytes, then go through
 * AppendEntry, DeleteEntry, ParseEntryLine, DayFileReader and TimeSheetWalk and compare the
 * results. The last tests fork helper tools from SW_TEST_TOOLS_DIR to check locking, writers
 * killed mid-write and interrupted moves across processes.
 */
#include "store/TimeSheetFile.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {
// Each test gets a fresh TempHome. folders is declared after home, so it is built from home's
// paths, and the constructor creates the data and cache folders before any test body runs.
struct DayFiles : ::testing::Test {
    TempHome home;
    TimeSheetFolders folders{home.DataFolder() + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"};
    DayFiles() {
        fs::create_directories(home.DataFolder());
        fs::create_directories(folders.cache);
    }
    // Defaults to the date every Entry() uses, so most tests need no argument.
    std::string DayPath(const std::string& date = "2024-03-07") const { return DayFilePath(folders, "tester", date); }
    std::vector<TimeSheetEntry> Read(const std::string& date = "2024-03-07") const {
        return ReadDayEntries(folders, "tester", date);
    }
    // Counts every item in the cache folder; tests expect 0 after reading or deleting, which shows
    // converted copies are removed again.
    size_t CacheFileCount() const {
        return std::distance(fs::directory_iterator(folders.cache), fs::directory_iterator());
    }
};

// Builds an entry for the fixture's default date and user, in field order date, user, task, start,
// duration, notes.
TimeSheetEntry Entry(std::string task, std::string start, int32_t duration, std::string notes = "") {
    return {"2024-03-07", "tester", std::move(task), std::move(start), duration, std::move(notes)};
}

// Writes each UTF-16 code unit as two bytes, low byte first, after an optional FF FE byte-order
// mark; for example u"A" gives FF FE 41 00. Surrogate pairs are already two units in the
// u16string, so they need no special case.
std::string Utf16Le(const std::u16string& text, bool mark = true) {
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}
}  // namespace

// Every field but duration is quoted, inner quotes are doubled and the line ends in CR LF. When
// stored, CR, LF and tab in notes each become a space, so "\r\nnext\tline" reads back as two
// spaces, "next", a space and "line".
TEST_F(DayFiles, WritesTheQuotedLineFormat) {
    TimeSheetEntry entry{"2024-03-07", "jsmith", "12", "09:15:00", 3600, "Met the client, then \"phase 2\" agreed"};
    EXPECT_EQ(FormatEntryLine(entry),
              "\"2024-03-07\",\"jsmith\",\"12\",\"09:15:00\",3600,\"Met the client, then \"\"phase 2\"\" agreed\"\r\n");

    entry.user = "tester";
    entry.notes = "a,b \"q\"\r\nnext\tline";
    ASSERT_TRUE(AppendEntry(folders, entry));
    std::string bytes = ReadFileBytes(DayPath());
    EXPECT_EQ(bytes, "\"2024-03-07\",\"tester\",\"12\",\"09:15:00\",3600,\"a,b \"\"q\"\"  next line\"\r\n");
    auto read = Read();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].notes, "a,b \"q\"  next line");
    // EntryAsStored gives the entry as it reads back after that substitution.
    EXPECT_EQ(read[0], EntryAsStored(entry));
}

// ParseEntryLine never fails. Missing fields stay empty or 0, unquoted fields are trimmed, bytes
// after a closing quote up to the comma are dropped, an unclosed quote runs to the end of the
// line, the duration stops at the first non-digit and is clamped to the int32 range, and fields
// past the sixth are ignored.
TEST(EntryLine, ReadsLeniently) {
    struct Case {
        const char* line;
        TimeSheetEntry expected;
    };
    const std::string longText(300, 'x');
    const Case cases[] = {
        {"\"2024-03-07\",\"u\",\"3\",\"10:00:00\",90", {"2024-03-07", "u", "3", "10:00:00", 90, ""}},
        {"\"2024-03-07\"", {"2024-03-07", "", "", "", 0, ""}},
        {"  2024-03-07  , u ,\t3,,  -45 , plain notes  ", {"2024-03-07", "u", "3", "", -45, "plain notes"}},
        {"\"a\"\"b\"junk,\"c\",\"\",\"\",7,\"\"\"\"", {"a\"b", "c", "", "", 7, "\""}},
        {"\"open quote runs to the end, still", {"open quote runs to the end, still", "", "", "", 0, ""}},
        {"d,u,t,s,99999999999,n", {"d", "u", "t", "s", INT32_MAX, "n"}},
        {"d,u,t,s,-99999999999,n", {"d", "u", "t", "s", INT32_MIN, "n"}},
        {"d,u,t,s,12abc,n,extra,fields", {"d", "u", "t", "s", 12, "n"}},
        {",,,,,", {"", "", "", "", 0, ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseEntryLine(c.line), c.expected) << c.line;

    // Text fields are cut to 259 bytes, so the 300 quoted x's read back as 259.
    TimeSheetEntry cut = ParseEntryLine("d,u,t,s,1,\"" + longText + "\"");
    EXPECT_EQ(cut.notes, std::string(259, 'x'));
}

// CR, LF and CR LF each end a line, and blank lines give no entry. LF followed by CR yields no
// extra entry, a leading UTF-8 byte-order mark is skipped, and the first variant also shows that a
// last line without a line end is read.
TEST_F(DayFiles, ReadsEveryLineEndAndSkipsEmptyLines) {
    const std::string line1 = "\"2024-03-07\",\"tester\",\"1\",\"\",10,\"one\"";
    const std::string line2 = "\"2024-03-07\",\"tester\",\"2\",\"\",20,\"two\"";
    const std::string line3 = "\"2024-03-07\",\"tester\",\"3\",\"\",30,\"three\"";
    for (const std::string& bytes : {line1 + "\r" + line2 + "\r" + line3, line1 + "\n\n" + line2 + "\n" + line3 + "\n",
                                     line1 + "\r\n\r\n" + line2 + "\r\n" + line3 + "\r\n",
                                     "\xEF\xBB\xBF" + line1 + "\r\n" + line2 + "\n\r" + line3}) {
        WriteFileBytes(DayPath(), bytes);
        auto read = Read();
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0].notes, "one");
        EXPECT_EQ(read[1].duration, 20);
        EXPECT_EQ(read[2].task, "3");
    }
}

// A 100 KiB notes field is cut to 259 bytes without losing its line. 20,000 bytes from a fixed
// seed may give any number of entries, but the line after them must still read, so only the first
// and last entries are checked.
TEST_F(DayFiles, CutsOverlongLinesAndSurvivesGarbage) {
    std::string longLine = "\"2024-03-07\",\"tester\",\"1\",\"\",5,\"" + std::string(100 * 1024, 'n') + "\"";
    std::string garbage;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(random());
    WriteFileBytes(DayPath(), longLine + "\r\n" + garbage + "\n\"2024-03-07\",\"tester\",\"9\",\"\",1,\"after\"\n");
    auto read = Read();
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read.front().task, "1");
    EXPECT_EQ(read.front().notes, std::string(259, 'n'));
    EXPECT_EQ(read.back().notes, "after");
}

// The reader takes a file in buffers of 8,192 bytes; files ending exactly at,
// just before and just after a buffer's end are read to their last line.
TEST_F(DayFiles, ReadsFilesOfEverySizeAroundTheBufferToTheEnd) {
    // Each line is exactly 64 bytes: the prefix, 'n' padding up to 61 bytes, then quote, CR and
    // LF. The duration 1000 + index identifies which line was read last.
    auto line = [](int index) {
        std::string text = "\"2024-03-07\",\"tester\",\"1\",\"\"," + std::to_string(1000 + index) + ",\"";
        return text + std::string(64 - text.size() - 3, 'n') + "\"\r\n";  // 64 bytes with its line end
    };
    // At 64 bytes a line, 128 lines fill one 8,192-byte buffer exactly, 127 and 129 fall one line
    // short of it or go one over, and 256 and 257 do the same around the second buffer's end.
    for (int lines : {127, 128, 129, 256, 257}) {
        std::string bytes;
        for (int i = 0; i < lines; ++i) bytes += line(i);
        WriteFileBytes(DayPath(), bytes);
        auto read = Read();
        ASSERT_EQ(read.size(), static_cast<size_t>(lines)) << bytes.size();
        EXPECT_EQ(read.back().duration, 1000 + lines - 1);
    }
}

// A report reads day after day with one reader, which keeps the user's folder
// open between days; a change of user, or a folder made only after the first
// day was asked for, still reads the right files.
TEST_F(DayFiles, OneReaderFollowsUsersAndFoldersMadeMeanwhile) {
    // One reader is reused for every call. ReadDay sets the user and date, and NextEntry then
    // yields entries until it returns false.
    DayFileReader reader;
    auto count = [&](const std::string& user, const std::string& date) {
        reader.ReadDay(folders, user, date);
        int entries = 0;
        // Every entry must belong to the user asked for, so a reader still reading the previous
        // user's folder fails here.
        for (TimeSheetEntry entry; reader.NextEntry(entry); ++entries) EXPECT_EQ(entry.user, user);
        return entries;
    };
    EXPECT_EQ(count("tester", "2024-03-07"), 0);  // no folder yet
    ASSERT_TRUE(AppendEntry(folders, Entry("1", "09:00:00", 60)));
    ASSERT_TRUE(AppendEntry(folders, {"2024-03-07", "other", "2", "10:00:00", 30, ""}));
    ASSERT_TRUE(AppendEntry(folders, {"2024-03-07", "other", "3", "11:00:00", 30, ""}));
    EXPECT_EQ(count("tester", "2024-03-07"), 1);
    EXPECT_EQ(count("other", "2024-03-07"), 2);
    EXPECT_EQ(count("tester", "2024-03-08"), 0);
    // Going back to the first user and date after the others must read the same file again.
    EXPECT_EQ(count("tester", "2024-03-07"), 1);
}

// A UTF-16 file is converted into a copy in the cache folder and read from there. The 0x41
// appended after the text is the odd last byte.
TEST_F(DayFiles, ConvertsUtf16ThroughTheCacheFolder) {
    // "Zoë 😀" has a surrogate pair; an odd last byte is dropped.
    std::u16string text =
        u"\"2024-03-07\",\"tester\",\"4\",\"08:00:00\",600,\"Zo\u00EB \U0001F600\"\r\n"
        u"\"2024-03-07\",\"tester\",\"5\",\"\",1,\"x\"\r\n";
    WriteFileBytes(DayPath(), Utf16Le(text) + "\x41");
    auto read = Read();
    ASSERT_EQ(read.size(), 2u);
    // The notes come back as UTF-8, with the surrogate pair joined into one four-byte sequence.
    EXPECT_EQ(read[0].notes, "Zo\xC3\xAB \xF0\x9F\x98\x80");
    EXPECT_EQ(read[0].duration, 600);
    EXPECT_EQ(read[1].task, "5");
    EXPECT_EQ(CacheFileCount(), 0u) << "the converted copy is deleted when reading ends";

    // A lone surrogate at the start is replaced by a fixed three-byte sequence instead of failing
    // the read. The date field does not begin with a quote, so it is read unquoted and keeps its
    // quote characters.
    WriteFileBytes(DayPath("2024-03-08"), Utf16Le(u"\xD800\"lone\",x") + "\x41");
    auto lone = Read("2024-03-08");
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].date, "\xEF\xBF\xBD\"lone\"");
}

// An entry starting at 23:30 and lasting two hours stays whole in its start day's file, and
// nothing goes to the next day. Appends fail for an empty date, an empty user, or a user whose
// name is empty once its forbidden characters are removed.
TEST_F(DayFiles, AppendCreatesFoldersAndKeepsTheStartDay) {
    TimeSheetEntry lateNight = Entry("7", "23:30:00", 7200);
    ASSERT_TRUE(AppendEntry(folders, lateNight));
    ASSERT_TRUE(AppendEntry(folders, Entry("8", "", 60, "second")));
    auto read = Read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], lateNight);
    EXPECT_TRUE(Read("2024-03-08").empty());

    EXPECT_FALSE(AppendEntry(folders, {"", "tester", "1", "", 1, ""}));
    EXPECT_FALSE(AppendEntry(folders, {"2024-03-07", "", "1", "", 1, ""}));
    EXPECT_FALSE(AppendEntry(folders, {"2024-03-07", "/:*", "1", "", 1, ""}));
}

// A file whose last line lacks a line end gets one before the new line, so the two stay separate
// entries.
TEST_F(DayFiles, AppendDoesNotJoinALastLineLeftWithoutLineEnd) {
    WriteFileBytes(DayPath(), "\"2024-03-07\",\"tester\",\"1\",\"\",10,\"typed by hand\"");
    ASSERT_TRUE(AppendEntry(folders, Entry("2", "", 20)));
    auto read = Read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].notes, "typed by hand");
    EXPECT_EQ(read[1].task, "2");
}

// Slashes, colons, quotes, *, <, >, ?, backslashes, pipes and bytes below 32 are removed, spaces
// stay, and the name is cut to 259 bytes.
TEST(TimeSheetUser, FolderNameDropsForbiddenCharacters) {
    EXPECT_EQ(TimeSheetUserFolderName("j:smith/x"), "jsmithx");
    EXPECT_EQ(TimeSheetUserFolderName("a\"*<>?\\| b\x01\x1f"), "a b");
    EXPECT_EQ(TimeSheetUserFolderName(std::string(300, 'u')).size(), 259u);
}

// The first and third appends are equal, and deleting removes only the first, leaving 601 and then
// the twin. A delete rewrites the file with LF line ends, while a later append still ends its own
// line with CR LF.
TEST_F(DayFiles, DeleteRemovesOnlyTheFirstEqualLine) {
    TimeSheetEntry twin = Entry("3", "10:00:00", 600, "same");
    ASSERT_TRUE(AppendEntry(folders, twin));
    ASSERT_TRUE(AppendEntry(folders, Entry("3", "10:00:00", 601, "same")));
    ASSERT_TRUE(AppendEntry(folders, twin));
    ASSERT_TRUE(DeleteEntry(folders, twin));
    auto read = Read();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].duration, 601);
    EXPECT_EQ(read[1], twin);
    EXPECT_EQ(ReadFileBytes(DayPath()).find('\r'), std::string::npos) << "a rewritten file has LF line ends";

    ASSERT_TRUE(AppendEntry(folders, Entry("4", "", 1)));
    EXPECT_NE(ReadFileBytes(DayPath()).find("\r\n"), std::string::npos);
}

// Each candidate differs from the stored entry in one value: task, start, duration, the case of
// the notes, or the user. None of them may delete it.
TEST_F(DayFiles, DeleteMatchesAllSixValues) {
    TimeSheetEntry kept = Entry("3", "10:00:00", 600, "n");
    ASSERT_TRUE(AppendEntry(folders, kept));
    for (TimeSheetEntry other :
         {Entry("4", "10:00:00", 600, "n"), Entry("3", "10:00:01", 600, "n"), Entry("3", "10:00:00", 601, "n"),
          Entry("3", "10:00:00", 600, "N"), TimeSheetEntry{"2024-03-07", "other", "3", "10:00:00", 600, "n"}}) {
        EXPECT_FALSE(DeleteEntry(folders, other));
    }
    EXPECT_EQ(Read(), std::vector<TimeSheetEntry>{kept});
    // Notes with a line break are stored with a space; the entry as the caller
    // holds it still finds its line.
    TimeSheetEntry multiLine = Entry("5", "", 5, "two\nlines");
    ASSERT_TRUE(AppendEntry(folders, multiLine));
    EXPECT_TRUE(DeleteEntry(folders, multiLine));
    EXPECT_EQ(Read(), std::vector<TimeSheetEntry>{kept});
}

// A delete copies every other line unchanged, however long or oddly quoted. It drops the UTF-8
// mark and turns each CR or CR LF end into LF. A delete that finds no line leaves the bytes as
// they were and leaves nothing in the cache.
TEST_F(DayFiles, DeleteKeepsOtherLinesByteForByte) {
    std::string longLine = "\"2024-03-07\",\"tester\",\"1\",\"\",5,\"" + std::string(100 * 1024, 'n') + "\"";
    std::string oddLine = "  odd ,\"quoting\"\"here";
    WriteFileBytes(DayPath(),
                   "\xEF\xBB\xBF\"2024-03-07\",\"tester\",\"2\",\"\",7,\"\"\r\n" + longLine + "\r" + oddLine + "\r\n");
    EXPECT_TRUE(DeleteEntry(folders, Entry("2", "", 7)));
    EXPECT_EQ(ReadFileBytes(DayPath()), longLine + "\n" + oddLine + "\n");

    EXPECT_FALSE(DeleteEntry(folders, Entry("9", "", 7)));
    EXPECT_EQ(ReadFileBytes(DayPath()), longLine + "\n" + oddLine + "\n");
    EXPECT_EQ(CacheFileCount(), 0u);
}

// Deleting from a UTF-16 file writes the kept lines back as UTF-8 with LF ends and removes the
// converted copy.
TEST_F(DayFiles, DeleteConvertsAUtf16File) {
    WriteFileBytes(DayPath(), Utf16Le(u"\"2024-03-07\",\"tester\",\"1\",\"\",5,\"caf\u00E9\"\r\n"
                                      u"\"2024-03-07\",\"tester\",\"2\",\"\",6,\"\"\r\n"));
    EXPECT_TRUE(DeleteEntry(folders, Entry("2", "", 6)));
    EXPECT_EQ(ReadFileBytes(DayPath()), "\"2024-03-07\",\"tester\",\"1\",\"\",5,\"caf\xC3\xA9\"\n");
    EXPECT_EQ(CacheFileCount(), 0u);
}

// Removing the only entry keeps a zero-byte file, and the user's folder holds just that file, so
// no temporary file from the rewrite remains.
TEST_F(DayFiles, LastEntryRemovedLeavesAnEmptyFileAndNoLeftovers) {
    TimeSheetEntry only = Entry("1", "", 5);
    ASSERT_TRUE(AppendEntry(folders, only));
    ASSERT_TRUE(DeleteEntry(folders, only));
    EXPECT_TRUE(fs::exists(DayPath()));
    EXPECT_EQ(fs::file_size(DayPath()), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(DayPath()).parent_path()), fs::directory_iterator()), 1);
}

// Of these names only the two dated .csv files come back, one with an upper-case extension, and
// each day is returned without its extension. A user with no folder yields no day at all.
TEST_F(DayFiles, IteratorListsOnlyDayFiles) {
    std::string folder = fs::path(DayPath()).parent_path();
    for (const char* name : {"2024-01-01.csv", "2024-01-02.CSV", "notes.txt", ".hidden.csv", "__MACOSX", "csv"})
        WriteFileBytes(folder + "/" + name, "");
    TimeSheetWalk days(folders, "tester");
    std::set<std::string> found;
    for (std::string day; days.NextDay(day);) found.insert(day);
    EXPECT_EQ(found, (std::set<std::string>{"2024-01-01", "2024-01-02"}));

    TimeSheetWalk nobody(folders, "nobody");
    std::string day;
    EXPECT_FALSE(nobody.NextDay(day));
}

namespace {
// Forks a child that runs the day_file_churn tool with the root, cache, tag and iteration count,
// and returns the child's pid to the parent. If exec fails, the child leaves with _exit(127),
// which skips the exit handlers and stdio buffers copied from the test process.
pid_t StartChurn(const TimeSheetFolders& folders, const std::string& tag, long iterations) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string tool = std::string(SW_TEST_TOOLS_DIR) + "/day_file_churn";
        std::string count = std::to_string(iterations);
        execl(tool.c_str(), tool.c_str(), folders.root.c_str(), folders.cache.c_str(), tag.c_str(), count.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Blocks until that child ends and returns its raw status for WIFEXITED and WEXITSTATUS; the
// status stays 0 if waitpid fails.
int WaitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}
}  // namespace

// Two processes append and delete in the same day file at once. A writer that
// waited for the lock of a file that a rewrite has meanwhile replaced must
// write to the new file, or its line would be lost.
TEST_F(DayFiles, ConcurrentWritersLoseNothing) {
    // Afterwards each tag must have exactly the odd numbers below the count as notes, once each,
    // and no third task may appear; for 60 that is 1, 3, and so on up to 59.
    const long iterations = 60;
    pid_t a = StartChurn(folders, "A", iterations);
    pid_t b = StartChurn(folders, "B", iterations);
    int statusA = WaitFor(a);
    int statusB = WaitFor(b);
    ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
    ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);

    std::map<std::string, std::multiset<std::string>> notesByTag;
    // Entries are grouped by task, which holds the churn tag.
    for (const TimeSheetEntry& entry : Read()) notesByTag[entry.task].insert(entry.notes);
    std::multiset<std::string> odd;
    for (long i = 1; i < iterations; i += 2) odd.insert(std::to_string(i));
    EXPECT_EQ(notesByTag["A"], odd);
    EXPECT_EQ(notesByTag["B"], odd);
    EXPECT_EQ(notesByTag.size(), 2u);
}

// Writers killed with SIGKILL at random moments never cost an entry saved
// before they started, and never leave a half-written file.
TEST_F(DayFiles, KilledWritersLeaveEveryFileWhole) {
    // Ten entries saved before any churn starts must each be read exactly once after every round.
    std::vector<TimeSheetEntry> saved;
    for (int i = 0; i < 10; ++i) {
        saved.push_back(Entry("saved", "08:00:00", i, "saved " + std::to_string(i)));
        ASSERT_TRUE(AppendEntry(folders, saved.back()));
    }
    std::mt19937 random(42);
    for (int round = 0; round < 8; ++round) {
        pid_t a = StartChurn(folders, "A", 0);
        pid_t b = StartChurn(folders, "B", 0);
        // Kills come 50 to 250 ms after start and up to 20 ms apart. The fixed seed makes a
        // failing round repeat.
        usleep(50'000 + random() % 200'000);
        kill(a, SIGKILL);
        usleep(random() % 20'000);
        kill(b, SIGKILL);
        WaitFor(a);
        WaitFor(b);

        std::multiset<std::string> savedNotes;
        for (const TimeSheetEntry& entry : Read()) {
            EXPECT_EQ(entry.date, "2024-03-07");
            EXPECT_EQ(entry.user, "tester");
            // Any other entry must be a whole churn line: tag A or B, start 09:00:00, 60 seconds
            // and notes of digits only. A torn write fails one of these checks.
            EXPECT_EQ(entry.start, entry.task == "saved" ? "08:00:00" : "09:00:00");
            if (entry.task == "saved") {
                savedNotes.insert(entry.notes);
            } else {
                EXPECT_TRUE(entry.task == "A" || entry.task == "B") << entry.task;
                EXPECT_EQ(entry.duration, 60);
                EXPECT_EQ(entry.notes.find_first_not_of("0123456789"), std::string::npos) << entry.notes;
            }
        }
        EXPECT_EQ(savedNotes.size(), saved.size()) << "round " << round;
        for (const TimeSheetEntry& entry : saved) EXPECT_EQ(savedNotes.count(entry.notes), 1u);
    }
}

// Appending to a UTF-16 file first rewrites it as 8-bit text with LF ends, then appends the new
// line with CR LF, and removes the converted copy.
TEST_F(DayFiles, AppendToAUtf16FileTurnsItIntoTheOwnFormFirst) {
    WriteFileBytes(DayPath(), Utf16Le(u"\"2024-03-07\",\"tester\",\"1\",\"\",5,\"caf\u00E9\"\r\n"
                                      u"\"2024-03-07\",\"tester\",\"2\",\"\",6,\"\"\r\n"));
    ASSERT_TRUE(AppendEntry(folders, Entry("3", "09:00:00", 7, "new")));
    EXPECT_EQ(ReadFileBytes(DayPath()),
              "\"2024-03-07\",\"tester\",\"1\",\"\",5,\"caf\xC3\xA9\"\n"
              "\"2024-03-07\",\"tester\",\"2\",\"\",6,\"\"\n"
              "\"2024-03-07\",\"tester\",\"3\",\"09:00:00\",7,\"new\"\r\n");
    EXPECT_EQ(Read(), (std::vector<TimeSheetEntry>{Entry("1", "", 5, "caf\xC3\xA9"), Entry("2", "", 6),
                                                   Entry("3", "09:00:00", 7, "new")}));
    EXPECT_EQ(CacheFileCount(), 0u);
}

// Lines another program left that begin with the bytes of a byte-order mark
// stay 8-bit text when a rewrite makes them the first line.
TEST_F(DayFiles, RewriteNeverMakesAFileReadAsUtf16) {
    // After the first line is deleted, the rewritten file begins with an empty line, so the line
    // starting with mark bytes is no longer at the file start. It then reads as 8-bit text, and
    // its date field keeps those bytes.
    for (const std::string mark : {"\xFF\xFE", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(mark.size());
        const std::string odd = mark + "x\",\"tester\",\"2\",\"\",6,\"\"";
        WriteFileBytes(DayPath(), "\"2024-03-07\",\"tester\",\"1\",\"\",5,\"\"\r\n" + odd + "\r\n");
        ASSERT_TRUE(DeleteEntry(folders, Entry("1", "", 5)));
        EXPECT_EQ(ReadFileBytes(DayPath()), "\n" + odd + "\n");
        const std::vector<TimeSheetEntry> entries = Read();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].date, mark + "x\"");
        EXPECT_EQ(entries[0].duration, 6);
    }
}

namespace {
// Like StartChurn, but runs hand_entry with the root, the cache and any further arguments. execv
// needs writable char pointers, so each argument's data() is passed while the vector lives on in
// the child.
pid_t StartHandEntry(const TimeSheetFolders& folders, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {std::string(SW_TEST_TOOLS_DIR) + "/hand_entry", folders.root, folders.cache});
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}
}  // namespace

// An edit that moves an entry to another day, killed at any moment, leaves
// the entry in exactly one of the two day files once the next start has
// finished the move.
TEST_F(DayFiles, KilledMovesLeaveExactlyOneCopy) {
    // In each round a move is killed 20 to 120 ms after it starts. FinishInterruptedMoves must
    // then leave the one entry in exactly one of the two days, and no .entry-move- file may remain
    // at the end.
    ASSERT_TRUE(AppendEntry(folders, Entry("1", "09:00:00", 60, "M")));
    std::mt19937 random(7);
    for (int round = 0; round < 16; ++round) {
        pid_t mover = StartHandEntry(folders, {"move"});
        usleep(20'000 + random() % 80'000);
        kill(mover, SIGKILL);
        WaitFor(mover);
        FinishInterruptedMoves(folders, "tester");
        const std::vector<TimeSheetEntry> day7 = Read("2024-03-07"), day8 = Read("2024-03-08");
        EXPECT_EQ(day7.size() + day8.size(), 1u) << "round " << round;
    }
    for (const auto& file : fs::directory_iterator(fs::path(DayPath()).parent_path()))
        EXPECT_FALSE(file.path().filename().string().starts_with(".entry-move-")) << file.path() << " is left over";
}

// Two processes add overlapping periods at the same moment, on one day or on
// two days across midnight: the checks and the write happen under the locks of
// the day files, so one of them is refused.
TEST_F(DayFiles, SimultaneousEntriesForOnePeriodCannotBothPass) {
    // Builds a date in 2024; for example (2, 9) gives 2024-02-09. Months here stay below 10, so a
    // single leading zero is enough.
    auto date = [](int month, int day) {
        return "2024-0" + std::to_string(month) + (day < 10 ? "-0" : "-") + std::to_string(day);
    };
    for (int round = 1; round <= 10; ++round) {
        struct Add {
            std::string date, start, end;
        };
        // One pair overlaps on a single day; the other crosses midnight, 23:00 to 01:00 on day
        // 2n-1 against 00:15 to 00:45 on day 2n. Each round uses new dates, so rounds never see
        // each other's entries.
        const std::pair<Add, Add> races[] = {
            {{date(1, round), "09:00", "10:00"}, {date(1, round), "09:30", "10:30"}},
            {{date(2, 2 * round - 1), "23:00", "01:00"}, {date(2, 2 * round), "00:15", "00:45"}},
        };
        for (const auto& [first, second] : races) {
            SCOPED_TRACE(first.date + " " + first.start);
            pid_t a = StartHandEntry(folders, {"add", first.date, first.start, first.end});
            pid_t b = StartHandEntry(folders, {"add", second.date, second.start, second.end});
            const int statusA = WaitFor(a), statusB = WaitFor(b);
            ASSERT_TRUE(WIFEXITED(statusA) && WIFEXITED(statusB));
            // The exit codes must add up to 3, the sum of hand_entry's code for a stored entry and
            // its code for a refused one, so exactly one add passes.
            EXPECT_EQ(WEXITSTATUS(statusA) + WEXITSTATUS(statusB), 3);
            // When both adds share a date, the file is read only once.
            const std::size_t stored =
                Read(first.date).size() + (second.date == first.date ? 0 : Read(second.date).size());
            EXPECT_EQ(stored, 1u);
        }
    }
}
