/*
 * Maps each declared key to where it is stored. Options-record keys go through the Record getters
 * and setters, and settings-file keys go through a SettingsSnapshot or a SettingsChange batch.
 * Integer reads pass through the key's Limit, so every caller sees the same clamping or default.
 */
#include "store/SettingKeys.h"

#include "store/RecordStore.h"

int ReadOption(const Record& options, const IntSettingKey& key) {
    // Limit applies after the default: kIdleMinutes stored as 5 reads as 10, and kPaperSize stored
    // as 7 reads as its default 0.
    return key.Limit(options.GetInt(key.name, key.defaultValue));
}

bool ReadOption(const Record& options, const FlagSettingKey& key) {
    return options.GetBool(key.name, key.defaultValue);
}

std::string ReadOption(const Record& options, const TextSettingKey& key) {
    return options.GetText(key.name, key.defaultValue);
}

int64_t ReadOption(const Record& options, const Int64SettingKey& key) {
    return options.GetInt64(key.name, key.defaultValue);
}

void WriteOption(Record& options, const IntSettingKey& key, int value) { options.SetInt(key.name, value); }

// Flags are stored as the integers 1 and 0.
void WriteOption(Record& options, const FlagSettingKey& key, bool value) { options.SetInt(key.name, value ? 1 : 0); }

void WriteOption(Record& options, const TextSettingKey& key, const std::string& value) {
    options.SetText(key.name, value);
}

void WriteOption(Record& options, const Int64SettingKey& key, int64_t value) { options.SetInt64(key.name, value); }

RuntimeSettingKey<IntSettingKey> ColumnWidthKey(const std::string& list, int column) {
    // ColumnWidthKey("AccountList", 2) gives section "AccountList", name "ColumnWidth2" and
    // default -1. The key's section and name point into its own strings, so it cannot be copied.
    return {SettingKeys::kColumnWidth, list, SettingKeys::kColumnWidth.name + std::to_string(column)};
}

// Each call takes a fresh snapshot, so two such reads may see different file states; related keys
// should be read from one snapshot.
int ReadSetting(const IntSettingKey& key) { return ReadSetting(SettingsSnapshot(), key); }

bool ReadSetting(const FlagSettingKey& key) { return ReadSetting(SettingsSnapshot(), key); }

std::string ReadSetting(const TextSettingKey& key) { return ReadSetting(SettingsSnapshot(), key); }

std::string ReadSetting(const HiddenSettingKey& key) { return GetHiddenSetting(key.section, key.name, ""); }

int ReadSetting(const SettingsSnapshot& settings, const IntSettingKey& key) {
    return key.Limit(settings.GetInt(key.section, key.name, key.defaultValue));
}

bool ReadSetting(const SettingsSnapshot& settings, const FlagSettingKey& key) {
    return settings.GetFlag(key.section, key.name, key.defaultValue);
}

std::string ReadSetting(const SettingsSnapshot& settings, const TextSettingKey& key) {
    return settings.Get(key.section, key.name, key.defaultValue);
}

SettingsChange& SettingsChange::Set(const IntSettingKey& key, int value) {
    edits_.push_back({key.section, key.name, std::to_string(value)});
    return *this;
}

SettingsChange& SettingsChange::Set(const FlagSettingKey& key, bool value) {
    edits_.push_back({key.section, key.name, value ? "1" : "0"});
    return *this;
}

SettingsChange& SettingsChange::Set(const TextSettingKey& key, const std::string& value) {
    edits_.push_back({key.section, key.name, value});
    return *this;
}

SettingsChange& SettingsChange::Set(const HiddenSettingKey& key, const std::string& value) {
    edits_.push_back(HiddenSettingEdit(key.section, key.name, value));
    return *this;
}

// With no edits this returns true without touching the settings file.
bool SettingsChange::Write() const { return edits_.empty() || EditSettings(edits_); }
