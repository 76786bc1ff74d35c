// Reports and exports over the generated benchmark data set (2,000 tasks,
// five years of day files), each measured next to merely reading its input
// files once. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

#include "reports/CsvExport.h"
#include "reports/InvoiceExport.h"
#include "reports/TaskActivityReport.h"
#include "reports/TimeSheetReport.h"
#include "store/AtomicFile.h"
#include "tracking/EntryTime.h"
#include "support/DataSetGenerator.h"

namespace {
const GeneratedDataSet& Set() { return CachedDataSet(); }

std::string UserDayFolder() { return Set().dataFolder + "/TimeSheets/" + Set().shape.user; }

// The third year of the set: the time sheet report's period.
std::string MiddleYear() { return Set().days[2 * 365].substr(0, 4); }

ReportPeriod Everything() {
    ReportPeriod period;
    period.start = EntryStartTime(Set().days.front(), "00:00:00");
    period.end = EntryStartTime(Set().days.back(), "23:59:59");
    period.account = "All";
    period.task = "All";
    return period;
}

ReportPeriod OneYear() {
    ReportPeriod period = Everything();
    period.start = EntryStartTime(MiddleYear() + "-01-01", "00:00:00");
    period.end = EntryStartTime(MiddleYear() + "-12-31", "23:59:59");
    return period;
}

void SetPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::size_t ReadRecordFoldersOnce() {
    return ReadEveryFileOnce(Set().dataFolder + "/Tasks") + ReadEveryFileOnce(Set().dataFolder + "/Accounts");
}

// Reads the day files of one year (names start with the year) once.
std::size_t ReadYearOfDayFilesOnce() {
    std::size_t bytes = 0;
    std::string content;
    for (const std::string& day : Set().days)
        if (day.compare(0, 4, MiddleYear()) == 0 &&
            ReadWholeFile(UserDayFolder() + "/" + day + ".csv", content, 1u << 20))
            bytes += content.size();
    return bytes;
}

// Runs `report` and, alternately before and after it, `floor` (merely
// reading the report's input files once) in every iteration. The timing is the
// report's; the counters give the floor and the report's cost in floors, from
// measurements taken side by side so that a noisy machine affects both alike.
template <typename Report, typename Floor>
void MeasureAgainstFloor(benchmark::State& state, Report report, Floor floor) {
    using Clock = std::chrono::steady_clock;
    double reportSeconds = 0, floorSeconds = 0;
    bool floorFirst = true;
    for (auto _ : state) {
        auto timed = [](auto&& work) {
            const auto start = Clock::now();
            work();
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        if (floorFirst) floorSeconds += timed(floor);
        const double seconds = timed(report);
        if (!floorFirst) floorSeconds += timed(floor);
        floorFirst = !floorFirst;
        reportSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["x_floor"] = reportSeconds / floorSeconds;
    SetPeakMemory(state);
}

void ReadEverythingOnce() { benchmark::DoNotOptimize(ReadRecordFoldersOnce() + ReadEveryFileOnce(UserDayFolder())); }

void ReadTasksAndOneYearOnce() { benchmark::DoNotOptimize(ReadRecordFoldersOnce() + ReadYearOfDayFilesOnce()); }

void BM_TaskActivityReportEverything(benchmark::State& state) {
    const DataStore store = Set().Store();
    auto report = [&] {
        ReportData reportData = ReadReportData(store);
        TaskActivityReport table(reportData, Everything());
        table.Build();
        benchmark::DoNotOptimize(table.Rows().size());
    };
    MeasureAgainstFloor(state, report, ReadEverythingOnce);
}

void BM_CsvExportEverything(benchmark::State& state) {
    const DataStore store = Set().Store();
    auto report = [&] {
        ReportData reportData = ReadReportData(store);
        SilentProgress quiet;
        if (CsvExport(reportData, Everything(), Set().cacheFolder + "/bench-out.csv").Run(quiet) !=
            OperationResult::Done)
            state.SkipWithError("the CSV export failed");
    };
    MeasureAgainstFloor(state, report, ReadEverythingOnce);
}

void BM_InvoiceExportEverything(benchmark::State& state) {
    const DataStore store = Set().Store();
    auto report = [&] {
        ReportData reportData = ReadReportData(store);
        SilentProgress quiet;
        if (InvoiceExport(reportData, Everything(), Set().cacheFolder + "/bench-out.xml").Run(quiet) !=
            OperationResult::Done)
            state.SkipWithError("the invoice export failed");
    };
    MeasureAgainstFloor(state, report, ReadEverythingOnce);
}

void BM_TimeSheetReportOneYear(benchmark::State& state) {
    const DataStore store = Set().Store();
    auto report = [&] {
        ReportData reportData = ReadReportData(store);
        TimeSheetReport table(reportData, OneYear());
        table.Build();
        benchmark::DoNotOptimize(table.Rows().size());
    };
    MeasureAgainstFloor(state, report, ReadTasksAndOneYearOnce);
}

// The two halves of a report next to their floors, for finding where its time goes.
void BM_ReadRecordFoldersOnce(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadRecordFoldersOnce());
}

void BM_ReadDayFilesOnce(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadEveryFileOnce(UserDayFolder()));
}

void BM_ReadReportDataOnly(benchmark::State& state) {
    const DataStore store = Set().Store();
    for (auto _ : state) benchmark::DoNotOptimize(ReadReportData(store).tasks.Tasks().size());
}

void BM_CalculateTotalsOnly(benchmark::State& state) {
    const ReportData reportData = ReadReportData(Set().Store());
    for (auto _ : state) {
        ReportTotals totals(reportData, Everything());
        SilentProgress quiet;
        if (totals.CalculateTotals(quiet) != OperationResult::Done) state.SkipWithError("the totals failed");
    }
}
}  // namespace

BENCHMARK(BM_TaskActivityReportEverything)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportEverything)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceExportEverything)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeSheetReportOneYear)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecordFoldersOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReportDataOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDayFilesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateTotalsOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
