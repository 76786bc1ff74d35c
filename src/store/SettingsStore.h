#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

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

// The settings file as it stood at one moment: values read from one snapshot
// agree with each other (a running period's flag, start and task).
class SettingsSnapshot {
public:
    SettingsSnapshot();  // reads the file

    // As GetSetting, GetIntSetting and GetFlagSetting, from this snapshot.
    std::string Get(const std::string& section, const std::string& key, const std::string& defaultValue,
                    bool* existed = nullptr) const;
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool GetFlag(const std::string& section, const std::string& key, bool defaultValue) const;
    // The whole stored value, not cut (hidden values may be longer than 259 bytes).
    std::optional<std::string> Raw(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::string> preferences_;
};

// One change of a preference: its new text, or none to delete it.
struct SettingEdit {
    std::string section;
    std::string key;
    std::optional<std::string> text;
};

// The edit that SetHiddenSetting makes.
SettingEdit HiddenSettingEdit(const std::string& section, const std::string& key, const std::string& text);

// Makes every edit in one atomic replace of the file, under the same lock as
// every other write: a reader sees all of them or none. Edits that leave the
// file as it was write nothing. Whether the edits are on disk (errno tells why not).
bool EditSettings(const std::vector<SettingEdit>& edits);
