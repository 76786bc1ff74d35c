#include "reports/ReportTotals.h"

#include <limits>

#include "tracking/EntryTime.h"

namespace {
// "YYYY-MM-DD" naming a real day from 1900 on. Such names order as text like
// the days they name.
bool IsPlainDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int digits[8];
    int count = 0;
    for (std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[at] < '0' || text[at] > '9') return false;
        digits[count++] = text[at] - '0';
    }
    const int year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int month = digits[4] * 10 + digits[5];
    const int day = digits[6] * 10 + digits[7];
    return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInCalendarMonth(year, month);
}

// Digits of at most `most` at `at`; false when there are none.
bool SkipDigits(std::string_view text, std::size_t& at, std::size_t most) {
    const std::size_t begin = at;
    while (at < text.size() && at - begin < most && text[at] >= '0' && text[at] <= '9') ++at;
    return at > begin;
}

// Why a day file's name (without extension) is not a day, or empty when it is
// one: the whole name a date, also in the lenient forms ("2026-3-6").
std::string NotADay(std::string_view name) {
    std::size_t at = 0;
    if (!SkipDigits(name, at, 4) || at == name.size() || name[at++] != '-' || !SkipDigits(name, at, 2) ||
        at == name.size() || name[at++] != '-' || !SkipDigits(name, at, 2))
        return "its name is not a date";
    if (at != name.size()) return "more follows the date: a copy left by a file-syncing program?";
    return {};
}
}  // namespace

Money MoneyOf(MoneySeconds cost) {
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

ReportTotals::ReportTotals(const ReportData& data, ReportPeriod period)
    : data_(data),
      period_(std::move(period)),
      firstDay_(period_.start > 0 ? DateText(period_.start) : ""),
      lastDay_(period_.end > 0 ? DateText(period_.end) : "") {}

// A day file counts wholly when its day touches the period. Plain date names
// are compared as text (local-time conversions cost a time-zone check each);
// other names are read leniently as dates.
bool ReportTotals::DayInPeriod(const std::string& date) const {
    if (IsPlainDate(date)) return (firstDay_.empty() || date >= firstDay_) && (lastDay_.empty() || date <= lastDay_);
    if (period_.start > 0 && EntryStartTime(date, "23:59:59") < period_.start) return false;
    if (period_.end > 0 && EntryStartTime(date, "00:00:00") > period_.end) return false;
    return true;
}

OperationResult ReportTotals::CalculateTotals(ProgressReporter& process) {
    process.SetStatusText("Calculating totals", 0);
    process.SetStatusText("Please wait...", 1);
    process.BeginProgress();
    counts_.clear();
    counts_.reserve(data_.tasks.Tasks().size());
    subtreeCache_.clear();
    skipped_.clear();
    TimeSheetWalk days(data_.folders, data_.user);
    DayFileReader reader;
    TimeSheetEntry entry;
    for (std::string date, fileName; days.NextDay(date, fileName);) {
        if (process.IsCancelled()) {
            process.EndProgress();
            return OperationResult::Cancelled;
        }
        if (!IsPlainDate(date)) {
            if (std::string reason = NotADay(date); !reason.empty()) {
                skipped_.push_back({fileName, std::move(reason)});
                continue;
            }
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
    return OperationResult::Done;
}

TaskTotals ReportTotals::Own(const std::string& taskId) const {
    auto found = counts_.find(taskId);
    if (found == counts_.end()) return {};
    const Count& count = found->second;
    return {count.seconds, count.instances,
            static_cast<MoneySeconds>(count.seconds) * TaskRate(data_, FindReportTask(data_, taskId))};
}

TaskTotals ReportTotals::Subtree(const std::string& taskId) const {
    if (auto cached = subtreeCache_.find(taskId); cached != subtreeCache_.end()) return cached->second;
    std::unordered_set<std::string> path;
    return SubtreeOf(taskId, path);
}

TaskTotals ReportTotals::Grand(const std::string& taskId) const {
    TaskTotals grand = Own(taskId);
    grand += Subtree(taskId);
    return grand;
}

// Depth first over the children; a task already on the path (parent links in
// a circle, possible in hand-edited files) is not entered again.
TaskTotals ReportTotals::SubtreeOf(const std::string& taskId, std::unordered_set<std::string>& path) const {
    if (auto cached = subtreeCache_.find(taskId); cached != subtreeCache_.end()) return cached->second;
    path.insert(taskId);
    TaskTotals sum;
    for (const TaskInfo* child : ReportChildren(data_, taskId)) {
        const std::string& childId = child->id;
        if (path.count(childId)) continue;
        sum += Own(childId);
        sum += SubtreeOf(childId, path);
    }
    path.erase(taskId);
    subtreeCache_[taskId] = sum;
    return sum;
}
