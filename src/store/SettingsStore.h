#pragma once

#include <string>

// Per-user preferences addressed by section and key ("Section/Key"), text
// values. Kept in $XDG_CONFIG_HOME/com.orvanesoft.stintwise/ (mode 0600: it
// holds the hidden SMTP password). Never cached: every read goes to the file,
// and every write is on disk (fsync, atomic replace) before it returns, safe
// when two copies of the program write different keys at once.

// Every change returns whether it is on disk (errno tells why not).

// Text of at most 259 bytes; the default when absent. *existed (if given)
// tells whether the preference was there.
std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                       bool* existed = nullptr);
bool SetSetting(const std::string& section, const std::string& key, const std::string& text);
bool DeleteSetting(const std::string& section, const std::string& key);

// "%d"; absent or empty gives the default.
int GetIntSetting(const std::string& section, const std::string& key, int defaultValue);
bool SetIntSetting(const std::string& section, const std::string& key, int value);

// "1"/"0"; absent or empty gives the default, a leading "0" is false, anything else true.
bool GetFlagSetting(const std::string& section, const std::string& key, bool defaultValue);
bool SetFlagSetting(const std::string& section, const std::string& key, bool value);

// Enciphered text under "__" + key (Blowfish ECB with the program's fixed key, then Base64).
std::string GetHiddenSetting(const std::string& section, const std::string& key, const std::string& defaultValue);
bool SetHiddenSetting(const std::string& section, const std::string& key, const std::string& text);
