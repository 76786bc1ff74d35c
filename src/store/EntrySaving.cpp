/*
 * Stores an edited entry. The form is first checked, asking the user where needed. An accepted
 * change that differs from the original is then checked again with its day files locked, and is
 * appended, rewritten in place or moved to another day. Failing to open a day file or to write it
 * gives an "Entry Not Recorded" message verdict.
 */
#include "store/EntrySaving.h"

#include <map>

#include "prefs/RegionalSettings.h"

namespace {

// The checks' data with the locked day files read through their locks (a
// second descriptor of this process would wait for the lock it holds).
class LLockedDaysCheckData : public LEntryCheckData {
public:
    explicit LLockedDaysCheckData(LEntryCheckData& data) : data_(data) {}
    // Keyed by user and date joined with a newline; holding the same day again replaces the
    // earlier change.
    void Hold(LDayFileChange& change) { held_[change.User() + '\n' + change.Date()] = &change; }

    std::optional<LRunningPeriod> RunningPeriod() override { return data_.RunningPeriod(); }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override {
        const auto found = held_.find(user + '\n' + date);
        return found == held_.end() ? data_.ReadDay(user, date) : found->second->Entries();
    }
    std::string TaskLabel(const std::string& taskId) override { return data_.TaskLabel(taskId); }

private:
    LEntryCheckData& data_;
    std::map<std::string, LDayFileChange*> held_;
};

LEntryVerdict WriteFailed(const TimeSheetEntry& entry) {
    LEntryVerdict verdict;
    verdict.kind = LEntryVerdictKind::Message;
    verdict.refusal = LEntryRefusal::WriteFailed;
    verdict.title = "Entry Not Recorded";
    verdict.text = EntryWriteFailedText(entry);
    verdict.buttons = {"OK"};
    return verdict;
}

bool OpenChange(LDayFileChange& change, const TimeSheetFolders& folders, const TimeSheetEntry& entry,
                LLockedDaysCheckData& data) {
    if (!change.Open(folders, entry.user, entry.date)) return false;
    data.Hold(change);
    return true;
}

// Locks the day files the change writes, the earlier date first (as every
// mover does), checks again and writes.
LEntryVerdict CheckAndWrite(const LEntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
                            const TimeSheetEntry& entry, const TimeSheetFolders& folders, LEntryCheckData& data) {
    LLockedDaysCheckData locked(data);
    LDayFileChange target, left;
    const bool moves = original && original->date != entry.date;
    const bool leftFirst = moves && original->date < entry.date;
    // Short-circuiting keeps the order: when leftFirst the original day opens before the target,
    // otherwise after it. Any failure returns WriteFailed before anything is written.
    if ((leftFirst && !OpenChange(left, folders, *original, locked)) || !OpenChange(target, folders, entry, locked) ||
        (moves && !leftFirst && !OpenChange(left, folders, *original, locked)))
        return WriteFailed(entry);

    // This check gets no questioner; days opened above are read through their changes.
    LEntryVerdict verdict = CheckEntryForm(form, opened, locked, true);
    // A refusal, or an accepted entry equal to the original, returns without writing.
    if (!verdict.Accepted() || (original && verdict.entry == *original)) return verdict;
    bool removed = false;
    // A new entry is appended to its day, one with a changed date moves from the original day to
    // the target, and otherwise the original is rewritten with the new entry.
    const bool written = !original ? target.Append(verdict.entry)
                         : moves   ? MoveEntry(left, target, *original, verdict.entry)
                                   : target.Rewrite(original, &verdict.entry, removed);
    return written ? verdict : WriteFailed(verdict.entry);
}

}  // namespace

std::string EntryWriteFailedText(const TimeSheetEntry& entry) {
    return "The entry could not be written to the time sheet:\r\n" + entry.date + " " + entry.start + ", " +
           FormatDuration(entry.duration) + "\r\nNothing was changed; please try again.";
}

LEntryVerdict StoreEntryForm(const LEntryForm& form, const TimeSheetEntry& opened, const TimeSheetEntry* original,
                             const TimeSheetFolders& folders, LEntryCheckData& data, LQuestioner& questioner) {
    const LEntryVerdict verdict = CheckEntryFormAsking(form, opened, data, questioner);
    // Only a real, accepted change reaches CheckAndWrite, which checks again against the day files
    // as they stand under the lock.
    if (!verdict.Accepted() || (original && verdict.entry == *original)) return verdict;
    return CheckAndWrite(form, opened, original, verdict.entry, folders, data);
}
