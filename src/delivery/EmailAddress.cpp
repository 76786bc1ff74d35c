/*
 * Checks email addresses and address lists against a simple character rule, and splits lists into
 * single addresses. IsValidEmailList and IsValidEmailAddress share IsValidAddress.
 * SplitAddressList is lenient: it trims spaces and tabs and drops empty entries instead of
 * failing.
 */
#include "delivery/EmailAddress.h"

#include <cstring>

namespace {

bool IsAtomCharacter(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

bool IsSeparator(char c) { return c == ',' || c == ';'; }

bool IsValidAddress(const std::string& address) {
    size_t at = std::string::npos;
    size_t lastDot = std::string::npos;
    for (size_t index = 0; index < address.size(); ++index) {
        char c = address[index];
        // An "@" or "." must directly follow an atom character, which rules out a leading dot,
        // "..", ".@" and "@.".
        bool followsAtom = index > 0 && IsAtomCharacter(address[index - 1]);
        if (c == '@') {
            if (at != std::string::npos || !followsAtom) return false;
            at = index;
        } else if (c == '.') {
            if (!followsAtom) return false;
            lastDot = index;
        } else if (!IsAtomCharacter(c)) {
            return false;
        }
    }
    if (at == std::string::npos || lastDot == std::string::npos || lastDot < at) return false;
    return address.size() - lastDot - 1 >= 2;
}

std::string TrimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool IsValidEmailList(const std::string& text) {
    if (text.empty()) return false;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        if (!IsValidAddress(text.substr(start, end - start))) return false;
        if (end == text.size()) return true;
        start = end + 1;
        // One space after a separator is skipped. A second space, or a trailing separator that
        // leaves an empty address, makes the list invalid.
        if (start < text.size() && text[start] == ' ') ++start;
    }
}

bool IsValidEmailAddress(const std::string& text) { return IsValidAddress(text); }

std::vector<std::string> SplitAddressList(const std::string& text) {
    std::vector<std::string> addresses;
    size_t start = 0;
    // The <= lets an empty entry after a trailing separator be read and dropped; "a; ;b" gives
    // {"a","b"}.
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::string address = TrimSpaces(text.substr(start, end - start));
        if (!address.empty()) addresses.push_back(address);
        start = end + 1;
    }
    return addresses;
}

std::string AddressDomain(const std::string& address) {
    size_t at = address.rfind('@');
    return at == std::string::npos ? "" : address.substr(at + 1);
}
