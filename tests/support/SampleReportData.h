#pragma once

#include <string>

#include "support/TestDataStore.h"

// A month of realistic work for two clients (March 2026): base tasks with
// sub tasks, notes (one of three lines), several entries a day and a few bare
// durations. Enough for a task activity report of two A4 pages; used for the
// screenshots and the page-level checks of reports, their window and `stint`.
struct SampleReportData {
    static constexpr const char* kFirstDay = "2026-03-01";
    static constexpr const char* kLastDay = "2026-03-31";
    static constexpr const char* kClient = "Acme Corporation";
    static constexpr const char* kOtherClient = "Northwind Traders";

    explicit SampleReportData(TestDataStore& data);

    std::string websiteTaskId;  // "Website Redesign", a base task of Acme Corporation
};

// The smallest report worth checking cell by cell: the account "Acme" at
// 100.00 an hour with the base task Design (1:00:00 of its own on 5 March 2026,
// notes on two lines) and its sub task Mockups (0:30:00 on 6 March).
void AddDesignWork(TestDataStore& data);
// Sets the "Notes" of a task record.
void SetTaskNotes(TestDataStore& data, const std::string& taskId, const std::string& notes);
// Appends an entry of the user "tester".
void AddTestEntry(TestDataStore& data, const std::string& date, const std::string& taskId, const std::string& start,
                  int seconds, const std::string& notes = "");
