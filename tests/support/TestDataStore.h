#pragma once

#include <string>

#include "store/DataStore.h"
#include "support/TempHome.h"

// A data store in a temporary home for the login name "tester", with helpers
// that make accounts and tasks through the program's own operations.
struct TestDataStore {
    TempHome home;
    DataStore store;

    TestDataStore();
    std::string CacheFolder() const;
    // Creates the account with the rate (stored units).
    void AddAccount(const std::string& name, Money rate);
    // Creates a task (a base task when parent is empty) and returns its ID.
    std::string AddTask(const std::string& name, const std::string& account, const std::string& parent = "");
    // The whole text of a record file ("" when missing).
    std::string RecordFile(const std::string& list, const std::string& fileName) const;
};
