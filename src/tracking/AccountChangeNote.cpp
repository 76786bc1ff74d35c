#include "tracking/AccountChangeNote.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "tracking/TaskOperations.h"

// The note is a record-format line ("Change=rename&From=...&To=...") in a
// hidden file of the data folder, replaced whole.

namespace {
constexpr char kNoteFile[] = ".account-change";
constexpr char kRename[] = "rename";
constexpr char kMoveAndDelete[] = "move-and-delete";

std::string NotePath(const std::string& dataFolder) { return JoinPath(dataFolder, kNoteFile); }

void RemoveNote(const std::string& path) {
    if (unlink(path.c_str()) == 0) SyncFolderOf(path);
}

// The lock is on the "Accounts" folder itself (no file is left behind for
// it). Returns the folder's descriptor, -1 when it cannot be opened.
int TakeLock(const std::string& dataFolder, int budgetMs, bool* locked) {
    const int fd = open(JoinPath(dataFolder, "Accounts").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool granted = fd >= 0 && LockWithBudget(fd, LockKind::Exclusive, budgetMs);
    if (locked) *locked = granted;
    return fd;
}

// Moves the tasks, then renames or deletes the account record: each step can
// be repeated, so a kill during completion is completed again later. Returns
// whether every change was saved.
bool Apply(const DataStore& store, AccountChange change, const std::string& from, const std::string& to) {
    if (RetargetTasks(store, from, to) != 0) return false;
    if (change == AccountChange::MoveTasksAndDelete) {
        store.accounts.Delete(from);
        return true;
    }
    Record account;
    if (!account.Open(store.accounts, from)) return true;  // renamed already
    account.SetName(to);
    return account.Commit();
}
}  // namespace

AccountChangeNote::AccountChangeNote(const DataStore& store, AccountChange change, const std::string& from,
                                     const std::string& to)
    : path_(NotePath(store.dataFolder)) {
    lock_ = TakeLock(store.dataFolder, kRecordLockBudgetMs, nullptr);
    const std::vector<StoredField> fields = {
        {"Change", change == AccountChange::Rename ? kRename : kMoveAndDelete, false},
        {"From", from, false},
        {"To", to, false},
    };
    written_ = ReplaceFileAtomically(path_, FormatRecordContent(fields), kPrivateFileMode);
}

AccountChangeNote::~AccountChangeNote() {
    const int error = errno;
    if (lock_ >= 0) close(lock_);
    errno = error;
}

void AccountChangeNote::Done() {
    RemoveNote(path_);
    written_ = false;
}

bool CompleteInterruptedAccountChange(const std::string& dataFolder) {
    if (access(NotePath(dataFolder).c_str(), F_OK) != 0) return false;
    // A lock held means the note's writer is still at work (a writer always
    // has the "Accounts" folder, so without it there is none).
    bool locked = false;
    const int lock = TakeLock(dataFolder, 0, &locked);
    std::string content;
    bool completed = false;
    if ((locked || lock < 0) && ReadWholeFile(NotePath(dataFolder), content, 1 << 16)) {
        std::vector<StoredField> fields = ParseRecordContent(content);
        auto value = [&](const char* name) {
            for (const StoredField& field : fields)
                if (field.name == name) return field.value;
            return std::string();
        };
        const std::string change = value("Change"), from = value("From"), to = value("To");
        const bool known = !from.empty() && !to.empty() && (change == kRename || change == kMoveAndDelete);
        if (known) {
            const DataStore store = MakeDataStore(dataFolder, CacheFolder(), "");
            completed =
                Apply(store, change == kRename ? AccountChange::Rename : AccountChange::MoveTasksAndDelete, from, to);
        }
        // A note that cannot be completed now (no space) stays for the next
        // start; one that makes no sense is dropped.
        if (completed || !known) RemoveNote(NotePath(dataFolder));
    }
    if (lock >= 0) close(lock);
    return completed;
}
