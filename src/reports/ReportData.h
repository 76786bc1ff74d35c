#pragma once

#include <string>
#include <vector>

#include "format/RegionalSettings.h"
#include "store/DataStore.h"
#include "tracking/TaskIndex.h"
#include "store/TimeSheetFile.h"

// Everything a report or export reads besides its period: the user's day
// files, the task and account records (each folder read once per report) and
// the money format.
struct ReportData {
    TimeSheetFolders folders;
    std::string user;  // login name whose day files are read
    RegionalSettings regional;
    TaskIndex tasks;
    std::vector<AccountInfo> accounts;
};

ReportData ReadReportData(const DataStore& store);

// The tasks whose parent is the ID, in folder order; the empty ID gives the
// base tasks.
std::vector<const TaskInfo*> ReportChildren(const ReportData& data, const std::string& parentId);
// The task with the ID; one with the record defaults ("Untitled Task", no
// account, rate 0) when there is no such record.
const TaskInfo& FindReportTask(const ReportData& data, const std::string& id);
// The name of the task's outermost existing ancestor (its own name for a base
// task). Safe against parent links that go round in a circle.
std::string BaseTaskName(const ReportData& data, const std::string& id);
// EffectiveHourlyRate of the task.
Money TaskRate(const ReportData& data, const TaskInfo& task);
