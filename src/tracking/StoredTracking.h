#pragma once

#include "tracking/ActiveTask.h"
#include "store/DataStore.h"
#include "tracking/EntryValidation.h"

// The tracker's and the entry checks' view of a DataStore: its "Tasks"
// records and the day files of its time sheet folder.
class LDataStoreTracking : public LTrackingData {
public:
    explicit LDataStoreTracking(const DataStore& store) : store_(store) {}

    LTrackedTask ReadTask(const std::string& taskId) override;
    bool AppendEntry(const TimeSheetEntry& entry) override;

    const DataStore& Store() const { return store_; }

private:
    const DataStore& store_;
};

class LDataStoreEntryCheck : public LEntryCheckData {
public:
    LDataStoreEntryCheck(LDataStoreTracking& data, const LActiveTask& tracker) : data_(data), tracker_(tracker) {}

    std::optional<LRunningPeriod> RunningPeriod() override { return tracker_.RunningPeriod(); }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override;
    std::string TaskLabel(const std::string& taskId) override;

private:
    LDataStoreTracking& data_;
    const LActiveTask& tracker_;
};
