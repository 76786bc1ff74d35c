#pragma once

#include <filesystem>
#include <string>

#include "reports/ReportData.h"
#include "support/TempHome.h"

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
