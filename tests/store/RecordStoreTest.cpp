/*
 * Tests the record store, where each record is a file in a list's folder named after the
 * percent-encoded record name plus ".dat", holding percent-encoded name=value pairs joined by '&'.
 * A Record is opened, or created by name or by number, changed through setters that mark it dirty
 * only on a real change, and committed. A commit takes a file lock and merges with whatever
 * another process wrote since the load; destruction and Reset also save pending changes.
 * RecordWalk visits each record file and saves the current record before moving on, while
 * ReadEveryRecord reads records without binding them. Other tests cover lenient decoding, size and
 * path limits, reported failure causes, removal of abandoned temporary files, and record numbering
 * across several processes.
 */
#include "store/RecordStore.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "store/PercentEncoding.h"
#include "support/ChildProcesses.h"
#include "support/TempHome.h"
#include "support/TmpfsMount.h"

namespace {
class RecordStoreTest : public ::testing::Test {
protected:
    TempHome home;
    // Each test gets a fresh home, with a "Tasks" list inside it.
    RecordList list{home.Path(), "Tasks"};

    // Raw bytes, so expectations see the exact encoding and field order on disk.
    std::string FileOf(const std::string& name) { return ReadFileBytes(list.RecordPath(name)); }
    // Writes straight into the folder, bypassing Record, to plant files the way other programs or
    // damage would.
    void WriteRecordFile(const std::string& fileName, const std::string& content) {
        ASSERT_TRUE(WriteFileBytes(list.Folder() + "/" + fileName, content));
    }
    // A second process locks the record's file and, a moment after this one
    // knows it holds the lock, replaces the file with `content` and lets go.
    // Returns that process (-1 when it could not be started).
    pid_t ReplaceWhileHoldingTheLock(const std::string& name, const std::string& content) {
        // The child writes one byte only once it holds the exclusive lock; the parent's blocking
        // read makes sure its later open or save has to wait on that lock.
        int ready[2];
        if (pipe(ready) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string path = list.RecordPath(name);
            int fd = OpenAndLockCurrent(path, O_RDWR, 0, LockKind::Exclusive, kRecordLockBudgetMs);
            char c = 1;
            (void)!write(ready[1], &c, 1);
            // The pause gives the parent time to start waiting on the lock before the file is
            // replaced under it.
            usleep(300 * 1000);
            ReplaceFileAtomically(path, content, 0666);
            close(fd);
            // _exit skips atexit handlers and static destructors, so the forked copy of the test
            // runner does not tear down state it shares with the parent.
            _exit(0);
        }
        // With the parent's own write end closed, a child that dies before writing gives
        // end-of-file, so the read returns 0 instead of blocking forever; a failed fork ends the
        // same way.
        close(ready[1]);
        char c;
        const bool held = pid > 0 && read(ready[0], &c, 1) == 1;
        close(ready[0]);
        return held ? pid : -1;
    }
    std::vector<std::string> WalkNames() {
        std::vector<std::string> names;
        Record record;
        // A single Record is reused for the whole walk, which loads each record into it in turn.
        for (RecordWalk walk(list, record); !walk.AtEnd(); walk.Next()) names.push_back(record.Name());
        return names;
    }
};

}  // namespace

