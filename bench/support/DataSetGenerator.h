#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "store/DataStore.h"

// A large, deterministic data set for benchmarks: accounts, trees of tasks and
// years of day files, written with the program's own writers (record store,
// full-name rule, day-file line format), so reports and windows can be
// measured on realistic folders.
struct DataSetShape {
    int accounts = 40;
    int tasks = 2000;
    int maxDepth = 6;              // levels of a task tree, the base task being level 1
    int bigTreeDescendants = 500;  // tasks below the first base task (within maxDepth)
    int days = 5 * 365 + 1;        // consecutive days from firstDay, each with a day file
    int entriesPerDay = 12;        // on average (between half and one and a half times)
    std::string firstDay = "2019-01-01";
    std::string user = "bench";
    unsigned seed = 20240307;

    std::string Describe() const;  // one line naming every value (the cache key)
};

struct GeneratedDataSet {
    DataSetShape shape;
    std::string dataFolder;  // the application data folder (Accounts, Tasks, Options, TimeSheets)
    std::string cacheFolder;
    std::vector<std::string> accounts;  // account names, in creation order
    std::vector<std::string> taskIds;   // every task ID, in creation order
    std::string bigTreeBaseId;          // the base task with shape.bigTreeDescendants tasks below it
    std::vector<std::string> days;      // every day that has a day file
    std::size_t entries = 0;

    // A data store over the set's folders, for the set's user, with the
    // default regional settings.
    DataStore Store() const;
};

// Writes the data set into `folder` (data in folder/data, cache in
// folder/cache). When the folder already holds a complete set of the same
// shape it is reused as it is.
GeneratedDataSet GenerateDataSet(const std::string& folder, const DataSetShape& shape = {});

// The data set of the shape in a folder under $TMPDIR (default /tmp) that is
// kept between runs, so only the first run pays for writing it.
const GeneratedDataSet& CachedDataSet(const DataSetShape& shape = {});

// Reads every regular file under the folder once (open, read, close) and
// returns the bytes read: the floor any operation over those files is
// compared with.
std::size_t ReadEveryFileOnce(const std::string& folder);
