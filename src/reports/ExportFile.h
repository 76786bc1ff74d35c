#pragma once

#include <string>
#include <string_view>

// A file written for another program (CSV export, invoice XML, report CSV):
// created when missing with mode rw-rw-rw-, locked exclusively if another
// process lets go within the budget (written anyway when it does not), then
// truncated. Output is buffered; Close puts it on disk (fsync) and tells
// whether every byte got there.
class ExportFile {
public:
    ExportFile() = default;
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool Open(const std::string& path, int lockBudgetMs);
    void Write(std::string_view bytes);
    bool Close();
    // Closes the file and deletes it (a cancelled export leaves nothing).
    void Discard();

private:
    bool Flush();

    int fd_ = -1;
    std::string path_;
    std::string buffer_;
    bool failed_ = false;
};

// Whether a file exists at the path and another process holds a lock on it.
bool IsFileLockedByAnotherProcess(const std::string& path);
