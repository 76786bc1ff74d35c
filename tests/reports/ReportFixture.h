#pragma once

#include <filesystem>
#include <string>

#include "reports/ReportTable.h"
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"
#include "tracking/EntryTime.h"
#include "support/TempHome.h"

// From 00:00:00 of the first day to 23:59:59 of the last.
inline ReportPeriod PeriodOf(const std::string& first, const std::string& last, const std::string& account = "All",
                             const std::string& task = "All") {
    ReportPeriod period;
    period.start = EntryStartTime(first, "00:00:00");
    period.end = EntryStartTime(last, "23:59:59");
    period.account = account;
    period.task = task;
    return period;
}

// The rows as their cells joined by "|", bold rows marked with a leading "*"
// when asked.
inline std::vector<std::string> RowTexts(const ReportTable& table, bool markBold) {
    std::vector<std::string> rows;
    for (const ReportRow& row : table.Rows()) {
        std::string text = markBold && row.style == kRowBold ? "*" : "";
        for (std::size_t i = 0; i < row.cells.size(); ++i) text += (i ? "|" : "") + row.cells[i].text;
        rows.push_back(text);
    }
    return rows;
}

// A temporary home with the user "tester", day files written through the
// store, and task records given in folder order.
class ReportFixture {
public:
    ReportFixture() {
        data.folders = {home.DataFolder() + "/TimeSheets", home.CacheHome() + "/com.orvanesoft.stintwise"};
        data.user = "tester";
        std::filesystem::create_directories(home.DataFolder());
        std::filesystem::create_directories(data.folders.cache);
    }

    // Adds an entry of the user to its day file.
    void Entry(const std::string& date, const std::string& task, const std::string& start, int duration,
               const std::string& notes = "") {
        AppendEntry(data.folders, {date, data.user, task, start, duration, notes});
    }

    // Adds a task charged at its own rate, after the tasks added before it.
    void Task(const std::string& id, const std::string& name, const std::string& parent, const std::string& account,
              Money rate, const std::string& notes = "") {
        TaskInfo task;
        task.id = id;
        task.name = name;
        task.parent = parent;
        task.account = account;
        task.useAccountRate = false;
        task.rate = rate;
        task.notes = notes;
        task.fullName = parent.empty() ? name : FindReportTask(data, parent).fullName + ">" + name;
        taskList.push_back(task);
        data.tasks = TaskIndex::FromTasks(taskList);
    }

    TempHome home;
    ReportData data;
    std::vector<TaskInfo> taskList;
};
