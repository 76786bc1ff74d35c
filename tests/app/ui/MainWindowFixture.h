#pragma once

// A main window over a data store in a temporary home, with the scripted
// prompter and a set clock, and a realistic sample data set for the tests
// and the screenshots.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "support/FakeDesktopInput.h"
#include "support/TestDataStore.h"
#include "support/ui/ScriptedPrompter.h"

// Seconds since the epoch of a local date and time of day.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0);

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // Makes the window and opens it (its deferred fill included), over the
    // fake desktop unless another desktop input is given.
    void Open(bool firstRun = false, DesktopInput* desktopInput = nullptr);
    // Runs what the event loop has queued (0 ms timers, posted events).
    static void Pump();
    // One tick of the running display and of the one-second poll.
    void Tick() { window->OnTimer(3); }

    // Data helpers: an account, a task (IDs by name in `task`), an entry of the login name.
    void AddAccount(const std::string& name, Money rate) { data.AddAccount(name, rate); }
    std::string AddTask(const std::string& name, const std::string& account, const std::string& parent = "");
    void Mark(const std::string& taskId, const char* mark);
    TimeSheetEntry AddEntry(const std::string& date, const std::string& taskId, const std::string& start, int duration,
                            const std::string& notes = "");
    std::vector<TimeSheetEntry> DayEntries(const std::string& date) const;

    // The small set most tests start from: the accounts Unallocated (40.00)
    // and Acme (60.00), chosen, with the base task Design; returns its ID.
    std::string AddAcmeWithDesign();

    // The realistic sample: accounts with rates, nested tasks of several
    // accounts, marked tasks, a dozen entries on 2024-03-14 (the clock at 17:12:45).
    void AddSampleData();
    // After Open: Checkout Flow is started at 16:05 and the clock moves to 17:12:45.
    void StartSampleTask();

    // The window, as the user sees it.
    void SelectTask(const std::string& taskId);
    std::vector<std::string> TreeLines() const;  // "  Name [icon]" with two spaces per level
    std::vector<std::vector<std::string>> DayRows() const;
    void SelectRows(const std::vector<int>& rows);
    int RowOfTask(const std::string& fullName) const;  // first row whose Task cell is that; -1 when none
    void Command(int command) { window->OnCommand(command); }

    TestDataStore data;
    ScriptedPrompter prompter;
    FakeDesktopInput desktop;
    std::unique_ptr<MainWindow> window;
    std::map<std::string, std::string> task;  // name -> ID
};
