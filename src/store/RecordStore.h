#pragma once

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/FolderIterator.h"

// Records: named sets of text fields, one file per record ("<encoded name>.dat",
// content "name1=value1&name2=value2", both percent-encoded), all records of a
// kind in one folder (a list: "Accounts", "Tasks", "Options").

constexpr size_t kMaxRecordNameBytes = 259;
constexpr size_t kMaxFieldNameBytes = 63;
constexpr size_t kMaxTextBytes = 259;
// Lock budget of every record file lock, in milliseconds.
constexpr int kRecordLockBudgetMs = 10000;

// A list folder. Constructing it creates the folder (mode 0700) when missing.
class RecordList {
public:
    RecordList() = default;
    // parent + "/" + listName (the 259-byte path rule of JoinPath).
    RecordList(const std::string& parent, const std::string& listName);

    const std::string& Folder() const { return folder_; }
    // The file of a record: its percent-encoded name, cut (never inside an
    // escape) so that the whole path including ".dat" stays within 259 bytes.
    std::string RecordPath(const std::string& recordName) const;
    // The same without the folder: the file's name inside it.
    std::string RecordFileName(const std::string& recordName) const;

    bool Exists(const std::string& recordName) const;
    // Removes the record's file; a missing file is not an error.
    void Delete(const std::string& recordName) const;

private:
    std::string folder_;
};

struct StoredField {
    std::string name;   // at most 63 bytes
    std::string value;  // any length
    bool changed = false;
};

// The file content of a record, and the lenient reading of one.
std::string FormatRecordContent(const std::vector<StoredField>& fields);
std::vector<StoredField> ParseRecordContent(const std::string& content);

class Record;

// Writes records of one list folder.
class RecordListStore {
public:
    explicit RecordListStore(RecordList list) : list_(std::move(list)) {}
    bool Save(Record& record);
    const RecordList& List() const { return list_; }

private:
    void RenameFile(Record& record) const;
    // A record without a name: numbered above every number given before.
    bool SaveNew(Record& record) const;
    bool SaveNamed(Record& record) const;

    RecordList list_;
};

// Reads a record file under a shared lock. False when it cannot be opened or read.
bool LoadRecordFields(const RecordList& list, const std::string& name, std::vector<StoredField>& fields);

// Reads every record of a list once, in folder order, for callers that only
// look: `visit` gets an unbound record (the same object each time) holding one
// record's name and fields. The files and lenient reading of a walk, without
// binding, saving or fresh buffers per record.
void ReadEveryRecord(const RecordList& list, const std::function<void(const Record&)>& visit);

// Reads the one record that a walk of the list gives under exactly that name
// (same file, same reading), without listing the folder. False when a walk
// would not give it: no such file, or a name its file cannot hold.
bool ReadListedRecord(const RecordList& list, const std::string& name, Record& record);

// The in-memory record. Bound to a list (it has a store) or unbound; a changed
// bound record is saved by Commit, by reopening the object, by a walk moving
// on and by its destruction. An unbound record is never written.
class Record {
public:
    Record() = default;
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    // Each of these first resets the record (saving it when changed and bound).
    // Loads the record; unbound and empty (false) when its file is missing or unreadable.
    bool Open(const RecordList& list, const std::string& name);
    // Loads the record when its file exists; always bound under the name.
    void OpenOrCreate(const RecordList& list, const std::string& name);
    // Binds an empty record under the name without reading (empty name: unbound).
    void CreateNamed(const RecordList& list, const std::string& name);
    // Binds an empty record without a name; its first save numbers it 1, 2, ...
    void CreateNew(const RecordList& list);
    // Saves when changed and bound, then unbinds and empties the record.
    void Reset();

    bool IsBound() const { return store_.has_value(); }
    bool IsDirty() const { return dirty_; }
    const std::string& Name() const { return name_; }
    const std::string& StoredName() const { return storedName_; }
    const std::vector<StoredField>& Fields() const { return fields_; }

    std::string GetText(const std::string& field, const std::string& defaultValue) const;  // at most 259 bytes
    std::string GetTextAll(const std::string& field, const std::string& defaultValue) const;
    int GetInt(const std::string& field, int defaultValue) const;
    bool GetBool(const std::string& field, bool defaultValue) const;
    int64_t GetInt64(const std::string& field, int64_t defaultValue) const;

    void SetText(const std::string& field, const std::string& value);
    void SetInt(const std::string& field, int value);
    void SetInt64(const std::string& field, int64_t value);
    // A new, non-empty name; the file is renamed at the next save.
    void SetName(const std::string& name);

    // Saves when changed and bound; success at once otherwise.
    bool Commit();
    // The errno of the last save that failed (0 after a successful one), for
    // the message that tells the user why (SaveFailureCause).
    int SaveError() const { return saveError_; }

private:
    friend class RecordListStore;
    friend class RecordWalk;
    friend void ReadEveryRecord(const RecordList& list, const std::function<void(const Record&)>& visit);
    bool OpenIn(const RecordList& list, int folderFd, const std::string& name);
    void Bind(const RecordList& list);
    const StoredField* Find(const std::string& field) const;

    std::optional<RecordListStore> store_;
    std::string name_;
    std::string storedName_;
    std::vector<StoredField> fields_;
    bool dirty_ = false;
    int saveError_ = 0;
};

// A walk over the records of a list: construction positions the given record
// on the first loadable record file, Next moves on (saving the record first
// when it was changed); the walk has ended when the record is unbound (Next
// returns false). The record must outlive the walk, which commits it at its end.
class RecordWalk {
public:
    RecordWalk(const RecordList& list, Record& record);
    ~RecordWalk();
    bool Next();
    bool AtEnd() const { return !record_.IsBound(); }

private:
    RecordList list_;
    Record& record_;
    FolderIterator entries_;
    int folderFd_ = AT_FDCWD;  // the list folder, record files are opened relative to it
};
