// Reports and exports over a large data set, each measured against merely
// reading its input files once. Peak memory is reported as a counter.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "reports/LFTReportProcessCSV.h"
#include "reports/LFTReportProcessXML.h"
#include "reports/LReportTasks.h"
#include "reports/LReportTimeSheet.h"
#include "store/DataStore.h"
#include "store/EntryTime.h"

namespace {
constexpr int kBaseTasks = 200;
constexpr int kDepth = 5;  // each base task has a chain of sub tasks, plus siblings
constexpr int kYears = 3;
constexpr int kEntriesPerDay = 20;

struct DataSet {
    std::string folder;
    DataStore store;
    std::vector<std::string> taskIds;

    DataSet() {
        char pattern[] = "/tmp/swbench.XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/data");
        std::filesystem::create_directories(folder + "/cache");
        store = MakeDataStore(folder + "/data", folder + "/cache", "bench");
        MakeRecords();
        MakeDayFiles();
    }
    ~DataSet() { std::filesystem::remove_all(folder); }

    void MakeRecords() {
        int next = 1;
        for (int a = 0; a < 10; ++a) {
            LDataStoreRecord account;
            account.CreateNamed(store.accounts, "Client " + std::to_string(a));
            account.SetInt64(kFieldHourlyRate, 5000 + a * 100);
            account.Commit();
        }
        for (int b = 0; b < kBaseTasks; ++b) {
            std::string parent;
            for (int level = 0; level <= kDepth; ++level) {
                for (int sibling = 0; sibling < (level == 0 ? 1 : 2); ++sibling) {
                    std::string id = std::to_string(next++);
                    LDataStoreRecord task;
                    task.CreateNamed(store.tasks, id);
                    task.SetText(kFieldName, "Task " + id);
                    task.SetText(kFieldAccount, "Client " + std::to_string(b % 10));
                    task.SetText(kFieldParentTask, parent);
                    task.SetText(kFieldNotes, "Notes of task " + id);
                    task.Commit();
                    taskIds.push_back(id);
                    if (sibling == 0) parent = id;
                }
            }
        }
    }

    void MakeDayFiles() {
        std::string userFolder = store.timeSheets.root + "/bench";
        std::filesystem::create_directories(userFolder);
        std::time_t day = EntryStartTime("2024-01-01", "12:00:00");
        unsigned seed = 7;
        for (int d = 0; d < kYears * 365; ++d, day += 86400) {
            std::string date = DateText(day);
            std::string lines;
            for (int e = 0; e < kEntriesPerDay; ++e) {
                seed = seed * 1103515245 + 12345;
                const std::string& task = taskIds[(seed >> 8) % taskIds.size()];
                lines += FormatEntryLine(
                    {date, "bench", task, "09:00:00", static_cast<int>(600 + seed % 3000), ""});
            }
            std::ofstream(userFolder + "/" + date + ".csv", std::ios::binary) << lines;
        }
    }
};

DataSet& Data() {
    static DataSet data;
    return data;
}

// Reads every file of a folder once (the cost floor of an operation).
int64_t ReadFolder(const std::string& folder, const std::string& onlyPrefix = "") {
    int64_t bytes = 0;
    char buffer[65536];
    DIR* dir = opendir(folder.c_str());
    while (dirent* item = dir ? readdir(dir) : nullptr) {
        std::string name = item->d_name;
        if (name[0] == '.' || name.rfind(onlyPrefix, 0) != 0) continue;
        int fd = open((folder + "/" + name).c_str(), O_RDONLY);
        for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes += got;
        close(fd);
    }
    if (dir) closedir(dir);
    return bytes;
}

ReportPeriod Everything() {
    ReportPeriod period;
    period.start = EntryStartTime("2024-01-01", "00:00:00");
    period.end = EntryStartTime("2026-12-31", "23:59:59");
    period.account = "All";
    period.task = "All";
    return period;
}

void SetPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ReadTasksAndDayFilesOnce(benchmark::State& state) {
    DataSet& data = Data();
    for (auto _ : state) {
        int64_t bytes = ReadFolder(data.store.tasks.Folder()) + ReadFolder(data.store.accounts.Folder()) +
                        ReadFolder(data.store.timeSheets.root + "/bench");
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_TaskActivityReportEverything(benchmark::State& state) {
    DataSet& data = Data();
    for (auto _ : state) {
        ReportData reportData = ReadReportData(data.store);
        LReportTasks report(reportData, Everything());
        report.Build();
        benchmark::DoNotOptimize(report.Rows().size());
    }
    SetPeakMemory(state);
}

void BM_CsvExportEverything(benchmark::State& state) {
    DataSet& data = Data();
    for (auto _ : state) {
        ReportData reportData = ReadReportData(data.store);
        LProcessInterfaceVoid quiet;
        LFTReportProcessCSV(reportData, Everything(), data.folder + "/out.csv").Run(quiet);
    }
}

void BM_InvoiceExportEverything(benchmark::State& state) {
    DataSet& data = Data();
    for (auto _ : state) {
        ReportData reportData = ReadReportData(data.store);
        LProcessInterfaceVoid quiet;
        LFTReportProcessXML(reportData, Everything(), data.folder + "/out.xml").Run(quiet);
    }
}

void BM_ReadTasksAndOneYearOfDayFiles(benchmark::State& state) {
    DataSet& data = Data();
    for (auto _ : state) {
        int64_t bytes = ReadFolder(data.store.tasks.Folder()) + ReadFolder(data.store.accounts.Folder()) +
                        ReadFolder(data.store.timeSheets.root + "/bench", "2025-");
        benchmark::DoNotOptimize(bytes);
    }
}

void BM_TimeSheetReportOneYear(benchmark::State& state) {
    DataSet& data = Data();
    ReportPeriod year = Everything();
    year.start = EntryStartTime("2025-01-01", "00:00:00");
    year.end = EntryStartTime("2025-12-31", "23:59:59");
    for (auto _ : state) {
        ReportData reportData = ReadReportData(data.store);
        LReportTimeSheet report(reportData, year);
        report.Build();
        benchmark::DoNotOptimize(report.Rows().size());
    }
    SetPeakMemory(state);
}
}  // namespace

BENCHMARK(BM_ReadTasksAndDayFilesOnce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskActivityReportEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvExportEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceExportEverything)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTasksAndOneYearOfDayFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeSheetReportOneYear)->Unit(benchmark::kMillisecond);

namespace {
void BM_ReadReportDataOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadReportData(Data().store).tasks.Tasks().size());
}
void BM_CalculateTotalsOnly(benchmark::State& state) {
    ReportData reportData = ReadReportData(Data().store);
    for (auto _ : state) {
        LFTReportProcessTotals totals(reportData, Everything());
        LProcessInterfaceVoid quiet;
        totals.CalculateTotals(quiet);
    }
}
}  // namespace
BENCHMARK(BM_ReadReportDataOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculateTotalsOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
