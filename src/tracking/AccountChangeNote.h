#pragma once

#include <string>

#include "store/DataStore.h"

// Renaming an account moves every task of the account to the new name, and
// deleting one moves its tasks to "Unallocated": many record files change. A
// kill in between would leave tasks on an account that no longer exists (or
// an account under two names), so such an operation first writes a note of
// what it does beside the lists, holds the note's lock while it works and
// removes the note when done. The next start of the program (and every stint
// command) finds a note whose writer is gone and completes the operation.

enum class AccountChange { Rename, MoveTasksAndDelete };

class AccountChangeNote {
public:
    // Takes the lock and writes the note. Written() tells whether it was
    // (else errno tells why): nothing may be changed without it.
    AccountChangeNote(const DataStore& store, AccountChange change, const std::string& from, const std::string& to);
    // Releases the lock; the note stays unless Done was called, so a failure
    // half way is completed by the next start.
    ~AccountChangeNote();
    AccountChangeNote(const AccountChangeNote&) = delete;
    AccountChangeNote& operator=(const AccountChangeNote&) = delete;

    bool Written() const { return written_; }
    // The operation is complete: removes the note.
    void Done();

private:
    std::string path_;
    int lock_ = -1;
    bool written_ = false;
};

// Completes the account change a killed process left noted in the data
// folder: moves every task still on the old name and renames (or deletes) the
// account record. Does nothing while the writer of the note is still at work.
// Returns whether a change was completed.
bool CompleteInterruptedAccountChange(const std::string& dataFolder);
