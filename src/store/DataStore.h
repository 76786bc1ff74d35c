#pragma once

#include <string>

#include "format/RegionalSettings.h"
#include "store/RecordStore.h"
#include "store/TimeSheetFile.h"

// The program's data on disk: the record lists "Accounts", "Tasks" and
// "Options" and the "TimeSheets" folder in the application data folder, the
// login name whose entries are read and written, and the money format.
struct DataStore {
    std::string dataFolder;
    RecordList accounts;
    RecordList tasks;
    RecordList options;
    TimeSheetFolders timeSheets;
    std::string user;
    RegionalSettings regional;
};

// A store over the given folders (tests, benchmarks, tools). The regional
// settings keep their defaults until LoadRegionalSettings.
DataStore MakeDataStore(const std::string& dataFolder, const std::string& cacheFolder, const std::string& user);
// The store of the user who runs the program (data locations, login name),
// with the regional settings loaded (seeded from the locale on first start).
DataStore OpenProgramDataStore();

// Record field names and defaults.
inline constexpr char kDefaultAccount[] = "Unallocated";
inline constexpr char kUntitledTask[] = "Untitled Task";
inline constexpr char kFieldHourlyRate[] = "HourlyRate";  // accounts and tasks (Money)
inline constexpr char kFieldName[] = "Name";
inline constexpr char kFieldParentTask[] = "ParentTask";
inline constexpr char kFieldFullName[] = "FullName";
inline constexpr char kFieldAccount[] = "Account";
inline constexpr char kFieldComplete[] = "Complete";
inline constexpr char kFieldClosed[] = "Closed";
inline constexpr char kFieldUseAccountHourlyRate[] = "UseAccountHourlyRate";
inline constexpr char kFieldNotes[] = "Notes";
inline constexpr char kOptionsRecord[] = "Options";
