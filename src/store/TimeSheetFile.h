#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/FolderIterator.h"
#include "store/TextLineFile.h"
#include "store/TimeSheetEntry.h"

// Time sheet entries live in comma-separated day files, one per user and day:
// <time sheet folder>/<user>/<date>.csv. Every operation takes the folders it
// works in, so the program passes the data locations and tests pass their own.
struct TimeSheetFolders {
    std::string root;   // the "TimeSheets" folder of the application data folder
    std::string cache;  // the program's cache folder (UTF-16 conversions)
};

// The user's folder name: the login name without bytes below 32 and without
// " * / : < > ? \ |, cut to 259 bytes. Empty for an empty or all-removed name.
std::string TimeSheetUserFolderName(std::string_view user);
// The day file of a user and date; empty when the user gives no folder.
std::string DayFilePath(const TimeSheetFolders& folders, std::string_view user, std::string_view date);

// One line in the written form: every text field quoted (quotes doubled, bytes
// up to 32 as spaces, cut to 259 bytes), Duration as "%d", CR LF at the end.
std::string FormatEntryLine(const TimeSheetEntry& entry);
// Splits one line (without its line end) by the lenient reading rules.
TimeSheetEntry ParseEntryLine(std::string_view line);
// The same into an entry whose text storage is reused.
void ParseEntryLine(std::string_view line, TimeSheetEntry& entry);
// The entry as it reads back after being written (what FormatEntryLine keeps).
TimeSheetEntry EntryAsStored(const TimeSheetEntry& entry);

// Adds the entry to the end of its day file, creating folders and file when
// missing. Nothing happens (false) for an empty Date or User. True when every
// byte of the line reached the disk.
bool AppendEntry(const TimeSheetFolders& folders, const TimeSheetEntry& entry);

// Removes the first line of the entry's day file that equals the entry in all
// six values; every other line is kept (with LF line ends). The file is
// replaced as a whole (written beside it, synced, renamed over it), so a
// process killed at any moment leaves either the old or the new file. Returns
// true when a line was removed.
bool DeleteEntry(const TimeSheetFolders& folders, const TimeSheetEntry& entry);

// One change of one day file under the file's exclusive lock, held from Open
// until the object goes: a hand entry's checks read Entries() and its write
// follows with no other writer in between. One write per object.
class DayFileChange {
public:
    DayFileChange() = default;
    ~DayFileChange();
    DayFileChange(const DayFileChange&) = delete;
    DayFileChange& operator=(const DayFileChange&) = delete;

    // Opens and locks (creating folders and file when missing, unless told
    // not to) the day file of user and date. False when it cannot be opened
    // or the user gives no file.
    bool Open(const TimeSheetFolders& folders, std::string_view user, std::string_view date,
              bool createWhenMissing = true);
    const std::string& Path() const { return path_; }
    const std::string& User() const { return user_; }
    const std::string& Date() const { return date_; }
    // The entries of the file as it is now, in file order.
    std::vector<TimeSheetEntry> Entries();
    // Adds the entry at the end: appended to a file in the program's own form,
    // otherwise (a UTF-16 file) the whole file is rewritten in its own form
    // with the entry at the end. True when it reached the disk.
    bool Append(const TimeSheetEntry& entry);
    // Removes the first line equal to `removed` (when given) and adds `added`
    // (when given) at the end, in one rewrite of the file. `removedFound`
    // tells whether a line was removed. True when the new file is in place.
    bool Rewrite(const TimeSheetEntry* removed, const TimeSheetEntry* added, bool& removedFound);

private:
    bool IsUtf16() const;

    std::string path_;
    std::string cache_;
    std::string user_;
    std::string date_;
    int fd_ = -1;
    bool existed_ = false;
    bool written_ = false;
};

// Moves an entry from one day file to another (an edit that changes its
// date), both locked. A note beside the day files names the move until both
// files are written, so a process killed in between leaves a move that
// FinishInterruptedMoves completes: never both copies, never none. True when
// the entry is in its new file and gone from the old one.
bool MoveEntry(DayFileChange& from, DayFileChange& to, const TimeSheetEntry& old, const TimeSheetEntry& moved);

// Completes the moves of the user's entries that a killed process left half
// done (see MoveEntry). Returns how many it completed.
int FinishInterruptedMoves(const TimeSheetFolders& folders, std::string_view user);

// Reads one day of one user: ReadDay opens the file (a missing file gives no
// entries), NextEntry hands out the entries in file order. Between days the
// reader keeps the user's folder open, so one reader serves one report: a
// folder replaced meanwhile (a restore) is seen by a new reader.
class DayFileReader {
public:
    DayFileReader() = default;
    ~DayFileReader();
    DayFileReader(const DayFileReader&) = delete;
    DayFileReader& operator=(const DayFileReader&) = delete;

    void ReadDay(const TimeSheetFolders& folders, std::string_view user, std::string_view date);
    bool NextEntry(TimeSheetEntry& entry);

private:
    void Close();
    int OpenInUserFolder(const std::string& path);
    int fd_ = -1;
    std::string folderPath_;  // the user's folder, open as folderFd_
    int folderFd_ = -1;
    TextLineFile lines_;
    TextLineFile::Line line_;
};

// Every entry of one day file, in file order.
std::vector<TimeSheetEntry> ReadDayEntries(const TimeSheetFolders& folders, std::string_view user,
                                           std::string_view date);

// The days of a user that have a day file: "*.csv" in the user's folder
// (letter case ignored; names beginning with "." and "__MACOSX" skipped), in
// file-system order, each given as the file name without its extension.
class TimeSheetWalk : public FolderIterator {
public:
    TimeSheetWalk(const TimeSheetFolders& folders, std::string_view user);
    bool NextDay(std::string& day);
    // The same with the file's whole name ("2024-03-07.csv").
    bool NextDay(std::string& day, std::string& fileName);
};
