#include "store/SettingsStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "store/Base64.h"
#include "store/Blowfish.h"
#include "store/DataLocations.h"
#include "store/PercentEncoding.h"

// The settings file holds one preference per line: the percent-encoded name
// ("Section/Key"), "=", the percent-encoded value. Readers take the file as it
// stands (it is only ever replaced whole, by rename); writers hold the lock
// file exclusively from their re-read to the rename, so two processes that
// change different keys at the same moment both keep their change.

namespace {
constexpr size_t kMaxValueBytes = 259;
constexpr size_t kMaxPreferenceNameBytes = 519;
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr int kLockBudgetMs = 10000;
constexpr const char* kHiddenKey = "dycyzmnqslgjr9293";

using Preferences = std::map<std::string, std::string>;

std::string SettingsFile() { return SettingsFolder() + "/preferences"; }
std::string LockFile() { return SettingsFolder() + "/preferences.lock"; }

std::string PreferenceName(const std::string& section, const std::string& key) {
    std::string name = section;
    if (name.empty() || name.back() != '/') name += '/';
    name += key;
    if (name.size() > kMaxPreferenceNameBytes) name.resize(kMaxPreferenceNameBytes);
    return name;
}

// Encoded names and values never hold a raw line end or "=", so a damaged
// line (a cut escape, stray bytes) stays within its own line.
Preferences ParsePreferences(std::string_view content) {
    Preferences preferences;
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        size_t equals = line.find('=');
        std::string name = PercentDecode(line.substr(0, equals));
        std::string value = equals == std::string_view::npos ? "" : PercentDecode(line.substr(equals + 1));
        if (!name.empty()) preferences[name] = value;
    }
    return preferences;
}

std::string FormatPreferences(const Preferences& preferences) {
    std::string content;
    for (const auto& [name, value] : preferences) content += PercentEncode(name) + "=" + PercentEncode(value) + "\n";
    return content;
}

// False when the file exists but cannot be read (or is absurdly large); a
// missing file is simply empty.
bool ReadPreferences(Preferences& preferences) {
    std::string content;
    if (!ReadWholeFile(SettingsFile(), content, kMaxFileBytes)) {
        preferences.clear();
        return errno == ENOENT;
    }
    preferences = ParsePreferences(content);
    return true;
}

// Locks out other writers, re-reads the file, applies the change and replaces
// the file (on disk before returning) unless the change left it as it was. A
// lock that cannot be had within the budget does not stop the write. Returns
// whether the change is on disk (errno tells why not).
bool ChangePreferences(const std::function<void(Preferences&)>& change) {
    std::string folder = SettingsFolder();
    MakePrivateFolder(folder);
    int lock = open(LockFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) LockWithBudget(lock, LockKind::Exclusive, kLockBudgetMs);
    // A file that exists but cannot be read is left alone rather than replaced by the change alone.
    Preferences preferences;
    bool written = ReadPreferences(preferences);
    if (written) {
        const Preferences before = preferences;
        change(preferences);
        if (preferences != before)
            written = ReplaceFileAtomically(SettingsFile(), FormatPreferences(preferences), 0600);
    }
    const int error = errno;
    if (lock >= 0) close(lock);
    errno = error;
    return written;
}

std::string Encipher(const std::string& text) {
    // At least one zero byte of padding, so the reader finds the end of the text.
    std::string buffer = text;
    buffer.resize((text.size() + 8) / 8 * 8, '\0');
    Blowfish cipher(kHiddenKey);
    for (size_t i = 0; i < buffer.size(); i += 8) cipher.EncipherBlock(reinterpret_cast<unsigned char*>(&buffer[i]));
    return EncodeBase64(buffer, 76);
}

std::string Decipher(const std::string& encoded) {
    std::string buffer = DecodeBase64(encoded);
    buffer.resize((buffer.size() + 7) / 8 * 8, '\0');
    Blowfish cipher(kHiddenKey);
    for (size_t i = 0; i < buffer.size(); i += 8) cipher.DecipherBlock(reinterpret_cast<unsigned char*>(&buffer[i]));
    return buffer.substr(0, buffer.find('\0'));
}
}  // namespace

SettingsSnapshot::SettingsSnapshot() { ReadPreferences(preferences_); }

std::optional<std::string> SettingsSnapshot::Raw(const std::string& section, const std::string& key) const {
    auto found = preferences_.find(PreferenceName(section, key));
    if (found == preferences_.end()) return std::nullopt;
    return found->second;
}

std::string SettingsSnapshot::Get(const std::string& section, const std::string& key, const std::string& defaultValue,
                                  bool* existed) const {
    std::optional<std::string> value = Raw(section, key);
    if (existed) *existed = value.has_value();
    if (!value || value->empty()) return defaultValue;
    if (value->size() > kMaxValueBytes) value->resize(kMaxValueBytes);
    return *value;
}

int SettingsSnapshot::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    std::string value = Get(section, key, "");
    if (value.empty()) return defaultValue;
    long long number = std::strtoll(value.c_str(), nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

bool SettingsSnapshot::GetFlag(const std::string& section, const std::string& key, bool defaultValue) const {
    std::string value = Get(section, key, "");
    if (value.empty()) return defaultValue;
    return value[0] != '0';
}

bool EditSettings(const std::vector<SettingEdit>& edits) {
    return ChangePreferences([&](Preferences& preferences) {
        for (const SettingEdit& edit : edits) {
            const std::string name = PreferenceName(edit.section, edit.key);
            if (edit.text)
                preferences[name] = *edit.text;
            else
                preferences.erase(name);
        }
    });
}

std::string GetSetting(const std::string& section, const std::string& key, const std::string& defaultValue,
                       bool* existed) {
    return SettingsSnapshot().Get(section, key, defaultValue, existed);
}

bool SetSetting(const std::string& section, const std::string& key, const std::string& text) {
    return EditSettings({{section, key, text}});
}

bool DeleteSetting(const std::string& section, const std::string& key) {
    return EditSettings({{section, key, std::nullopt}});
}

int GetIntSetting(const std::string& section, const std::string& key, int defaultValue) {
    return SettingsSnapshot().GetInt(section, key, defaultValue);
}

bool SetIntSetting(const std::string& section, const std::string& key, int value) {
    return SetSetting(section, key, std::to_string(value));
}

bool GetFlagSetting(const std::string& section, const std::string& key, bool defaultValue) {
    return SettingsSnapshot().GetFlag(section, key, defaultValue);
}

bool SetFlagSetting(const std::string& section, const std::string& key, bool value) {
    return SetSetting(section, key, value ? "1" : "0");
}

std::string GetHiddenSetting(const std::string& section, const std::string& key, const std::string& defaultValue) {
    const SettingsSnapshot settings;
    std::string stored = settings.Raw(section, "__" + key).value_or("");
    if (stored.empty()) stored = settings.Raw(section, "_" + key).value_or("");
    if (stored.empty()) return settings.Get(section, key, defaultValue);
    return Decipher(stored);
}

SettingEdit HiddenSettingEdit(const std::string& section, const std::string& key, const std::string& text) {
    // Not cut to 259 bytes: a cut encoding would lose the end of a long password.
    return {section, "__" + key, Encipher(text)};
}

bool SetHiddenSetting(const std::string& section, const std::string& key, const std::string& text) {
    return EditSettings({HiddenSettingEdit(section, key, text)});
}
