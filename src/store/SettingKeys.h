#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include "format/RegionalSettings.h"

class Record;

// The preferences read in more than one place, each declared once: where it
// is kept, its name, its default and the values it may take. A key of section
// kOptionsSection is a field of the store's "Options" record; any other
// section is one of the per-user settings file (store/SettingsStore.h). Read
// them through the functions below, so that every reader applies the same
// default and limits.
inline constexpr char kOptionsSection[] = "Options";

struct IntSettingKey {
    // What a stored value outside the limits reads as.
    enum class Outside { Clamped, Default };
    const char* section;
    const char* name;
    int defaultValue;
    int least = INT_MIN;
    int most = INT_MAX;
    Outside outside = Outside::Clamped;

    constexpr int Limit(int value) const {
        if (outside == Outside::Default && (value < least || value > most)) return defaultValue;
        return std::clamp(value, least, most);
    }
};

struct FlagSettingKey {
    const char* section;
    const char* name;
    bool defaultValue;
};

struct TextSettingKey {
    const char* section;
    const char* name;
    const char* defaultValue;
};

namespace SettingKeys {
// Options record: idle stop (the preferences page offers 10 to 120 minutes).
inline constexpr FlagSettingKey kStopIfIdle{kOptionsSection, "StopIfIdle", true};
inline constexpr FlagSettingKey kResumeIfActive{kOptionsSection, "ResumeIfActive", true};
inline constexpr IntSettingKey kIdleMinutes{kOptionsSection, "IdleMins", 30, 10, 120};
// Options record: money and paper (0 A4, 1 Letter, 2 Legal).
inline constexpr IntSettingKey kCurrencyDigits{kOptionsSection, "CurrencyDigits", 2, 0, kMaxCurrencyDigits};
inline constexpr IntSettingKey kPaperSize{kOptionsSection, "PaperSize", 0, 0, 2, IntSettingKey::Outside::Default};
// Options record: regional formatting of money and numbers.
inline constexpr TextSettingKey kCurrencySymbol{kOptionsSection, "CurrencySymbol", "$"};
inline constexpr IntSettingKey kCurrencyOrder{kOptionsSection, "CurrencyOrder", 0};
inline constexpr TextSettingKey kDecimalSymbol{kOptionsSection, "DecimalSymbol", "."};
inline constexpr TextSettingKey kThousandsSymbol{kOptionsSection, "ThousandsSymbol", ","};
// Options record: set once the record has been seeded on the first start.
inline constexpr FlagSettingKey kOptionsSeeded{kOptionsSection, "Init", false};

// Settings file: the running task, changed together by start and stop.
inline constexpr FlagSettingKey kTaskActive{"Settings", "TaskActive", false};
inline constexpr IntSettingKey kTaskStart{"Settings", "TaskStart", 0};
inline constexpr TextSettingKey kCurrentTask{"Settings", "CurrentTask", ""};
// Settings file: the start offered for a new entry ("8:00 AM" reads as 08:00:00).
inline constexpr TextSettingKey kDefaultEntryStart{"Settings", "DefaultEntryStart", "8:00 AM"};
// Settings file: the hot key that starts and stops the current task (packed, HotKey.h).
inline constexpr FlagSettingKey kHotKeyInUse{"Settings", "CurrentTaskHotKeyInUse", false};
inline constexpr IntSettingKey kHotKey{"Settings", "CurrentTaskHotKey", 0};
}  // namespace SettingKeys

// A key of the Options record, read from that record.
int ReadOption(const Record& options, const IntSettingKey& key);
bool ReadOption(const Record& options, const FlagSettingKey& key);
std::string ReadOption(const Record& options, const TextSettingKey& key);
// A key of the settings file.
int ReadSetting(const IntSettingKey& key);
bool ReadSetting(const FlagSettingKey& key);
std::string ReadSetting(const TextSettingKey& key);
