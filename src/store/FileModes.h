#pragma once

#include <string>
#include <sys/types.h>

// The program's own data (records, time sheets, settings, caches) belongs to
// one user: its folders are made 0700 and its files 0600, whatever the
// file-creation mask (which the process leaves as the user set it, so that
// exports and backups follow it). Files that already exist keep their modes
// on every rewrite, except that nobody but the owner may write them.
inline constexpr mode_t kPrivateFolderMode = 0700;
inline constexpr mode_t kPrivateFileMode = 0600;

// The mode a rewrite of path gives the new file: the present file's
// permission bits without write access for group and others, or newFileMode
// when there is no file yet.
mode_t ModeForRewrite(const std::string& path, mode_t newFileMode);

// Earlier versions made every folder 0777 and every file 0666, so that any
// local account could change or delete the data. When folder (or anything in
// it) is writable by others, that write access is removed from it and from
// everything below it; other bits, set by hand, stay. Links are not followed.
// Cheap when there is nothing to do: only the top folder is looked at.
void RemoveOthersWriteAccess(const std::string& folder);

// MakeFolders with kPrivateFolderMode; an existing folder open to group or
// others is narrowed to the owner (for folders that hold secrets, such as the
// settings with the mail password).
bool MakePrivateFolder(const std::string& path);
