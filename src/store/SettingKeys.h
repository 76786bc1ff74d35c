#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "format/RegionalSettings.h"
#include "store/SettingsStore.h"

class Record;

// Every preference the program keeps, each declared once: where it is kept,
// its name, its default and the values it may take. A key of section
// kOptionsSection is a field of the store's "Options" record; any other
// section is one of the per-user settings file (store/SettingsStore.h). Read
// and write them through the functions below, so that every reader applies
// the same default and limits. The names and sections are stored data: they
// never change.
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

// A key without limits: every stored value reads as it is.
template <class Value>
struct PlainSettingKey {
    const char* section;
    const char* name;
    Value defaultValue;
};
using FlagSettingKey = PlainSettingKey<bool>;
using TextSettingKey = PlainSettingKey<const char*>;
using Int64SettingKey = PlainSettingKey<int64_t>;  // a money amount of the Options record, in stored units

// Text kept enciphered (SetHiddenSetting); absent, it reads as "".
struct HiddenSettingKey {
    const char* section;
    const char* name;
};

// A declared key kept in a section, or under a name, made at run time (a
// window's placement, a list's column widths): the declaration gives the
// default and limits, the texts live as long as this object.
template <class Key>
class RuntimeSettingKey : public Key {
public:
    RuntimeSettingKey(const Key& declared, std::string sectionText, std::string nameText)
        : Key(declared), section_(std::move(sectionText)), name_(std::move(nameText)) {
        this->section = section_.c_str();
        this->name = name_.c_str();
    }
    RuntimeSettingKey(const RuntimeSettingKey&) = delete;
    RuntimeSettingKey& operator=(const RuntimeSettingKey&) = delete;

private:
    std::string section_;
    std::string name_;
};

