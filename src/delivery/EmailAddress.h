#pragma once

#include <string>
#include <vector>

// The address-list check of the email prompt and the email settings: one or
// more addresses separated by "," or ";" (one space allowed after a
// separator), each of atom characters with exactly one "@" and a dotted
// domain whose last part has at least two characters.
bool IsValidEmailList(const std::string& text);
// One address by the same rules (no separator, no list).
bool IsValidEmailAddress(const std::string& text);

// The addresses of a list separated by "," or ";", spaces around each
// removed, empty entries left out.
std::vector<std::string> SplitAddressList(const std::string& text);

// The text after the last "@"; empty when there is none.
std::string AddressDomain(const std::string& address);
