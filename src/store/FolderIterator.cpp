/*
 * Lists a folder once into memory and hands out, in listed order, the names that are not hidden,
 * not "__MACOSX", and match a case-insensitive wildcard pattern.
 */
#include "store/FolderIterator.h"

#include <dirent.h>

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
    // Iterative match with one remembered "*" (the usual glob back-tracking).
    size_t n = 0, p = 0, starPattern = std::string::npos, starName = 0;
    // Letter case is ignored for ASCII letters (patterns are ASCII), without
    // the locale lookups of tolower: folders of thousands of files are matched.
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto same = [&](char a, char b) { return fold(a) == fold(b); };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], name[n])))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (starPattern != std::string::npos) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

FolderIterator::FolderIterator(std::string folder, std::string pattern)
    : folder_(std::move(folder)), pattern_(std::move(pattern)) {}

bool FolderIterator::AcceptEntry(const std::string& entryName) const {
    if (entryName.empty() || entryName[0] == '.' || entryName == "__MACOSX") return false;
    return MatchesWildcard(entryName, pattern_);
}

bool FolderIterator::Next(std::string& entryName) {
    if (!listed_) {
        listed_ = true;
        // A folder that cannot be opened lists as empty, so Next returns false at once.
        if (DIR* folder = opendir(folder_.c_str())) {
            while (const dirent* entry = readdir(folder)) entries_.emplace_back(entry->d_name);
            closedir(folder);
        }
    }
    while (position_ < entries_.size()) {
        const std::string& candidate = entries_[position_++];
        if (AcceptEntry(candidate)) {
            entryName = candidate;
            return true;
        }
    }
    return false;
}
