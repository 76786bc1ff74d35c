/*
 * Exercises the settings store through its free functions, and each test starts from a fresh
 * TempHome so the preferences file under SettingsFolder begins absent. Reads take a section, a
 * key, a default and an optional existence flag. Writes go through SetSetting, EditSettings and
 * the typed or hidden variants, and all of them land in the same file. Some tests write raw bytes
 * into the file or resize it to see how reads and writes cope, and SettingsReplacements counts how
 * often the file is replaced.
 */
#include "store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/DataLocations.h"
#include "support/ChildProcesses.h"
#include "support/SettingsReplacements.h"
#include "support/TempHome.h"

namespace {
// The single file that holds every setting; tests read or overwrite it directly to inspect the
// stored form.
std::string SettingsFilePath() { return SettingsFolder() + "/preferences"; }
}  // namespace

// An empty stored value still returns the default but reports that the key exists, so existence
// and emptiness are checked separately.
TEST(SettingsStore, TextReadsGiveTheDefaultWhenAbsentOrEmpty) {
    TempHome home;
    bool existed = true;
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", "8:00 AM", &existed), "8:00 AM");
    EXPECT_FALSE(existed);

    SetSetting("Settings", "DefaultEntryStart", "");
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", "8:00 AM", &existed), "8:00 AM");
    EXPECT_TRUE(existed);

    SetSetting("Settings", "DefaultEntryStart", "9:30 AM");
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", "8:00 AM"), "9:30 AM");
    DeleteSetting("Settings", "DefaultEntryStart");
    // After deletion the default comes back and the flag is cleared, the same as for a key never
    // written.
    EXPECT_EQ(GetSetting("Settings", "DefaultEntryStart", "gone", &existed), "gone");
    EXPECT_FALSE(existed);
}

TEST(SettingsStore, ValuesKeepEveryByteButReadsAreCutTo259) {
    TempHome home;
    // Mixes the separators of the key=value& form, a percent sign, line breaks, a tab and
    // non-ASCII bytes; every byte must come back unchanged.
    std::string awkward = "a=b&c%d\r\nline two\ttab \xc3\xa9";
    SetSetting("Email", "ReplyToEmail", awkward);
    EXPECT_EQ(GetSetting("Email", "ReplyToEmail", ""), awkward);

    SetSetting("Settings", "Long", std::string(400, 'q'));
    // The write keeps all 400 bytes, but the read returns only the first 259.
    EXPECT_EQ(GetSetting("Settings", "Long", ""), std::string(259, 'q'));
}

TEST(SettingsStore, IntegersAndFlags) {
    TempHome home;
    EXPECT_EQ(GetIntSetting("Settings", "LastEntryDuration", 1200), 1200);
    SetIntSetting("Settings", "LastEntryDuration", -45);
    EXPECT_EQ(GetIntSetting("Settings", "LastEntryDuration", 1200), -45);
    // A value past the int range is held at its top, 2147483647, instead of wrapping.
    SetSetting("Settings", "Big", "99999999999");
    EXPECT_EQ(GetIntSetting("Settings", "Big", 0), 2147483647);
    // An empty value counts as no number, so the default 7 is returned.
    SetSetting("Settings", "Empty", "");
    EXPECT_EQ(GetIntSetting("Settings", "Empty", 7), 7);

    // Only "0" and "00" read as false, while "no" and "x0" read as true. Each read passes the
    // opposite of the expected value as its default, so a pass shows the stored text was used.
    const std::pair<std::string, bool> flags[] = {{"0", false}, {"1", true}, {"no", true}, {"00", false}, {"x0", true}};
    for (const auto& [text, expected] : flags) {
        SetSetting("Settings", "Flag", text);
        EXPECT_EQ(GetFlagSetting("Settings", "Flag", !expected), expected) << text;
    }
    // Empty text falls back to the default, here true.
    SetSetting("Settings", "Flag", "");
    EXPECT_TRUE(GetFlagSetting("Settings", "Flag", true));
    SetFlagSetting("Settings", "Flag", false);
    // A false flag is stored as the text 0.
    EXPECT_EQ(GetSetting("Settings", "Flag", ""), "0");
}

TEST(SettingsStore, SectionEndingInSlashGetsNoSecondSlash) {
    TempHome home;
    SetSetting("Window/", "X", "12");
    EXPECT_EQ(GetSetting("Window", "X", ""), "12");
    // Section and key are joined with a single slash, which the file escapes as %2F.
    EXPECT_NE(ReadFileBytes(SettingsFilePath()).find("Window%2FX=12"), std::string::npos);
}

