// Task-tree walks, full-name updates and day-file reading over the large
// generated data set, each next to the time to merely read the same files.
#include <benchmark/benchmark.h>

#include "store/AtomicFile.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"
#include "store/TimeSheetFile.h"
#include "support/DataSetGenerator.h"

namespace {
const GeneratedDataSet& Set() { return CachedDataSet(); }

void ReadTaskFilesOnce(benchmark::State& state) {
    const std::string folder = Set().dataFolder + "/Tasks";
    for (auto _ : state) benchmark::DoNotOptimize(ReadEveryFileOnce(folder));
    state.counters["files"] = static_cast<double>(Set().taskIds.size());
}
BENCHMARK(ReadTaskFilesOnce)->Unit(benchmark::kMillisecond);

// Reads the index and walks every tree from every base task.
void FullTaskTreeWalk(benchmark::State& state) {
    const DataStore store = Set().Store();
    for (auto _ : state) {
        const TaskIndex index = TaskIndex::Read(store);
        std::size_t visited = 0;
        for (const TaskInfo& task : index.Tasks())
            if (task.parent.empty()) visited += 1 + index.Descendants(task.id).size();
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(FullTaskTreeWalk)->Unit(benchmark::kMillisecond);

// Renames the base task of the big tree (alternating two names), which
// rewrites the full names of it and its 500 descendants.
void FullNameUpdateOfBigTree(benchmark::State& state) {
    const DataStore store = Set().Store();
    int round = 0;
    for (auto _ : state) {
        Record task;
        task.Open(store.tasks, Set().bigTreeBaseId);
        SetTaskName(store, task, round++ % 2 ? "Task 1" : "Big tree");
    }
    Record task;
    task.Open(store.tasks, Set().bigTreeBaseId);
    SetTaskName(store, task, "Task 1");
    state.counters["records_written"] = Set().shape.bigTreeDescendants + 1;
}
BENCHMARK(FullNameUpdateOfBigTree)->Unit(benchmark::kMillisecond);

// The floor of the update above: replacing 501 small files crash-safely
// (temporary file, fsync, rename, folder fsync), as every record save does.
void ReplaceBigTreeSizedFileSetOnce(benchmark::State& state) {
    const std::string folder = Set().cacheFolder + "/replace-floor";
    MakeFolders(folder, 0777);
    const std::string content(200, 'x');
    for (auto _ : state)
        for (int i = 0; i <= Set().shape.bigTreeDescendants; ++i)
            ReplaceFileAtomically(folder + "/" + std::to_string(i) + ".dat", content, 0666);
}
BENCHMARK(ReplaceBigTreeSizedFileSetOnce)->Unit(benchmark::kMillisecond);

void ReadDayFilesOnce(benchmark::State& state) {
    const std::string folder = Set().dataFolder + "/TimeSheets";
    for (auto _ : state) benchmark::DoNotOptimize(ReadEveryFileOnce(folder));
    state.counters["files"] = static_cast<double>(Set().days.size());
}
BENCHMARK(ReadDayFilesOnce)->Unit(benchmark::kMillisecond);

void ReadEveryDayEntry(benchmark::State& state) {
    const DataStore store = Set().Store();
    for (auto _ : state) {
        std::size_t entries = 0;
        TimeSheetWalk days(store.timeSheets, store.user);
        for (std::string day; days.NextDay(day);) entries += ReadDayEntries(store.timeSheets, store.user, day).size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(Set().entries);
}
BENCHMARK(ReadEveryDayEntry)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
