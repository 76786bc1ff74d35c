#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "reports/ReportTable.h"
#include "reports/ReportData.h"
#include "reports/ReportPeriod.h"
#include "store/ProgressReporter.h"
#include "format/Money.h"

// Seconds x hourly rate: a cost before the division by 3600. Held in 128 bits
// so that large rates times long times cannot overflow.
using MoneySeconds = __int128;

// MoneySeconds / 3600, truncated toward zero, held within the range of Money.
Money MoneyOf(MoneySeconds cost);

struct TaskTotals {
    int64_t seconds = 0;
    int64_t instances = 0;
    MoneySeconds cost = 0;

    TaskTotals& operator+=(const TaskTotals& other);
};

// Adds up, for one user and period, the seconds and entries of every task met
// in the day files, then answers for a task alone and for the tasks below it.
// Base of the task activity report and of the CSV and invoice exports.
class ReportTotals {
public:
    // The data must outlive the object.
    ReportTotals(const ReportData& data, ReportPeriod period);
    virtual ~ReportTotals() = default;

    // Walks the user's day files of the period. Done or Cancelled (the totals
    // are then partial).
    OperationResult CalculateTotals(ProgressReporter& process);

    // The task's own entries; cost at the task's effective hourly rate.
    TaskTotals Own(const std::string& taskId) const;
    // Sum over the tasks below the task (children, their children ...).
    TaskTotals Subtree(const std::string& taskId) const;
    // Own + Subtree.
    TaskTotals Grand(const std::string& taskId) const;

    // The files of the user's time sheet folder whose name is not a date
    // (such as a copy a file-syncing program left beside a day file): not
    // counted, so that no day is counted twice.
    const std::vector<SkippedDayFile>& Skipped() const { return skipped_; }

    const ReportData& Data() const { return data_; }
    const ReportPeriod& Period() const { return period_; }

private:
    struct Count {
        int64_t seconds = 0;
        int64_t instances = 0;
    };
    bool DayInPeriod(const std::string& date) const;
    TaskTotals SubtreeOf(const std::string& taskId, std::unordered_set<std::string>& path) const;

    const ReportData& data_;
    ReportPeriod period_;
    std::string firstDay_;  // the local dates of the period's ends ("" when open)
    std::string lastDay_;
    std::unordered_map<std::string, Count> counts_;
    std::vector<SkippedDayFile> skipped_;
    mutable std::unordered_map<std::string, TaskTotals> subtreeCache_;
};