TEST(SettingsStore, FileIsPrivateAndHiddenValuesAreEnciphered) {
    TempHome home;
    std::string password = "s3cret-password-of20";  // 20 bytes
    SetHiddenSetting("Email", "SMTPPassword", password);
    EXPECT_EQ(GetHiddenSetting("Email", "SMTPPassword", ""), password);

    bool existed = false;
    // The enciphered form is stored under the key with two leading underscores and can be read as
    // plain text through GetSetting.
    std::string stored = GetSetting("Email", "__SMTPPassword", "", &existed);
    EXPECT_TRUE(existed);
    EXPECT_EQ(stored.size(), 32u);  // 24 enciphered bytes in Base64
    // The stored text must not hold the password and must use only the Base64 alphabet. The 20
    // bytes grow to 24, and 24 divides by 3, so Base64 needs 32 characters and no padding.
    EXPECT_EQ(stored.find(password), std::string::npos);
    EXPECT_EQ(stored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);

    struct stat info;
    ASSERT_EQ(stat(SettingsFilePath().c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SettingsStore, HiddenValuesOfAnyLengthAndOlderForms) {
    TempHome home;
    // Lengths just below and at 8 and 184, plus an empty value and long ones, must each come back
    // unchanged.
    for (size_t length : {0u, 7u, 8u, 183u, 184u, 300u, 1000u}) {
        std::string text(length, 'p');
        SetHiddenSetting("Email", "SMTPPassword", text);
        EXPECT_EQ(GetHiddenSetting("Email", "SMTPPassword", "default"), text) << length;
    }

    DeleteSetting("Email", "__SMTPPassword");
    // With no enciphered entry, GetHiddenSetting falls back to a plain value under the bare key.
    SetSetting("Email", "SMTPPassword", "plain-old");
    EXPECT_EQ(GetHiddenSetting("Email", "SMTPPassword", ""), "plain-old");

    // The older "_" form, enciphered the same way, wins over the plain value.
    SetHiddenSetting("Email", "Tmp", "older-form");
    // Copies the enciphered text made under __Tmp into the single-underscore key, which gives a
    // valid older-form value.
    SetSetting("Email", "_SMTPPassword", GetSetting("Email", "__Tmp", ""));
    EXPECT_EQ(GetHiddenSetting("Email", "SMTPPassword", ""), "older-form");
}

TEST(SettingsStore, DamagedFileNeverCrashesAndReadsLeniently) {
    TempHome home;
    SetSetting("A", "B", "seed");  // creates the folder
    // The explicit length 40 lets the literal keep its NUL bytes, which would otherwise end it.
    // The appended part holds a line with no equals sign and a line of bad escapes.
    std::string damaged = std::string("Settings%2FTaskStart=12%3\n\0\0=\xff\n=novalue\nSettings%2FX=%4", 40) +
                          "\nSettings%2FNoEquals\n%%%%=%zz\n";
    ASSERT_TRUE(WriteFileBytes(SettingsFilePath(), damaged));
    EXPECT_EQ(GetSetting("Settings", "TaskStart", ""), "12");  // the cut escape ends the value
    EXPECT_EQ(GetSetting("Settings", "X", "dflt"), "dflt");
    bool existed = false;
    // A line with a key and no equals sign still counts as present.
    GetSetting("Settings", "NoEquals", "", &existed);
    EXPECT_TRUE(existed);

    SetSetting("Settings", "After", "ok");  // rewrites the damaged file whole
    EXPECT_EQ(GetSetting("Settings", "After", ""), "ok");
}

TEST(SettingsStore, EditsMadeTogetherAreOneReplacementAndNoChangeIsNone) {
    TempHome home;
    SetSetting("Settings", "Gone", "x");
    // Constructed after the seed write, so that write is not counted.
    SettingsReplacements replacements;

    // A nullopt value deletes the key; all three edits, across two sections, must land in a single
    // file replacement.
    EXPECT_TRUE(EditSettings({{"Settings", "A", "1"}, {"Other", "B", "two"}, {"Settings", "Gone", std::nullopt}}));
    EXPECT_EQ(replacements.Take(), 1);
    EXPECT_EQ(GetSetting("Settings", "A", ""), "1");
    EXPECT_EQ(GetSetting("Other", "B", ""), "two");
    bool existed = true;
    GetSetting("Settings", "Gone", "", &existed);
    EXPECT_FALSE(existed);

    // Writing what the file already holds leaves it alone.
    EXPECT_TRUE(SetSetting("Settings", "A", "1"));
    // Deleting an absent key succeeds without touching the file.
    EXPECT_TRUE(DeleteSetting("Settings", "Gone"));
    // Take reports the replacements since the previous Take, so 0 shows that neither call above
    // rewrote the file.
    EXPECT_EQ(replacements.Take(), 0);
    EXPECT_TRUE(SetSetting("Settings", "A", "2"));
    EXPECT_EQ(replacements.Take(), 1);
}

// Several processes write different keys at the same time; every write survives.
TEST(SettingsStore, ConcurrentWritersInSeparateProcessesKeepEveryKey) {
    TempHome home;
    constexpr int kWriters = 4, kKeysEach = 15;
    // Four child processes each write 15 keys in their own section, and all 60 must be present
    // afterwards, so no write may drop another process's keys. The lambda's 0 is each child's
    // result.
    EXPECT_TRUE(RunInChildProcesses(kWriters, [](int writer) {
        for (int i = 0; i < kKeysEach; ++i)
            SetIntSetting("Writer" + std::to_string(writer), "Key" + std::to_string(i), i);
        return 0;
    }));
    for (int writer = 0; writer < kWriters; ++writer)
        for (int i = 0; i < kKeysEach; ++i)
            EXPECT_EQ(GetIntSetting("Writer" + std::to_string(writer), "Key" + std::to_string(i), -1), i);
}

TEST(SettingsStore, HugeFileGivesDefaultsAndIsNotReplacedByAWrite) {
    TempHome home;
    SetSetting("A", "B", "seed");
    // A sparse 100 MB file: beyond what the store will read into memory.
    ASSERT_EQ(truncate(SettingsFilePath().c_str(), 100 << 20), 0);
    // The oversized file is not read, so the stored B is not found and the default is returned.
    EXPECT_EQ(GetSetting("A", "B", "dflt"), "dflt");
    SetSetting("A", "C", "value");
    struct stat info;
    ASSERT_EQ(stat(SettingsFilePath().c_str(), &info), 0);
    // The size is unchanged, so the write left the oversized file in place.
    EXPECT_EQ(info.st_size, 100 << 20);
}