namespace SettingKeys {
inline constexpr char kSettingsSection[] = "Settings";

// Options record: starting with the current task running.
inline constexpr FlagSettingKey kStartupResumeTask{kOptionsSection, "StartupResumeTask", false};
// Options record: idle stop (the preferences page offers 10 to 120 minutes).
inline constexpr FlagSettingKey kStopIfIdle{kOptionsSection, "StopIfIdle", true};
inline constexpr FlagSettingKey kResumeIfActive{kOptionsSection, "ResumeIfActive", true};
inline constexpr IntSettingKey kIdleMinutes{kOptionsSection, "IdleMins", 30, 10, 120};
// Options record: the hourly rate of new accounts and tasks, in stored money units.
inline constexpr Int64SettingKey kDefaultHourlyRate{kOptionsSection, "DefaultHourlyRate", 0};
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
inline constexpr FlagSettingKey kTaskActive{kSettingsSection, "TaskActive", false};
inline constexpr IntSettingKey kTaskStart{kSettingsSection, "TaskStart", 0};
inline constexpr TextSettingKey kCurrentTask{kSettingsSection, "CurrentTask", ""};
// A period that `stint start` began and no window has taken over yet.
inline constexpr FlagSettingKey kTaskStartedOutside{kSettingsSection, "TaskStartedOutside", false};
// Settings file: the start offered for a new entry ("8:00 AM" reads as 08:00:00).
inline constexpr TextSettingKey kDefaultEntryStart{kSettingsSection, "DefaultEntryStart", "8:00 AM"};
// Settings file: the last entry added by hand; the next one follows it.
inline constexpr IntSettingKey kLastEntryDuration{kSettingsSection, "LastEntryDuration", 1200};
inline constexpr TextSettingKey kLastEntryTime{kSettingsSection, "LastEntryTime", ""};
// Settings file: the hot key that starts and stops the current task (packed, HotKey.h).
inline constexpr FlagSettingKey kHotKeyInUse{kSettingsSection, "CurrentTaskHotKeyInUse", false};
inline constexpr IntSettingKey kHotKey{kSettingsSection, "CurrentTaskHotKey", 0};
// Settings file: the main window's task tree and account filter.
inline constexpr FlagSettingKey kShowCompletedTasks{kSettingsSection, "ShowCompletedTasks", true};
inline constexpr FlagSettingKey kShowClosedTasks{kSettingsSection, "ShowClosedTasks", true};
inline constexpr TextSettingKey kCurrentAccount{kSettingsSection, "CurrentAccount", ""};
inline constexpr FlagSettingKey kMainWindowShownAtStartup{kSettingsSection, "MainWindowShownAtStartup", true};
// Settings file: what the email and fax prompts remember.
inline constexpr TextSettingKey kReportEmail{kSettingsSection, "ReportEmail", ""};
inline constexpr FlagSettingKey kRememberReportEmail{kSettingsSection, "CheckSaveEmailBox", true};
inline constexpr TextSettingKey kReportFax{kSettingsSection, "ReportFax", ""};
// Settings file: the folder last saved to, by kind of file.
inline constexpr TextSettingKey kSavePdfFolder{kSettingsSection, "SavePDFFolder", ""};
inline constexpr TextSettingKey kSaveCsvFolder{kSettingsSection, "SaveCSVFolder", ""};
// Settings file: the installed version (-1: never installed).
inline constexpr IntSettingKey kInstallDate{kSettingsSection, "InstallDate", -1};
inline constexpr TextSettingKey kCurrentVersion{kSettingsSection, "CurrentVersion", ""};
inline constexpr TextSettingKey kPreviousVersion{kSettingsSection, "PreviousVersion", ""};
inline constexpr TextSettingKey kThanks{kSettingsSection, "Thanks", ""};  // only ever removed

// Settings file: sending email. The sender reads the two keys marked so as
// on when unset, the settings dialog as off (kEmailDialogDefault).
inline constexpr char kEmailSection[] = "Email";
inline constexpr FlagSettingKey kUseSendMail{kEmailSection, "UseSendMail", false};
inline constexpr FlagSettingKey kUseSmtpHost{kEmailSection, "UseSMTPHost", true};  // marked
inline constexpr FlagSettingKey kSendDirect{kEmailSection, "SendDirect", false};
inline constexpr TextSettingKey kSmtpHost{kEmailSection, "MailSMTPHost", ""};
inline constexpr FlagSettingKey kSmtpAuthOn{kEmailSection, "SMTPAuthOn", false};
inline constexpr TextSettingKey kSmtpUserName{kEmailSection, "SMTPUserName", ""};
inline constexpr HiddenSettingKey kSmtpPassword{kEmailSection, "SMTPPassword"};
inline constexpr FlagSettingKey kSendDirectIfDown{kEmailSection, "SMTPDownSend", true};  // marked
inline constexpr FlagSettingKey kUseTls{kEmailSection, "UseSSL", false};
inline constexpr TextSettingKey kReplyTo{kEmailSection, "ReplyToEmail", ""};
inline constexpr FlagSettingKey kEmailSettingsViewed{kEmailSection, "SetViewed", false};
inline constexpr FlagSettingKey kEmailDefaultsSet{kEmailSection, "DefaultsSet", false};
inline constexpr bool kEmailDialogDefault = false;
// Settings file: the fax gateway's domain.
inline constexpr TextSettingKey kFaxGateway{"Fax", "Gateway", ""};

// Settings file: the backup folder dialog's choice (BackupChoice) and its two destinations.
inline constexpr char kBackupSection[] = "Backup";
inline constexpr IntSettingKey kBackupChoice{kBackupSection, "Option", 0};
inline constexpr TextSettingKey kBackupNetworkFolder{kBackupSection, "NetworkFolder", ""};
inline constexpr TextSettingKey kBackupDrive{kBackupSection, "Drive", ""};
// Settings file: when the data was last backed up (its section is "Setting").
inline constexpr IntSettingKey kLastBackup{"Setting", "LastBackup", 0};

// Settings file, in a section named after the window (WindowPlacementKey).
inline constexpr char kMainWindowName[] = "MainWindow";
inline constexpr char kAccountListWindowName[] = "AccountList";
inline constexpr char kReportWindowName[] = "ReportWindow";
inline constexpr char kBackupFolderDialogName[] = "BackupFolderDialog";
inline constexpr IntSettingKey kWindowX{nullptr, "X", 0};
inline constexpr IntSettingKey kWindowY{nullptr, "Y", 0};
inline constexpr IntSettingKey kWindowWidth{nullptr, "Width", 0};
inline constexpr IntSettingKey kWindowHeight{nullptr, "Height", 0};
inline constexpr FlagSettingKey kWindowMaximized{nullptr, "Maximized", false};
// Settings file, in a section named after the list: "ColumnWidth0", ... (ColumnWidthKey).
inline constexpr IntSettingKey kColumnWidth{nullptr, "ColumnWidth", -1};  // -1: none kept
inline constexpr char kDayListName[] = "TimeSheetList";
inline constexpr char kAccountListName[] = "AccountList";
}  // namespace SettingKeys

