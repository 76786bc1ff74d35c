#include "store/RecordStore.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/DataLocations.h"
#include "store/PercentEncoding.h"

// Saving is crash-safe: the record file is locked exclusively, its present
// content merged in, and the new content written to a temporary file in the
// same folder, fsynced and renamed over the record file. A kill at any instant
// leaves the old or the new content, never a half-written file. Because the
// locked file is replaced rather than rewritten, every locker re-checks after
// locking that the path still names the file it locked (OpenAndLockCurrent)
// and starts again otherwise; so writers still exclude each other from the
// merge read to the rename, as with in-place writes. New records are still
// numbered by exclusive creation of "<n>.dat".

namespace {
constexpr size_t kMaxRecordFileBytes = 32u << 20;
constexpr const char* kExtension = ".dat";

std::string Cut(std::string text, size_t maxBytes) {
    if (text.size() > maxBytes) text.resize(maxBytes);
    return text;
}

std::string_view CutView(std::string_view text, size_t maxBytes) { return text.substr(0, maxBytes); }

void MergeFileIntoRecord(const std::vector<StoredField>& fromFile, std::vector<StoredField>& fields) {
    for (const StoredField& stored : fromFile) {
        auto same = [&](const StoredField& field) { return field.name == stored.name; };
        auto found = std::find_if(fields.begin(), fields.end(), same);
        if (found == fields.end())
            fields.push_back({stored.name, stored.value, false});
        else if (!found->changed)
            found->value = stored.value;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Lists

RecordList::RecordList(const std::string& parent, const std::string& listName) : folder_(JoinPath(parent, listName)) {
    MakeFolders(folder_, kPrivateFolderMode);
}

std::string RecordList::RecordPath(const std::string& recordName) const {
    return folder_ + "/" + RecordFileName(recordName);
}

std::string RecordList::RecordFileName(const std::string& recordName) const {
    const size_t used = folder_.size() + 1 + std::char_traits<char>::length(kExtension);
    size_t room = kMaxPathBytes > used ? kMaxPathBytes - used : 0;
    room = std::min(room, static_cast<size_t>(NAME_MAX) - std::char_traits<char>::length(kExtension));
    std::string encoded = PercentEncode(recordName);
    // A leading "." would hide the file from every walk (and clash with the
    // program's own hidden files): it is written as its escape.
    if (!encoded.empty() && encoded[0] == '.') encoded.replace(0, 1, "%2E");
    return std::string(CutEncoded(encoded, room)) + kExtension;
}

bool RecordList::Exists(const std::string& recordName) const {
    struct stat info;
    return stat(RecordPath(recordName).c_str(), &info) == 0;
}

void RecordList::Delete(const std::string& recordName) const {
    std::string path = RecordPath(recordName);
    if (unlink(path.c_str()) == 0) SyncFolderOf(path);
}

// ---------------------------------------------------------------------------
// File content

std::string FormatRecordContent(const std::vector<StoredField>& fields) {
    std::string content;
    for (const StoredField& field : fields) {
        if (!content.empty()) content += '&';
        content += PercentEncode(field.name);
        content += '=';
        content += PercentEncode(field.value);
    }
    return content;
}

namespace {
// Parses into fields, reusing the storage of the fields it already holds
// (walks read thousands of records into the same buffers).
void ParseRecordContentInto(const std::string& content, std::vector<StoredField>& fields) {
    size_t count = 0;
    size_t position = 0;
    while (position < content.size()) {
        if (count == fields.size()) fields.emplace_back();
        StoredField& field = fields[count];
        field.name.clear();
        field.value.clear();
        field.changed = false;
        PercentDecodeAppend(content, position, "=&", field.name);
        if (position < content.size() && content[position] == '=') {
            ++position;
            PercentDecodeAppend(content, position, "&", field.value);
        }
        if (position < content.size()) ++position;  // the "&"
        if (field.name.empty()) continue;
        if (field.name.size() > kMaxFieldNameBytes) field.name.resize(kMaxFieldNameBytes);
        ++count;
    }
    fields.resize(count);
}

// The record a listed file holds: its decoded name without the extension.
std::string RecordNameOfFile(const std::string& fileName) {
    return Cut(PercentDecode(std::string_view(fileName).substr(0, fileName.rfind('.'))), kMaxRecordNameBytes);
}

// The list's folder for opening record files relative to it; AT_FDCWD (files
// opened by their whole path) when it cannot be opened.
int OpenListFolder(const RecordList& list) {
    int fd = open(list.Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : AT_FDCWD;
}

// Reads a record file under a shared lock into fields, relative to folderFd
// (AT_FDCWD: by its whole path), with content as the buffer for its bytes.
bool ReadRecordFile(const RecordList& list, const std::string& name, int folderFd, std::string& content,
                    std::vector<StoredField>& fields) {
    const std::string path = folderFd == AT_FDCWD ? list.RecordPath(name) : list.RecordFileName(name);
    uint64_t size = 0;
    int fd = OpenForReading(folderFd, path, kRecordLockBudgetMs, size);
    if (fd < 0) return false;
    bool read = ReadAllOfSize(fd, size, content, kMaxRecordFileBytes);
    close(fd);
    if (!read) return false;
    ParseRecordContentInto(content, fields);
    return true;
}
}  // namespace

std::vector<StoredField> ParseRecordContent(const std::string& content) {
    std::vector<StoredField> fields;
    ParseRecordContentInto(content, fields);
    return fields;
}

bool LoadRecordFields(const RecordList& list, const std::string& name, std::vector<StoredField>& fields) {
    std::string content;
    return ReadRecordFile(list, name, AT_FDCWD, content, fields);
}

void ReadEveryRecord(const RecordList& list, const std::function<void(const Record&)>& visit) {
    FolderIterator entries(list.Folder(), std::string("*") + kExtension);
    const int folderFd = OpenListFolder(list);
    Record record;  // unbound, so never saved
    std::string content;
    for (std::string entry; entries.Next(entry);) {
        record.name_ = record.storedName_ = RecordNameOfFile(entry);
        if (ReadRecordFile(list, record.name_, folderFd, content, record.fields_)) visit(record);
    }
    if (folderFd >= 0) close(folderFd);
}

bool ReadListedRecord(const RecordList& list, const std::string& name, Record& record) {
    record.Reset();
    const std::string fileName = list.RecordFileName(name);
    // Walks skip dot files and give the decoded (possibly cut) file name.
    if (fileName[0] == '.' || RecordNameOfFile(fileName) != name) return false;
    return record.Open(list, name);
}

// ---------------------------------------------------------------------------
// Saving

void RecordListStore::RenameFile(Record& record) const {
    if (record.storedName_.empty() || record.storedName_ == record.name_) return;
    // On failure (a file of the new name exists) the record keeps its old file this time.
    if (PlaceWithoutReplacing(list_.RecordPath(record.storedName_), list_.RecordPath(record.name_)))
        record.storedName_ = record.name_;
}

namespace {
// The highest number given to a new record of the list, kept in a hidden file
// of the list folder so that a deleted record's number is never given again
// (entries restored from a backup or copied from elsewhere would otherwise
// land on an unrelated new task). Held locked while a number is chosen.
class NumberMark {
public:
    explicit NumberMark(const RecordList& list) {
        fd_ = OpenAndLockCurrent(list.Folder() + "/" + kNumberMarkFile, O_RDWR | O_CREAT, kPrivateFileMode,
                                 LockKind::Exclusive, kRecordLockBudgetMs);
    }
    ~NumberMark() {
        if (fd_ >= 0) close(fd_);
    }
    NumberMark(const NumberMark&) = delete;
    NumberMark& operator=(const NumberMark&) = delete;

    int64_t Read() const {
        std::string text;
        if (fd_ < 0 || !ReadAll(fd_, text, 64)) return 0;
        return SaturatedNumber(text);
    }
    // Only ever raised, and the longer number written over the shorter, so a
    // kill mid-write cannot lower it.
    void Raise(int64_t number) const {
        if (fd_ < 0 || number <= Read()) return;
        const std::string text = std::to_string(number);
        if (pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
            (void)!ftruncate(fd_, static_cast<off_t>(text.size()));
    }

    // The leading decimal digits of text, held at INT64_MAX.
    static int64_t SaturatedNumber(std::string_view text) {
        int64_t number = 0;
        for (char c : text) {
            if (c < '0' || c > '9') break;
            if (number > (INT64_MAX - (c - '0')) / 10) return INT64_MAX;
            number = number * 10 + (c - '0');
        }
        return number;
    }

private:
    static constexpr const char* kNumberMarkFile = ".last-number";
    int fd_ = -1;
};

// The highest numbered record file of the list (0 when none): lists written
// before the mark existed, or a mark lost with a copied folder, still never
// give out a number in use or below one.
int64_t HighestNumberedRecord(const RecordList& list) {
    int64_t highest = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(list.Folder(), error)) {
        const std::string name = entry.path().filename().string();
        const size_t digits = name.find_first_not_of("0123456789");
        if (digits == 0 || digits == std::string::npos || name.compare(digits, std::string::npos, kExtension) != 0)
            continue;
        highest = std::max(highest, NumberMark::SaturatedNumber(name));
    }
    return highest;
}
}  // namespace

bool RecordListStore::SaveNew(Record& record) const {
    // Written whole under a temporary name, then put in place under the first
    // free number above every number given before: a kill never leaves an
    // empty or half-written record, and two writers never share a number.
    const std::string temporary =
        WriteTemporaryFile(list_.Folder(), FormatRecordContent(record.fields_), kPrivateFileMode);
    if (temporary.empty()) return false;
    const NumberMark mark(list_);
    const int64_t start = std::max(mark.Read(), HighestNumberedRecord(list_));
    for (int64_t number = start; number < INT64_MAX;) {
        const std::string name = std::to_string(++number);
        if (PlaceWithoutReplacing(temporary, list_.RecordPath(name))) {
            mark.Raise(number);
            record.name_ = record.storedName_ = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    RemoveKeepingError(temporary);
    return false;
}

bool RecordListStore::SaveNamed(Record& record) const {
    RenameFile(record);
    const std::string path = list_.RecordPath(record.storedName_.empty() ? record.name_ : record.storedName_);
    // The file is merged and replaced when it exists, else made whole and put
    // in place; another process may make or remove it in between, hence the retries.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = OpenAndLockCurrent(path, O_RDWR, 0, LockKind::Exclusive, kRecordLockBudgetMs);
        if (fd >= 0) {
            std::string content;
            // A file that cannot be read is not overwritten: its fields would be lost.
            bool written = ReadAll(fd, content, kMaxRecordFileBytes);
            if (written) {
                MergeFileIntoRecord(ParseRecordContent(content), record.fields_);
                written = ReplaceFileAtomically(path, FormatRecordContent(record.fields_), kPrivateFileMode);
            }
            const int error = errno;
            close(fd);
            errno = error;
            if (written && record.storedName_.empty()) record.storedName_ = record.name_;
            return written;
        }
        if (errno != ENOENT) return false;
        const std::string temporary =
            WriteTemporaryFile(list_.Folder(), FormatRecordContent(record.fields_), kPrivateFileMode);
        if (temporary.empty()) return false;
        if (PlaceWithoutReplacing(temporary, path)) {
            if (record.storedName_.empty()) record.storedName_ = record.name_;
            return true;
        }
        RemoveKeepingError(temporary);
        if (errno != EEXIST) return false;
    }
    return false;
}

bool RecordListStore::Save(Record& record) {
    const bool saved = record.name_.empty() ? SaveNew(record) : SaveNamed(record);
    record.saveError_ = saved ? 0 : errno;
    if (saved) {
        for (StoredField& field : record.fields_) field.changed = false;
    }
    return saved;
}

// ---------------------------------------------------------------------------
// The record

Record::~Record() { Reset(); }

void Record::Reset() {
    Commit();
    store_.reset();
    name_.clear();
    storedName_.clear();
    fields_.clear();
    dirty_ = false;
}

void Record::Bind(const RecordList& list) { store_.emplace(list); }

bool Record::Open(const RecordList& list, const std::string& name) { return OpenIn(list, AT_FDCWD, name); }

bool Record::OpenIn(const RecordList& list, int folderFd, const std::string& name) {
    Reset();
    std::string cut = Cut(name, kMaxRecordNameBytes);
    std::string content;
    if (!ReadRecordFile(list, cut, folderFd, content, fields_)) return false;
    Bind(list);
    name_ = storedName_ = cut;
    return true;
}

void Record::OpenOrCreate(const RecordList& list, const std::string& name) {
    Reset();
    name_ = Cut(name, kMaxRecordNameBytes);
    if (LoadRecordFields(list, name_, fields_)) storedName_ = name_;
    Bind(list);
}

void Record::CreateNamed(const RecordList& list, const std::string& name) {
    Reset();
    if (name.empty()) return;
    name_ = Cut(name, kMaxRecordNameBytes);
    Bind(list);
}

void Record::CreateNew(const RecordList& list) {
    Reset();
    Bind(list);
}

const StoredField* Record::Find(const std::string& field) const {
    std::string_view name = CutView(field, kMaxFieldNameBytes);
    for (const StoredField& candidate : fields_)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

std::string Record::GetText(const std::string& field, const std::string& defaultValue) const {
    const StoredField* found = Find(field);
    return std::string(CutView(found ? found->value : defaultValue, kMaxTextBytes));
}

std::string Record::GetTextAll(const std::string& field, const std::string& defaultValue) const {
    const StoredField* found = Find(field);
    return found ? found->value : defaultValue;
}

int Record::GetInt(const std::string& field, int defaultValue) const {
    const StoredField* found = Find(field);
    if (!found) return defaultValue;
    long long value = std::strtoll(found->value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool Record::GetBool(const std::string& field, bool defaultValue) const {
    return GetInt(field, defaultValue ? 1 : 0) != 0;
}

int64_t Record::GetInt64(const std::string& field, int64_t defaultValue) const {
    const StoredField* found = Find(field);
    if (!found || found->value.empty()) return defaultValue;
    const std::string& text = found->value;
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint64_t magnitude = 0;
    constexpr auto kMost = static_cast<uint64_t>(INT64_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<uint64_t>(text[i] - '0');
        // Checked before multiplying: the product itself could wrap past 2^64.
        if (magnitude > (kMost - digit) / 10) {
            magnitude = kMost;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    auto value = static_cast<int64_t>(magnitude);
    return negative ? -value : value;
}

void Record::SetText(const std::string& field, const std::string& value) {
    std::string name = Cut(field, kMaxFieldNameBytes);
    auto found = std::find_if(fields_.begin(), fields_.end(), [&](const StoredField& f) { return f.name == name; });
    if (found == fields_.end()) {
        fields_.push_back({name, value, true});
    } else {
        if (found->value == value) return;
        found->value = value;
        found->changed = true;
    }
    dirty_ = true;
}

void Record::SetInt(const std::string& field, int value) { SetText(field, std::to_string(value)); }

void Record::SetInt64(const std::string& field, int64_t value) { SetText(field, std::to_string(value)); }

void Record::SetName(const std::string& name) {
    std::string cut = Cut(name, kMaxRecordNameBytes);
    if (cut.empty() || cut == name_) return;
    name_ = cut;
    dirty_ = true;
}

bool Record::Commit() {
    if (!dirty_ || !store_) return true;
    if (!store_->Save(*this)) return false;
    dirty_ = false;
    return true;
}

// ---------------------------------------------------------------------------
// Walks

RecordWalk::RecordWalk(const RecordList& list, Record& record)
    : list_(list),
      record_(record),
      entries_(list.Folder(), std::string("*") + kExtension),
      folderFd_(OpenListFolder(list)) {
    Next();
}

RecordWalk::~RecordWalk() {
    record_.Commit();
    if (folderFd_ >= 0) close(folderFd_);
}

bool RecordWalk::Next() {
    record_.Commit();
    std::string entry;
    while (entries_.Next(entry)) {
        if (record_.OpenIn(list_, folderFd_, RecordNameOfFile(entry))) return true;
    }
    record_.Reset();
    return false;
}