TEST(PercentEncoding, EncodesAndDecodesLeniently) {
    // "-_.!~" pass unchanged, while '&', '=', space, '%', '/', '>' and every byte of a multibyte
    // character become uppercase escapes.
    EXPECT_EQ(PercentEncode("A&B=C"), "A%26B%3DC");
    EXPECT_EQ(PercentEncode("a-_.!~ %/>\xc3\xa9"), "a-_.!~%20%25%2F%3E%C3%A9");
    const std::pair<std::string, std::string> decoded[] = {
        {"a+b", "a b"},  {"%4a%4A", "JJ"},       {"x%4", "x"},
        {"x%", "x"},     {"%zz%41", "A"},        {"%g1", "\x01"},
        {"x%00y", "xy"}, {"%C3%A9", "\xc3\xa9"}, {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // Decoding never fails: '+' reads as a space, lowercase hex is accepted, a cut-off escape at
    // the end is dropped, and a raw NUL byte is kept while an encoded "%00" is dropped.
    for (const auto& [text, expected] : decoded) EXPECT_EQ(PercentDecode(text), expected) << text;
    // Cutting encoded text never splits an escape.
    EXPECT_EQ(CutEncoded("ab%26cd", 3), "ab");
    EXPECT_EQ(CutEncoded("ab%26cd", 4), "ab");
    EXPECT_EQ(CutEncoded("ab%26cd", 5), "ab%26");
}

TEST(RecordContent, LenientReading) {
    // Pairs are split on '&' and then on the first '=': fields with an empty name are dropped, a
    // missing '=' gives an empty value, escapes are decoded only after splitting so "%3D" stays
    // inside the name, and names are cut to 63 bytes (70 L's give 63).
    const std::pair<std::string, std::vector<std::pair<std::string, std::string>>> cases[] = {
        {"x=1&&=2&y", {{"x", "1"}, {"y", ""}}},
        {"a=1=2&b", {{"a", "1=2"}, {"b", ""}}},
        {"n%3D=v%26&m=%3", {{"n=", "v&"}, {"m", ""}}},
        {std::string("k=a\0b&z=%00", 11), {{"k", std::string("a\0b", 3)}, {"z", ""}}},
        {std::string(70, 'L') + "=long", {{std::string(63, 'L'), "long"}}},
        {"", {}},
        {"&&&=", {}},
    };
    for (const auto& [content, expected] : cases) {
        std::vector<StoredField> fields = ParseRecordContent(content);
        ASSERT_EQ(fields.size(), expected.size()) << content;
        for (size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(fields[i].name, expected[i].first);
            EXPECT_EQ(fields[i].value, expected[i].second);
        }
    }
}

TEST_F(RecordStoreTest, NameAndValuesSurviveEncoding) {
    // CR, LF, '%' and '+' are all escaped on write; '+' has to become %2B because decoding reads a
    // bare '+' as a space.
    std::string awkward = "a&b=c%d\r\nnext line +plus";
    {
        Record record;
        record.CreateNamed(list, "A&B=C");
        record.SetText("Notes", awkward);
        record.SetText("Name", "Design review");
        EXPECT_TRUE(record.Commit());
    }
    EXPECT_EQ(access((list.Folder() + "/A%26B%3DC.dat").c_str(), F_OK), 0);
    EXPECT_EQ(FileOf("A&B=C"), "Notes=a%26b%3Dc%25d%0D%0Anext%20line%20%2Bplus&Name=Design%20review");
    EXPECT_EQ(WalkNames(), std::vector<std::string>{"A&B=C"});

    Record record;
    ASSERT_TRUE(record.Open(list, "A&B=C"));
    EXPECT_EQ(record.GetTextAll("Notes", ""), awkward);
    // The name is also recovered from the encoded file name "A%26B%3DC.dat".
    EXPECT_EQ(record.StoredName(), "A&B=C");
}

TEST_F(RecordStoreTest, ReadersOfTypedFields) {
    // Raw file text, so the values below reach the readers exactly as written, escapes included.
    WriteRecordFile("1.dat",
                    "i=%20-12abc&big=99999999999&neg=-99999999999&empty=&b0=0&b2=2&"
                    "m=%09%20-42x&mbig=99999999999999999999&mwrap=20000000000000000000&mneg=-99999999999999999999&"
                    "nodigit=abc&long=" +
                        std::string(300, 'x'));
    Record record;
    ASSERT_TRUE(record.Open(list, "1"));
    // GetInt skips leading spaces, reads a sign and digits, ignores trailing text and clamps to
    // INT_MAX or INT_MIN; an empty value gives 0, while only an absent field gives the default.
    EXPECT_EQ(record.GetInt("i", 5), -12);
    EXPECT_EQ(record.GetInt("big", 5), INT_MAX);
    EXPECT_EQ(record.GetInt("neg", 5), INT_MIN);
    EXPECT_EQ(record.GetInt("empty", 5), 0);
    EXPECT_EQ(record.GetInt("absent", 5), 5);
    // Any nonzero number reads as true, so "2" counts as true.
    EXPECT_FALSE(record.GetBool("b0", true));
    EXPECT_TRUE(record.GetBool("b2", false));
    EXPECT_TRUE(record.GetBool("absent", true));
    // GetInt64 skips tabs and spaces too, but clamps a too-negative value to -INT64_MAX rather
    // than INT64_MIN, and unlike GetInt it returns the default for an empty value.
    EXPECT_EQ(record.GetInt64("m", 7), -42);
    EXPECT_EQ(record.GetInt64("mbig", 7), INT64_MAX);
    EXPECT_EQ(record.GetInt64("mwrap", 7), INT64_MAX) << "the last step's product passes 2^64";
    EXPECT_EQ(record.GetInt64("mneg", 7), -INT64_MAX);
    EXPECT_EQ(record.GetInt64("empty", 7), 7);
    EXPECT_EQ(record.GetInt64("nodigit", 7), 0);
    // GetText caps a value at 259 bytes, while GetTextAll returns it whole.
    EXPECT_EQ(record.GetText("long", "").size(), 259u);
    EXPECT_EQ(record.GetTextAll("long", "").size(), 300u);
}

TEST_F(RecordStoreTest, SettersMarkOnlyRealChanges) {
    Record record;
    record.CreateNamed(list, "Acme");
    record.SetInt64("HourlyRate", 5000000000LL);
    EXPECT_TRUE(record.IsDirty());
    EXPECT_TRUE(record.Commit());
    EXPECT_FALSE(record.IsDirty());
    // The comparison is on the stored text, so writing the same digits as text is no change and
    // leaves the record clean.
    record.SetText("HourlyRate", "5000000000");
    EXPECT_FALSE(record.IsDirty());
    record.SetInt("Count", -3);
    record.SetText(std::string(80, 'F'), "cut");
    EXPECT_TRUE(record.Commit());
    // New fields are appended in the order they were set, and field names are cut to 63 bytes on
    // write just as on read.
    EXPECT_EQ(FileOf("Acme"), "HourlyRate=5000000000&Count=-3&" + std::string(63, 'F') + "=cut");
}

TEST_F(RecordStoreTest, OpeningVariants) {
    Record record;
    // A failed Open leaves the record unbound, and committing an unbound record reports success
    // without writing anything.
    EXPECT_FALSE(record.Open(list, "missing"));
    EXPECT_FALSE(record.IsBound());
    record.SetText("x", "1");  // unbound: never written
    EXPECT_TRUE(record.Commit());
    EXPECT_FALSE(list.Exists("missing"));

    record.OpenOrCreate(list, "Options");
    EXPECT_TRUE(record.IsBound());
    // OpenOrCreate binds even when no file exists; StoredName stays empty until the record is on
    // disk.
    EXPECT_EQ(record.StoredName(), "");
    record.SetText("Init", "1");
    record.Reset();  // saves
    EXPECT_EQ(FileOf("Options"), "Init=1");

    record.OpenOrCreate(list, "Options");
    EXPECT_EQ(record.StoredName(), "Options");
    EXPECT_EQ(record.GetText("Init", ""), "1");

    record.CreateNamed(list, "");
    EXPECT_FALSE(record.IsBound());

    list.Delete("Options");
    list.Delete("Options");  // already gone: no error
    EXPECT_FALSE(list.Exists("Options"));
}

// Numbers come from a ".last-number" mark in the folder, so deleting the highest records does not
// hand their numbers out again.
TEST_F(RecordStoreTest, NewRecordNumbersAreNeverGivenTwice) {
    auto saveNew = [&] {
        Record record;
        record.CreateNew(list);
        record.SetText("Name", "t");
        EXPECT_TRUE(record.Commit());
        return record.Name();
    };
    EXPECT_EQ(saveNew(), "1");
    EXPECT_EQ(saveNew(), "2");
    EXPECT_EQ(saveNew(), "3");
    list.Delete("2");
    list.Delete("3");
    EXPECT_EQ(saveNew(), "4") << "a deleted record's number stays taken";
    // A folder from before the mark (or one copied without it) starts above
    // its highest numbered record; a file planted on the next number is skipped.
    ASSERT_EQ(unlink((list.Folder() + "/.last-number").c_str()), 0);
    WriteRecordFile("9.dat", "Name=nine");
    WriteRecordFile("10.dat", "");
    list.Delete("9");
    // Without the mark, numbering starts above the highest numbered file present: 9 is deleted but
    // 10.dat remains, so the next number is 11. The four records left are 1, 4, 10 and 11.
    EXPECT_EQ(saveNew(), "11");
    EXPECT_EQ(WalkNames().size(), 4u) << "the mark is not a record";
}

TEST_F(RecordStoreTest, NewRecordsAppearOnlyWhole) {
    // Named or numbered, a new record's file is put in place with its content:
    // no moment exists where it is there but empty.
    Record named;
    named.CreateNamed(list, "Acme");
    named.SetText("HourlyRate", "5");
    ASSERT_TRUE(named.Commit());
    EXPECT_EQ(FileOf("Acme"), "HourlyRate=5");
    // A file made by another process meanwhile is merged, not replaced.
    Record late;
    late.CreateNamed(list, "Acme");
    late.SetText("Notes", "x");
    ASSERT_TRUE(late.Commit());
    // Opening by name over a file that already exists merges on commit: the record's own fields
    // come first, followed by the disk fields it lacks.
    EXPECT_EQ(FileOf("Acme"), "Notes=x&HourlyRate=5");
    // No ".tmp-" file is left behind by these saves.
    for (const auto& entry : std::filesystem::directory_iterator(list.Folder()))
        EXPECT_NE(entry.path().filename().string().rfind(".tmp-", 0), 0u) << entry.path();
}

TEST_F(RecordStoreTest, NamesWithALeadingDotAreStoredVisibly) {
    // A leading dot is written as %2E, so no record file is hidden and "." or ".." never clash
    // with the folder's own entries.
    for (const std::string name : {".NET rewrite", ".hidden", ".", ".."}) {
        Record record;
        record.CreateNamed(list, name);
        record.SetText("HourlyRate", "1");
        ASSERT_TRUE(record.Commit()) << name;
        EXPECT_EQ(list.RecordFileName(name)[0], '%') << name;
        EXPECT_TRUE(list.Exists(name)) << name;
    }
    EXPECT_EQ(list.RecordFileName(".NET rewrite"), "%2ENET%20rewrite.dat");
    EXPECT_EQ(list.RecordFileName("a.b"), "a.b.dat") << "names without a leading dot keep their files";
    std::vector<std::string> names = WalkNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", ".NET rewrite", ".hidden"}));

    // Renamed to a dotted name, the record stays listed.
    Record record;
    ASSERT_TRUE(record.Open(list, ".hidden"));
    record.SetName(".renamed");
    ASSERT_TRUE(record.Commit());
    EXPECT_TRUE(list.Exists(".renamed"));
    EXPECT_EQ(WalkNames().size(), 4u);
}

TEST_F(RecordStoreTest, SavesReportFailureWithItsCause) {
    // Two faults on a 64k tmpfs: a read-only remount and a full disk. Without permission to mount,
    // the test skips.
    for (const bool full : {false, true}) {
        TempHome faultyHome;
        RecordList faulty(faultyHome.Path(), "Tasks");
        TmpfsMount mount(faulty.Folder(), "64k");
        if (!mount.Mounted()) GTEST_SKIP() << mount.Problem();
        Record existing;
        existing.CreateNamed(faulty, "Acme");
        existing.SetText("HourlyRate", "1");
        ASSERT_TRUE(existing.Commit());
        if (full)
            WriteFileBytes(faulty.Folder() + "/fill", std::string(64 * 1024, 'x'));  // as much as fits
        else
            ASSERT_TRUE(mount.MakeReadOnly());
        Record numbered, named;
        numbered.CreateNew(faulty);
        numbered.SetText("Name", "t");
        named.CreateNamed(faulty, "New");
        named.SetText("HourlyRate", "2");
        existing.SetText("HourlyRate", "3");
        // A numbered, a named new, and an existing record each fail to commit; SaveFailureCause
        // turns the saved error into text.
        for (Record* record : {&numbered, &named, &existing}) {
            EXPECT_FALSE(record->Commit());
            EXPECT_EQ(SaveFailureCause(record->SaveError()),
                      full ? "no space is left on the disk" : "the folder is not writable");
            EXPECT_TRUE(record->IsDirty()) << "a failed save keeps the change for the next try";
        }
        // The old file is untouched, and neither new record nor a numbered file appears.
        EXPECT_EQ(ReadFileBytes(faulty.RecordPath("Acme")), "HourlyRate=1");
        EXPECT_FALSE(faulty.Exists("New"));
        EXPECT_FALSE(faulty.Exists("1"));
        for (Record* record : {&numbered, &named, &existing}) record->Reset();  // before the unmount
    }
}

TEST_F(RecordStoreTest, DestructionSavesChangedRecords) {
    {
        Record record;
        record.CreateNew(list);
        record.SetText("Name", "kept");
    }
    EXPECT_EQ(FileOf("1"), "Name=kept");
}

TEST_F(RecordStoreTest, RenameMovesTheFileUnlessTheNewNameIsTaken) {
    Record other;
    other.CreateNamed(list, "Taken");
    other.SetText("HourlyRate", "1");
    other.Commit();

    Record record;
    record.CreateNamed(list, "Acme");
    record.SetText("HourlyRate", "100");
    record.Commit();
    record.SetName("ACME");
    EXPECT_TRUE(record.Commit());
    EXPECT_FALSE(list.Exists("Acme"));
    EXPECT_EQ(FileOf("ACME"), "HourlyRate=100");
    EXPECT_EQ(record.StoredName(), "ACME");

    // Renaming onto a name that is taken still lets Commit succeed, but only the field change is
    // saved: the file stays under ACME and StoredName does not move.
    record.SetName("Taken");
    record.SetText("HourlyRate", "200");
    EXPECT_TRUE(record.Commit());
    EXPECT_EQ(FileOf("ACME"), "HourlyRate=200");
    EXPECT_EQ(FileOf("Taken"), "HourlyRate=1");
    EXPECT_EQ(record.StoredName(), "ACME");
}

TEST_F(RecordStoreTest, WalkVisitsOnlyRecordFilesAndSavesChangesOnMovingOn) {
    WriteRecordFile("1.dat", "Name=one");
    WriteRecordFile("2.dat", "Name=two");
    WriteRecordFile("notes.txt", "x=1");
    WriteRecordFile(".hidden.dat", "x=1");
    // Only files ending in ".dat", exactly that case, whose names do not start with a dot are
    // records; other files and folders are skipped.
    WriteRecordFile("3.DAT", "x=1");  // found by the pattern, but has no file under ".dat": skipped
    ASSERT_EQ(mkdir((list.Folder() + "/__MACOSX").c_str(), 0777), 0);
    ASSERT_EQ(mkdir((list.Folder() + "/folder.dat").c_str(), 0777), 0);  // cannot be read: skipped

    std::vector<std::string> names = WalkNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(names.size(), 2u);

    {
        Record record;
        for (RecordWalk walk(list, record); !walk.AtEnd(); walk.Next())
            record.SetText("Seen", record.GetText("Name", "") + "!");
    }
    EXPECT_EQ(FileOf("1"), "Name=one&Seen=one!");
    EXPECT_EQ(FileOf("2"), "Name=two&Seen=two!");
    // Saving replaces files during the walk; still each record exactly once.
    EXPECT_EQ(WalkNames().size(), 2u);
}

// Readers that only look (reports, lists) read every record without a walk;
// they must see exactly the records and fields a walk sees.
TEST_F(RecordStoreTest, ReadingEveryRecordSeesWhatAWalkSees) {
    WriteRecordFile("1.dat", "Name=one&Rate=5");
    WriteRecordFile("2.dat", "");
    // The file name decodes to "a b", which encodes back to "a%20b.dat"; since no file exists
    // under that spelling, the record is not found.
    WriteRecordFile("a+b.dat", "Name=spaced");         // another spelling of "a%20b.dat": not found
    WriteRecordFile("x%3Ey.dat", "Name=x%3Ey&N=%41");  // "x>y"
    WriteRecordFile("notes.txt", "x=1");
    WriteRecordFile(".tmp-123456", "x=1");
    ASSERT_EQ(mkdir((list.Folder() + "/folder.dat").c_str(), 0777), 0);

    auto describe = [](const Record& record) {
        std::string text = record.Name() + ":";
        for (const StoredField& field : record.Fields()) text += field.name + "=" + field.value + ";";
        return text;
    };
    std::set<std::string> walked, read;
    {
        Record record;
        for (RecordWalk walk(list, record); !walk.AtEnd(); walk.Next()) walked.insert(describe(record));
    }
    ReadEveryRecord(list, [&](const Record& record) {
        // ReadEveryRecord passes records unbound, so nothing they do can be saved, and the set
        // comparison shows it finds the same records with the same decoded fields as a walk.
        EXPECT_FALSE(record.IsBound());
        read.insert(describe(record));
    });
    EXPECT_EQ(read, walked);
    EXPECT_EQ(read, (std::set<std::string>{"1:Name=one;Rate=5;", "2:", "x>y:Name=x>y;N=A;"}));
}

TEST(ReadAllOfSize, ReadsTheWholeFileWhateverSizeItIsTold) {
    TempHome home;
    const std::string path = home.Path() + "/file";
    std::string content(100000, 'x');
    content[99999] = 'y';
    ASSERT_TRUE(WriteFileBytes(path, content));
    // The given size is only a hint: the whole file is read until its end, whether the hint is 0,
    // exact or too large.
    for (uint64_t told : {uint64_t{0}, uint64_t{10}, uint64_t{65536}, uint64_t{99999}, uint64_t{100000},
                          uint64_t{100001}, uint64_t{500000}}) {
        int fd = open(path.c_str(), O_RDONLY);
        std::string read;
        EXPECT_TRUE(ReadAllOfSize(fd, told, read, 1 << 20)) << told;
        EXPECT_EQ(read, content) << told;
        close(fd);
    }
    // The limit holds whatever the size given.
    int fd = open(path.c_str(), O_RDONLY);
    std::string read;
    // Both calls fail because the file is larger than the 50000-byte limit, whatever size is
    // given.
    EXPECT_FALSE(ReadAllOfSize(fd, 10, read, 50000));
    EXPECT_FALSE(ReadAllOfSize(fd, 100000, read, 50000));
    close(fd);
}

// Saves killed mid-write leave ".tmp-XXXXXX" files; only those, and only once
// old enough that no running save can own them, are removed.
TEST(AbandonedTemporaryFiles, OnlyOldTemporaryFilesAreRemoved) {
    TempHome home;
    const std::string root = home.Path() + "/data";
    // A file is removed only if it is a regular file named ".tmp-" plus exactly six letters or
    // digits ("short" has five, "toolong1" eight) and is at least the given age old.
    const struct {
        std::string path;
        bool old;
        bool removed;
    } files[] = {
        {"/.tmp-a1B2c3", true, true},
        {"/Tasks/.tmp-Zz9yY8", true, true},
        {"/TimeSheets/ann/.tmp-000000", true, true},
        {"/Tasks/.tmp-young1", false, false},
        {"/Tasks/.tmp-short", true, false},
        {"/Tasks/.tmp-toolong1", true, false},
        {"/Tasks/1.dat", true, false},
        {"/Tasks/tmp-abcdef", true, false},
    };
    // A fixed clock makes the ages exact: files 3600 seconds old are removed and those 3599
    // seconds old stay.
    Clock::SetForTesting(2'000'000'000);
    for (const auto& file : files) {
        ASSERT_TRUE(WriteFileBytes(root + file.path, "x")) << file.path;
        const timespec when{Clock::Now() - (file.old ? 3600 : 3599), 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, (root + file.path).c_str(), times, 0), 0);
    }
    // A folder or a symlink with a matching name is left alone.
    ASSERT_EQ(mkdir((root + "/.tmp-folder").c_str(), 0777), 0);  // a folder of that name is not a save's
    ASSERT_EQ(symlink((root + "/Tasks/1.dat").c_str(), (root + "/.tmp-linked").c_str()), 0);

    // The search covers subfolders; the return value counts only removed files, and a missing root
    // gives 0.
    EXPECT_EQ(RemoveAbandonedTemporaryFiles(root, 3600), 3);
    Clock::UseSystemClock();
    for (const auto& file : files) EXPECT_EQ(access((root + file.path).c_str(), F_OK) != 0, file.removed) << file.path;
    struct stat info;
    EXPECT_EQ(stat((root + "/.tmp-folder").c_str(), &info), 0);
    EXPECT_EQ(lstat((root + "/.tmp-linked").c_str(), &info), 0);
    EXPECT_EQ(RemoveAbandonedTemporaryFiles(home.Path() + "/missing", 0), 0);
}

TEST_F(RecordStoreTest, LongNamesStayWithinPathLimitsAndAreFoundAgain) {
    std::string name(300, 'n');
    std::string wide;
    // Each é is two bytes, and each byte encodes as three characters.
    for (int i = 0; i < 100; ++i) wide += "\xc3\xa9";  // 200 bytes, 600 encoded
    for (const std::string& recordName : {name, wide}) {
        Record record;
        record.CreateNamed(list, recordName);
        record.SetText("v", "1");
        ASSERT_TRUE(record.Commit()) << recordName.size();
        std::string path = list.RecordPath(recordName);
        // However long the name, the path is cut to 259 bytes and keeps its ".dat" ending, yet
        // Open with the full name still finds the file.
        EXPECT_LE(path.size(), 259u);
        EXPECT_EQ(path.substr(path.size() - 4), ".dat");
        Record again;
        EXPECT_TRUE(again.Open(list, recordName));
        EXPECT_EQ(again.GetText("v", ""), "1");
    }
    // The walk finds both (under their cut names) and can load them.
    EXPECT_EQ(WalkNames().size(), 2u);
}

TEST_F(RecordStoreTest, DamagedAndUnreadableFilesNeverCrashAndAreNotOverwritten) {
    WriteRecordFile("1.dat", std::string("a=%4\0\0&\0=x&b=%", 15));
    Record record;
    ASSERT_TRUE(record.Open(list, "1"));
    EXPECT_EQ(record.GetText("a", "d"), std::string("@\0", 2));  // "%4" takes the NUL as its second digit
    EXPECT_EQ(record.GetText("b", "d"), "");

    // A sparse 100 MB file is more than a record may hold: not loaded, and a
    // save does not replace it with the in-memory fields alone.
    ASSERT_EQ(truncate(list.RecordPath("1").c_str(), 100 << 20), 0);
    EXPECT_FALSE(record.Open(list, "1"));
    record.OpenOrCreate(list, "1");
    record.SetText("c", "1");
    // Opening by name without loading the file must not let a commit overwrite the oversized file
    // with the new field alone, so the commit fails and the size stays as it was.
    EXPECT_FALSE(record.Commit());
    record.Reset();
    struct stat info;
    ASSERT_EQ(stat(list.RecordPath("1").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 100 << 20);

    // A list whose folder is a plain file: nothing opens or saves, no crash.
    // (Tests run as root, so permission bits cannot make a folder unreadable.)
    ASSERT_TRUE(WriteFileBytes(home.Path() + "/NotAFolder", "x"));
    RecordList broken(home.Path(), "NotAFolder");
    // When the list's folder is a plain file, every kind of open, create and commit fails and the
    // walk starts at its end.
    EXPECT_FALSE(record.Open(broken, "x"));
    record.CreateNew(broken);
    record.SetText("x", "1");
    EXPECT_FALSE(record.Commit());
    record.CreateNamed(broken, "named");
    record.SetText("x", "1");
    EXPECT_FALSE(record.Commit());
    record.Reset();
    Record walked;
    RecordWalk walk(broken, walked);
    EXPECT_TRUE(walk.AtEnd());
}

// Another process writes field B after this one loaded the record; saving
// field A keeps both.
TEST_F(RecordStoreTest, SaveMergesChangesOfAnotherProcess) {
    WriteRecordFile("7.dat", "A=old&B=old&C=keep");
    Record record;
    ASSERT_TRUE(record.Open(list, "7"));
    record.SetText("A", "mine");

    // The child loads, changes and commits the record between this process's load and its commit.
    ASSERT_TRUE(RunInChildProcesses(1, [&](int) {
        Record theirs;
        theirs.Open(list, "7");
        theirs.SetText("B", "theirs");
        theirs.SetText("D", "added");
        return theirs.Commit() ? 0 : 1;
    }));

    EXPECT_TRUE(record.Commit());
    // This record's change wins for A, while the other process's B and added D are kept; the new
    // field D goes at the end.
    EXPECT_EQ(FileOf("7"), "A=mine&B=theirs&C=keep&D=added");
    // The commit also brings the fields written by others into memory.
    EXPECT_EQ(record.GetText("B", ""), "theirs");
}

// A second process holds the record's lock, then replaces the file and lets
// go. The waiting saver must notice that it locked a file that was renamed
// away, lock the new one and merge its content.
TEST_F(RecordStoreTest, WaitingSaverFollowsAFileReplacedWhileItWaited) {
    WriteRecordFile("5.dat", "A=0&B=0");
    const pid_t pid = ReplaceWhileHoldingTheLock("5", "A=0&B=theirs");
    ASSERT_GT(pid, 0);

    Record record;
    // Creating by name over an existing file makes this save wait on the child's lock and then
    // merge with the file that replaced the locked one.
    record.CreateNamed(list, "5");
    record.SetText("A", "mine");
    EXPECT_TRUE(record.Commit());
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(FileOf("5"), "A=mine&B=theirs");
}

// A reader waiting for the lock of a record that another process replaces
// reads the new file, not the one renamed away.
TEST_F(RecordStoreTest, WaitingReaderReadsTheFileThatReplacedTheOneItWaitedFor) {
    WriteRecordFile("6.dat", "A=old");
    const pid_t pid = ReplaceWhileHoldingTheLock("6", "A=new");
    ASSERT_GT(pid, 0);
    Record record;
    ASSERT_TRUE(record.Open(list, "6"));
    EXPECT_EQ(record.GetText("A", ""), "new");
    int status = 0;
    waitpid(pid, &status, 0);
}

TEST_F(RecordStoreTest, NewRecordsFromSeveralProcessesGetDistinctNumbers) {
    constexpr int kProcesses = 4, kEach = 10;
    // Four processes each create ten numbered records at the same time.
    EXPECT_TRUE(RunInChildProcesses(kProcesses, [&](int process) {
        for (int i = 0; i < kEach; ++i) {
            Record record;
            record.CreateNew(list);
            record.SetText("By", std::to_string(process) + "/" + std::to_string(i));
            if (!record.Commit()) return 1;
        }
        return 0;
    }));
    std::set<std::string> authors;
    // Numbers 1 to 40 each hold a record with a distinct author and 41 does not exist, so no
    // number was given twice or skipped.
    for (int n = 1; n <= kProcesses * kEach; ++n) {
        Record record;
        ASSERT_TRUE(record.Open(list, std::to_string(n))) << n;
        authors.insert(record.GetText("By", ""));
    }
    EXPECT_EQ(authors.size(), static_cast<size_t>(kProcesses * kEach));
    EXPECT_FALSE(list.Exists(std::to_string(kProcesses * kEach + 1)));
}
