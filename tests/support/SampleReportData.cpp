/*
 * Builds test data through the store's own records and time sheet files: accounts with hourly
 * rates, tasks and sub tasks from constant tables, and entries appended for the user "tester".
 * SampleReportData walks its two tables in order with one seed that grows by one per task, so the
 * data comes out the same on every run.
 */
#include "support/SampleReportData.h"

#include <cstdio>
#include <vector>

#include "store/TimeSheetFile.h"

namespace {
struct SampleTask {
    const char* name;
    std::vector<const char*> subTasks;
    const char* notes;
};

std::string DayOfMarch(int day) {
    char text[16];
    // %.2d zero-pads to two digits, so day 5 gives "2026-03-05".
    std::snprintf(text, sizeof text, "2026-03-%.2d", day);
    return text;
}

// Spreads entries of the task over working days: start times and lengths vary
// with the task's position so the report does not look machine-made.
void AddWork(TestDataStore& data, const std::string& taskId, int seed, int entries) {
    static const char* const kStarts[] = {"08:30:00", "09:15:00", "10:00:00", "11:20:00",
                                          "13:00:00", "14:10:00", "15:30:00", "16:45:00"};
    static const int kLengths[] = {1800, 2700, 3600, 5400, 7200, 900, 4500, 6300};
    for (int i = 0; i < entries; ++i) {
        // Days run from 2 to 28 before the weekend shift and 2 to 30 after; e.g. seed 2, i 0 gives
        // 2 + 6 = 8, a Sunday, moved to Monday 9.
        int day = 2 + (seed * 3 + i * 5) % 27;
        // 1 March 2026 is a Sunday: move Saturdays and Sundays to the Monday.
        if (day % 7 == 0) day += 2;
        if (day % 7 == 1) day += 1;
        // The length index is offset by an extra seed from the start index, so different tasks
        // pair starts with lengths differently; seed 1, i 0 gives 09:15:00 for 3600 s.
        AddTestEntry(data, DayOfMarch(day), taskId, kStarts[(seed + i) % 8], kLengths[(seed * 2 + i) % 8]);
    }
}
}  // namespace

void AddDesignWork(TestDataStore& data) {
    data.AddAccount("Acme", 10000);
    const std::string design = data.AddTask("Design", "Acme");
    const std::string mockups = data.AddTask("Mockups", "Acme", design);
    // The notes hold a \r\n line break, giving two lines.
    SetTaskNotes(data, design, "Home page\r\nand contact form");
    AddTestEntry(data, "2026-03-05", design, "09:00:00", 3600, "Kick-off");
    AddTestEntry(data, "2026-03-06", mockups, "14:00:00", 1800);
}

void SetTaskNotes(TestDataStore& data, const std::string& taskId, const std::string& notes) {
    Record task;
    task.Open(data.store.tasks, taskId);
    task.SetText(kFieldNotes, notes);
    task.Commit();
}

void AddTestEntry(TestDataStore& data, const std::string& date, const std::string& taskId, const std::string& start,
                  int seconds, const std::string& notes) {
    // Each entry is appended as the user "tester", the login name TempHome sets.
    AppendEntry(data.store.timeSheets, {date, "tester", taskId, start, seconds, notes});
}

SampleReportData::SampleReportData(TestDataStore& data) {
    data.AddAccount(kClient, 9500);
    data.AddAccount(kOtherClient, 12000);
    const std::vector<SampleTask> acme = {
        {"Website Redesign",
         {"Discovery workshop", "Information architecture", "Wireframes", "Visual design", "Front-end build",
          "Content migration", "Accessibility review", "QA and launch"},
         "Fixed scope per\r\nproposal P-2026-014\r\n(signed 12 Feb)"},
        {"Mobile App",
         {"User research", "Clickable prototype", "iOS build", "Android build", "Store release"},
         "Phase 1 of 2"},
        {"Support Retainer", {"Bug fixes", "Hosting and monitoring", "Monthly report"}, "10 hours a month"},
        {"Brand Guidelines", {"Logo refresh", "Typography", "Colour palette"}, ""},
    };
    const std::vector<SampleTask> northwind = {
        {"Inventory Dashboard", {"Data model", "Charts", "Export to Excel", "User training"}, "Quote Q-88"},
        {"Consulting", {}, "Ad hoc advice, billed hourly"},
    };
    int seed = 0;
    auto addTasks = [&](const std::vector<SampleTask>& tasks, const char* account) {
        for (const SampleTask& base : tasks) {
            const std::string baseId = data.AddTask(base.name, account);
            // Empty notes are skipped, so such a task gets no notes written.
            if (*base.notes) SetTaskNotes(data, baseId, base.notes);
            // The first base task created, the first of the first table, becomes websiteTaskId.
            if (websiteTaskId.empty()) websiteTaskId = baseId;
            // ++seed gives each task, base or sub, its own seed in creation order; base tasks get
            // two entries and sub tasks three.
            AddWork(data, baseId, ++seed, 2);
            for (const char* sub : base.subTasks) AddWork(data, data.AddTask(sub, account, baseId), ++seed, 3);
        }
    };
    addTasks(acme, kClient);
    addTasks(northwind, kOtherClient);
    // Bare durations typed in afterwards, with notes of their own.
    AddTestEntry(data, "2026-03-04", websiteTaskId, "", 1800, "Call with marketing");
    AddTestEntry(data, "2026-03-18", websiteTaskId, "", 2700, "Travel to client site");
}
