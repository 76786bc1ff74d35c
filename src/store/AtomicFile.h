#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "store/FileLock.h"
#include "store/FileModes.h"

// Crash-safe file replacement. A file rewritten in place (write from the start,
// cut off) is left half-written by a kill -9 or a power cut; a file replaced by
// rename is always either the old or the new content. Files that other copies
// of the program lock are replaced the same way, and lockers use
// OpenAndLockCurrent so that they never work on a file that was renamed away
// while they waited for its lock.

// Writes content to a new temporary file in the folder of path, fsyncs it,
// renames it over path and fsyncs the folder. The new file has the mode of the
// file it replaces less write access for group and others (ModeForRewrite,
// store/FileModes.h), or `mode` when there was none, regardless of the umask. On failure the temporary file is removed
// and path is unchanged.
bool ReplaceFileAtomically(const std::string& path, std::string_view content, mode_t mode);

// Writes content to a new temporary file in folder (mode `mode` regardless of
// the umask) and fsyncs it. Returns its path, or "" (errno set) on failure,
// when nothing is left behind.
std::string WriteTemporaryFile(const std::string& folder, std::string_view content, mode_t mode);
// Removes a file (a temporary one after a failed save) keeping errno as it was.
void RemoveKeepingError(const std::string& path);
// Renames from to `to` only when no file of that name exists (errno EEXIST
// then), so that a new file appears whole and two writers never take the same
// name. The folder is fsynced. Returns success.
bool PlaceWithoutReplacing(const std::string& from, const std::string& to);

// The cause of a failed save (its errno) in words for the user: "no space is
// left on the disk", "the folder is not writable", or the system's text.
std::string SaveFailureCause(int error);
// "The <what> could not be saved: <cause>."
std::string NotSavedMessage(const std::string& what, int error);

// Removes, from the folder and every folder below it, the temporary files
// that ReplaceFileAtomically leaves when its process is killed mid-write
// (".tmp-" and six characters), once they were last changed at least
// minimumAgeSeconds before Clock::Now(): a younger one may belong to a save
// still running. Returns how many were removed.
int RemoveAbandonedTemporaryFiles(const std::string& folder, int64_t minimumAgeSeconds);

// fsync of the folder that holds path, so that a rename or a new entry in it is durable.
bool SyncFolderOf(const std::string& path);

// Opens path with the given open(2) flags (mode for O_CREAT) and locks it with
// LockWithBudget. When the lock is granted but path meanwhile names another
// file (it was replaced while this process waited), the descriptor is closed
// and the open and lock are tried again. Returns the descriptor (locked when
// *locked is true: after the budget the caller goes on without the lock, as
// everywhere) or -1 when the file cannot be opened (errno set).
int OpenAndLockCurrent(const std::string& path, int flags, mode_t mode, LockKind kind, int budgetMs,
                       bool* locked = nullptr);
// The same with path relative to an open folder (AT_FDCWD makes it the call above).
int OpenAndLockCurrentAt(int folderFd, const std::string& path, int flags, mode_t mode, LockKind kind, int budgetMs,
                         bool* locked = nullptr);

// Opens path (relative to folderFd, or AT_FDCWD) read-only under a shared lock
// (after the budget without it). A file replaced or removed while this process
// waited for the lock is opened again; a file still linked somewhere is whole,
// as files are replaced by rename. Sets size to the file's size under the lock.
// Returns the descriptor, or -1 when the file cannot be opened (errno set).
int OpenForReading(int folderFd, const std::string& path, int budgetMs, uint64_t& size);

// Writes all bytes to the descriptor (retrying short writes). Returns success.
bool WriteAll(int fd, std::string_view bytes);

// Reads the whole rest of the descriptor into out. Files larger than maxBytes
// are refused (returns false, errno EFBIG), so a runaway file cannot exhaust the memory.
bool ReadAll(int fd, std::string& out, size_t maxBytes);
// The same for a file known to hold `size` bytes (0: unknown); reading goes on
// should it hold more.
bool ReadAllOfSize(int fd, uint64_t size, std::string& out, size_t maxBytes);

// Reads a whole file (no locking). Returns false (errno set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes);

// Creates a folder and every missing parent with the given mode (regardless of
// the umask). Returns whether the folder exists afterwards.
bool MakeFolders(const std::string& path, mode_t mode);
