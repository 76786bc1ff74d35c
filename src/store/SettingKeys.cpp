#include "store/SettingKeys.h"

#include "store/RecordStore.h"
#include "store/SettingsStore.h"

int ReadOption(const Record& options, const IntSettingKey& key) {
    return key.Limit(options.GetInt(key.name, key.defaultValue));
}

bool ReadOption(const Record& options, const FlagSettingKey& key) {
    return options.GetBool(key.name, key.defaultValue);
}

std::string ReadOption(const Record& options, const TextSettingKey& key) {
    return options.GetText(key.name, key.defaultValue);
}

int ReadSetting(const IntSettingKey& key) { return key.Limit(GetIntSetting(key.section, key.name, key.defaultValue)); }

bool ReadSetting(const FlagSettingKey& key) { return GetFlagSetting(key.section, key.name, key.defaultValue); }

std::string ReadSetting(const TextSettingKey& key) { return GetSetting(key.section, key.name, key.defaultValue); }
