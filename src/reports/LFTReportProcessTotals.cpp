/*
 * Collects per-task time totals for a report period. CalculateTotals walks every day file of the
 * user, skips days outside the period, and adds each entry's duration and count to counts_ under
 * its task ID. Own prices a task's counted seconds at its rate, Subtree sums Own over all
 * descendants with a memo in subtreeCache_, and Grand adds the two. CalculateTotals must run
 * before the lookups; it clears both maps, so a rerun starts fresh.
 */
#include "reports/LFTReportProcessTotals.h"

#include <limits>

#include "store/EntryTime.h"

Money MoneyOf(MoneySeconds cost) {
    // The cost is seconds times an hourly rate, so dividing by 3600 gives money. For example, 5400
    // s at 2000 makes 10800000, which gives 3000. Results beyond Money's range are clamped rather
    // than wrapped.
    MoneySeconds money = cost / 3600;
    if (money > std::numeric_limits<Money>::max()) return std::numeric_limits<Money>::max();
    if (money < std::numeric_limits<Money>::min()) return std::numeric_limits<Money>::min();
    return static_cast<Money>(money);
}

TaskTotals& TaskTotals::operator+=(const TaskTotals& other) {
    seconds += other.seconds;
    instances += other.instances;
    cost += other.cost;
    return *this;
}

LFTReportProcessTotals::LFTReportProcessTotals(const ReportData& data, ReportPeriod period)
    : data_(data), period_(std::move(period)) {}

bool LFTReportProcessTotals::DayInPeriod(const std::string& date) const {
    // A day counts when any part of it lies in the period: its last second must not be before
    // start, and its first second not after end. A zero bound is not checked.
    if (period_.start > 0 && EntryStartTime(date, "23:59:59") < period_.start) return false;
    if (period_.end > 0 && EntryStartTime(date, "00:00:00") > period_.end) return false;
    return true;
}

int LFTReportProcessTotals::CalculateTotals(LProcessInterface& process) {
    process.SetStatusText("Calculating totals", 0);
    process.SetStatusText("Please wait...", 1);
    process.BeginProgress();
    counts_.clear();
    subtreeCache_.clear();
    LFTTimeSheetIterator days(data_.folders, data_.user);
    LFTDayReader reader;
    TimeSheetEntry entry;
    for (std::string date; days.NextDay(date);) {
        if (process.IsCancelled()) {
            process.EndProgress();
            // Returns 1 on cancel, leaving the counts partly filled; 0 means every day in the
            // period was read.
            return 1;
        }
        if (!DayInPeriod(date)) continue;
        reader.ReadDay(data_.folders, data_.user, date);
        while (reader.NextEntry(entry)) {
            Count& count = counts_[entry.task];
            count.seconds += entry.duration;
            ++count.instances;
        }
    }
    process.EndProgress();
    return 0;
}

TaskTotals LFTReportProcessTotals::Own(const std::string& taskId) const {
    auto found = counts_.find(taskId);
    if (found == counts_.end()) return {};
    const Count& count = found->second;
    // The cost is the counted seconds times the task's rate; an unknown ID is priced at the
    // default task's rate.
    return {count.seconds, count.instances,
            static_cast<MoneySeconds>(count.seconds) * TaskRate(data_, FindReportTask(data_, taskId))};
}

TaskTotals LFTReportProcessTotals::Subtree(const std::string& taskId) const {
    std::unordered_set<std::string> path;
    return SubtreeOf(taskId, path);
}

TaskTotals LFTReportProcessTotals::Grand(const std::string& taskId) const {
    TaskTotals grand = Own(taskId);
    grand += Subtree(taskId);
    return grand;
}

// Depth first over the children; a task already on the path (parent links in
// a circle, possible in hand-edited files) is not entered again.
TaskTotals LFTReportProcessTotals::SubtreeOf(const std::string& taskId,
                                             std::unordered_set<std::string>& path) const {
    // Memoised totals are reused, so each subtree is summed once per CalculateTotals.
    if (auto cached = subtreeCache_.find(taskId); cached != subtreeCache_.end()) return cached->second;
    path.insert(taskId);
    TaskTotals sum;
    for (const TaskInfo* child : ReportChildren(data_, taskId)) {
        const std::string& childId = child->id;
        // A child already on the current path would close a circle, so it is skipped.
        if (path.count(childId)) continue;
        sum += Own(childId);
        sum += SubtreeOf(childId, path);
    }
    // Leaving the path on return lets the same task be reached again through another branch.
    path.erase(taskId);
    subtreeCache_[taskId] = sum;
    return sum;
}
