/*
 * Builds a data store inside a fresh TempHome and creates accounts and tasks as records through
 * it.
 */
#include "support/TestDataStore.h"

#include <filesystem>

#include "tracking/TaskOperations.h"

TestDataStore::TestDataStore() {
    // The cache folder is created before the store is made on it.
    std::filesystem::create_directories(CacheFolder());
    store = MakeDataStore(home.DataFolder(), CacheFolder(), "tester");
}

std::string TestDataStore::CacheFolder() const { return home.CacheHome() + "/com.orvanesoft.stintwise"; }

void TestDataStore::AddAccount(const std::string& name, Money rate) {
    Record account;
    account.CreateNamed(store.accounts, name);
    // The rate is stored as a 64-bit integer in stored units; e.g. 10000 is the 100.00 an hour of
    // the design sample.
    account.SetInt64(kFieldHourlyRate, rate);
    account.Commit();
}

std::string TestDataStore::AddTask(const std::string& name, const std::string& account, const std::string& parent) {
    Record task;
    task.CreateNew(store.tasks);
    task.SetText(kFieldAccount, account);
    if (!parent.empty()) task.SetText(kFieldParentTask, parent);
    task.SetText(kFieldName, name);
    UpdateTaskFullName(store, task);
    // The task's ID is its record name.
    return task.Name();
}

std::string TestDataStore::RecordFile(const std::string& list, const std::string& fileName) const {
    return ReadFileBytes(store.dataFolder + "/" + list + "/" + fileName);
}