// A window's placement key, in the section named after the window.
template <class Key>
RuntimeSettingKey<Key> WindowPlacementKey(const std::string& window, const Key& key) {
    return {key, window, key.name};
}
// The width of a list's column, in the section named after the list.
RuntimeSettingKey<IntSettingKey> ColumnWidthKey(const std::string& list, int column);

// A key of the Options record, read from that record.
int ReadOption(const Record& options, const IntSettingKey& key);
bool ReadOption(const Record& options, const FlagSettingKey& key);
std::string ReadOption(const Record& options, const TextSettingKey& key);
int64_t ReadOption(const Record& options, const Int64SettingKey& key);
// A key of the Options record, written to that record (committed by the caller).
void WriteOption(Record& options, const IntSettingKey& key, int value);
void WriteOption(Record& options, const FlagSettingKey& key, bool value);
void WriteOption(Record& options, const TextSettingKey& key, const std::string& value);
void WriteOption(Record& options, const Int64SettingKey& key, int64_t value);
// A key of the settings file, read afresh.
int ReadSetting(const IntSettingKey& key);
bool ReadSetting(const FlagSettingKey& key);
std::string ReadSetting(const TextSettingKey& key);
std::string ReadSetting(const HiddenSettingKey& key);
// A key of the settings file as one snapshot of it holds it (several keys
// read from one snapshot agree with each other).
int ReadSetting(const SettingsSnapshot& settings, const IntSettingKey& key);
bool ReadSetting(const SettingsSnapshot& settings, const FlagSettingKey& key);
std::string ReadSetting(const SettingsSnapshot& settings, const TextSettingKey& key);
// Whether the settings file holds the key at all (even empty).
template <class Key>
bool HasSetting(const SettingsSnapshot& settings, const Key& key) {
    return settings.Raw(key.section, key.name).has_value();
}

// Keys of the settings file changed together: Write() puts every change in
// one atomic replace of the file, so that no reader sees some without the
// others (a running flag with an old start). Changes that leave the file as
// it was write nothing.
class SettingsChange {
public:
    SettingsChange& Set(const IntSettingKey& key, int value);
    SettingsChange& Set(const FlagSettingKey& key, bool value);
    SettingsChange& Set(const TextSettingKey& key, const std::string& value);
    SettingsChange& Set(const HiddenSettingKey& key, const std::string& value);
    template <class Key>
    SettingsChange& Remove(const Key& key) {
        edits_.push_back({key.section, key.name, std::nullopt});
        return *this;
    }
    // Whether the changes are on disk (errno tells why not).
    bool Write() const;

private:
    std::vector<SettingEdit> edits_;
};

// One key of the settings file changed on its own.
template <class Key, class Value>
bool WriteSetting(const Key& key, const Value& value) {
    return SettingsChange().Set(key, value).Write();
}
