#pragma once

#include <string>
#include <vector>

// Whether name matches a wildcard pattern ("*" any run of characters, "?" any
// one character), letters compared without regard to case.
bool MatchesWildcard(const std::string& name, const std::string& pattern);

// Walks the entries of a folder in the order the file system lists them (no
// sorting). The listing is taken at the first call of Next, so entries that
// are created, replaced or removed during the walk (a record saved while the
// walk stands on it) never make it return a name twice.
class FolderIterator {
public:
    FolderIterator(std::string folder, std::string pattern);

    // The next accepted entry name (without folder); false at the end.
    bool Next(std::string& entryName);

    const std::string& Folder() const { return folder_; }

private:
    // No name beginning with ".", not "__MACOSX", and the name matches the pattern.
    bool AcceptEntry(const std::string& entryName) const;

    std::string folder_;
    std::string pattern_;
    std::vector<std::string> entries_;
    size_t position_ = 0;
    bool listed_ = false;
};
