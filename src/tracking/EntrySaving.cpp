#include "tracking/EntrySaving.h"

#include <fcntl.h>
#include <map>
#include <unistd.h>

#include "format/RegionalSettings.h"
#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/SettingKeys.h"

namespace {

// The checks' data with the locked day files read through their locks (a
// second descriptor of this process would wait for the lock it holds).
class LockedDaysCheck : public EntryCheckSource {
public:
    explicit LockedDaysCheck(EntryCheckSource& data) : data_(data) {}
    void Hold(DayFileChange& change) { held_[change.User() + '\n' + change.Date()] = &change; }

    std::optional<RunningPeriod> CurrentPeriod() override { return data_.CurrentPeriod(); }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override {
        const auto found = held_.find(user + '\n' + date);
        return found == held_.end() ? data_.ReadDay(user, date) : found->second->Entries();
    }
    std::string TaskLabel(const std::string& taskId) override { return data_.TaskLabel(taskId); }

private:
    EntryCheckSource& data_;
    std::map<std::string, DayFileChange*> held_;
};

EntryVerdict WriteFailed(const TimeSheetEntry& entry) {
    EntryVerdict verdict;
    verdict.kind = EntryVerdictKind::Message;
    verdict.refusal = EntryRefusal::WriteFailed;
    verdict.title = "Entry Not Recorded";
    verdict.text = EntryWriteFailedText(entry);
    verdict.buttons = {"OK"};
    return verdict;
}

// Locks the day files the change writes (the entry's day and, for an edit
// that moves the entry, the day it leaves) and the existing files of the days
// around the entry's, whose periods can reach into it: every hand entry locks
// in the order of the dates, so two of them never wait for each other. Then
// the checks run again and the write follows.
// Hand entries of one user are checked and written one at a time: a day file
// around an entry may not exist yet when the locks are taken, so the day
// files' locks alone cannot keep two entries for one period from both passing.
class HandEntriesLock {
public:
    HandEntriesLock(const TimeSheetFolders& folders, const std::string& user) {
        const std::string name = TimeSheetUserFolderName(user);
        if (name.empty()) return;
        const std::string userFolder = JoinPath(folders.root, name);
        if (!MakeFolders(userFolder, kPrivateFolderMode)) return;
        fd_ = OpenAndLockCurrent(userFolder + "/.hand-entries.lock", O_RDWR | O_CREAT, kPrivateFileMode,
                                 LockKind::Exclusive, kHandEntriesLockBudgetMs);
    }
    ~HandEntriesLock() {
        if (fd_ >= 0) close(fd_);
    }
    HandEntriesLock(const HandEntriesLock&) = delete;
    HandEntriesLock& operator=(const HandEntriesLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    static constexpr int kHandEntriesLockBudgetMs = 10000;
    int fd_ = -1;
};

EntryVerdict CheckAndWrite(const EntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
                           const TimeSheetEntry& entry, const TimeSheetFolders& folders, EntryCheckSource& data) {
    const HandEntriesLock oneAtATime(folders, entry.user);
    if (!oneAtATime.Held()) return WriteFailed(entry);
    std::map<std::string, bool> days{{DateText(NeighbourDate(form.date, -1)), false},  // date -> written
                                     {DateText(NeighbourDate(form.date, 1)), false}};
    days[entry.date] = true;
    if (original) days[original->date] = true;
    std::map<std::string, DayFileChange> changes;
    LockedDaysCheck locked(data);
    for (const auto& [date, written] : days) {
        DayFileChange& change = changes[date];
        if (change.Open(folders, entry.user, date, written))
            locked.Hold(change);
        else if (written)
            return WriteFailed(entry);
    }

    EntryVerdict verdict = CheckEntryForm(form, opened, locked, true);
    if (!verdict.Accepted() || (original && verdict.entry == *original)) return verdict;
    DayFileChange& target = changes[entry.date];
    bool removed = false;
    const bool written = !original ? target.Append(verdict.entry)
                         : original->date != entry.date
                             ? MoveEntry(changes[original->date], target, *original, verdict.entry)
                             : target.Rewrite(original, &verdict.entry, removed);
    return written ? verdict : WriteFailed(verdict.entry);
}

}  // namespace

std::string EntryWriteFailedText(const TimeSheetEntry& entry) {
    return "The entry could not be written to the time sheet:\r\n" + entry.date + " " + entry.start + ", " +
           FormatDuration(entry.duration) + "\r\nNothing was changed; please try again.";
}

EntryVerdict StoreEntryForm(const EntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
                            const TimeSheetFolders& folders, EntryCheckSource& data, Questioner& questioner) {
    EntryVerdict verdict = CheckEntryFormAsking(form, opened, data, questioner);
    if (!verdict.Accepted() || (original && verdict.entry == *original)) return verdict;
    return CheckAndWrite(form, opened, original, verdict.entry, folders, data);
}

void RememberLastEntry(const TimeSheetEntry& entry) {
    SettingsChange()
        .Set(SettingKeys::kLastEntryDuration, entry.duration)
        .Set(SettingKeys::kLastEntryTime, entry.start)
        .Write();
}
