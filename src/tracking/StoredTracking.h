#pragma once

#include "tracking/RunningTask.h"
#include "store/DataStore.h"
#include "tracking/EntryValidation.h"

// The tracker's and the entry checks' view of a DataStore: its "Tasks"
// records and the day files of its time sheet folder.
class StoredTracking : public TrackingSource {
public:
    explicit StoredTracking(const DataStore& store) : store_(store) {}

    TrackedTask ReadTask(const std::string& taskId) override;
    bool AppendEntry(const TimeSheetEntry& entry) override;

    const DataStore& Store() const { return store_; }

private:
    const DataStore& store_;
};

class StoredEntryCheck : public EntryCheckSource {
public:
    StoredEntryCheck(StoredTracking& data, const RunningTask& tracker) : data_(data), tracker_(tracker) {}

    std::optional<RunningPeriod> CurrentPeriod() override { return tracker_.CurrentPeriod(); }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override;
    std::string TaskLabel(const std::string& taskId) override;

private:
    StoredTracking& data_;
    const RunningTask& tracker_;
};
