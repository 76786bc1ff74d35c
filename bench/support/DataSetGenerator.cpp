/*
 * Builds or reuses a deterministic benchmark data set on disk. GenerateDataSet first checks a
 * marker file whose first line must equal shape.Describe(). If the marker matches, the lists are
 * reloaded from it. Otherwise the folder is wiped and Generator writes accounts, then task trees
 * that need those account names, then day files whose entries draw from the task IDs. The marker
 * is written last. CachedDataSet keeps one set per shape for the whole process. ReadEveryFileOnce
 * gives the plain-reading time that operations are compared with.
 */
#include "support/DataSetGenerator.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <unistd.h>

#include "store/AtomicFile.h"
#include "tracking/EntryTime.h"
#include "tracking/TaskOperations.h"
#include "store/TimeSheetFile.h"

namespace fs = std::filesystem;

namespace {
// Written only after every record and day file exists, so a folder without it is never reused.
constexpr char kDoneMarker[] = "dataset.done";

// Carries the full name and depth, so a child's full name and depth limit come without reading the
// parent record back.
struct TreeNode {
    std::string id;
    std::string fullName;
    int depth = 1;
};

// Used once per set. random_ is seeded from shape.seed, so a given shape always makes the same
// sequence of random draws.
class Generator {
public:
    Generator(const std::string& folder, const DataSetShape& shape) : random_(shape.seed) {
        set_.shape = shape;
        set_.dataFolder = folder + "/data";
        set_.cacheFolder = folder + "/cache";
    }

    // The order is required: tasks pick from set_.accounts, and days pick from taskIds_.
    GeneratedDataSet Run() {
        MakeFolders(set_.cacheFolder, 0777);
        DataStore store = set_.Store();
        MakeAccounts(store);
        MakeTasks(store);
        MakeDays(store);
        return set_;
    }

private:
    // Both bounds are inclusive, e.g. Uniform(0, 3) yields 0, 1, 2 or 3.
    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void MakeAccounts(const DataStore& store) {
        for (int i = 0; i < set_.shape.accounts; ++i) {
            // Index 0 is the default account, so 40 accounts give the default plus Client 1 to
            // Client 39.
            std::string name = i == 0 ? std::string(kDefaultAccount) : "Client " + std::to_string(i);
            Record account;
            account.CreateNamed(store.accounts, name);
            account.SetInt64(kFieldHourlyRate, Uniform(0, 200) * 500);
            account.Commit();
            set_.accounts.push_back(name);
        }
    }

    // Saves a new task record with every field the task dialog writes.
    TreeNode AddTask(const DataStore& store, const std::string& account, const TreeNode* parent) {
        // Numbered by creation, so the first task made, the big tree's base, is "Task 1".
        const std::string name = "Task " + std::to_string(set_.taskIds.size() + 1);
        Record task;
        task.CreateNew(store.tasks);
        task.SetText(kFieldAccount, account);
        if (parent) task.SetText(kFieldParentTask, parent->id);
        task.SetText(kFieldName, name);
        const std::string fullName = parent ? FullNameUnder(parent->fullName, name) : name;
        task.SetText(kFieldFullName, fullName);
        // Drawn independently: about 1 task in 10 is complete, 1 in 20 closed, and 1 in 4 uses its
        // own rate.
        task.SetText(kFieldComplete, Uniform(0, 9) == 0 ? "1" : "0");
        task.SetText(kFieldClosed, Uniform(0, 19) == 0 ? "1" : "0");
        task.SetText(kFieldUseAccountHourlyRate, Uniform(0, 3) == 0 ? "0" : "1");
        task.SetInt64(kFieldHourlyRate, Uniform(0, 300) * 100);
        task.SetText(kFieldNotes, "");
        task.Commit();
        // The record's name after Commit is the task ID that children and entries refer to.
        set_.taskIds.push_back(task.Name());
        return {task.Name(), fullName, parent ? parent->depth + 1 : 1};
    }

    // Grows a tree under `base` to `count` more tasks: each new task goes
    // below a random task of the tree that is not at the deepest level.
    void GrowTree(const DataStore& store, const std::string& account, const TreeNode& base, int count,
                  std::vector<TreeNode>& nodes) {
        // The base is seeded into the tree, so it can be a parent and is itself copied into nodes.
        std::vector<TreeNode> tree{base};
        for (int i = 0; i < count; ++i) {
            TreeNode parent;
            // Redraws until the parent is above maxDepth. With maxDepth 6, tasks at level 6 never
            // get children.
            do parent = tree[Uniform(0, static_cast<int>(tree.size()) - 1)];
            while (parent.depth >= set_.shape.maxDepth);
            tree.push_back(AddTask(store, account, &parent));
        }
        nodes.insert(nodes.end(), tree.begin(), tree.end());
    }

    void MakeTasks(const DataStore& store) {
        std::vector<TreeNode> nodes;
        TreeNode big = AddTask(store, set_.accounts[0], nullptr);
        set_.bigTreeBaseId = big.id;
        // Built first under the default account, so bigTreeBaseId is Task 1 with 500 tasks below
        // it.
        GrowTree(store, set_.accounts[0], big, set_.shape.bigTreeDescendants, nodes);
        while (static_cast<int>(set_.taskIds.size()) < set_.shape.tasks) {
            const std::string& account = set_.accounts[Uniform(0, set_.shape.accounts - 1)];
            TreeNode base = AddTask(store, account, nullptr);
            int room = set_.shape.tasks - static_cast<int>(set_.taskIds.size());
            // room caps each tree so the total never passes shape.tasks. With 1,998 tasks after
            // adding a base, at most 2 more follow.
            GrowTree(store, account, base, std::min(room, Uniform(0, 40)), nodes);
        }
        // Rebuilt in tree order from nodes. This holds the same IDs as set_.taskIds, since every
        // base enters nodes through GrowTree.
        taskIds_.clear();
        for (const TreeNode& node : nodes) taskIds_.push_back(node.id);
    }

    // Each day file is written whole with the day-file line format (the bytes
    // AppendEntry would leave after appending the entries one by one).
    void MakeDays(const DataStore& store) {
        // Noon gives twelve hours of margin on both sides, so adding 86400 seconds per day stays
        // on the next date even across a 23- or 25-hour day.
        const std::time_t first = EntryStartTime(set_.shape.firstDay, "12:00:00");
        // Two of the six are empty, so about a third of entries carry no note. One note holds
        // double quotes.
        const char* notes[] = {"", "", "Call with the client", "Fixes, review and \"polish\"", "Travel", "Planning"};
        for (int day = 0; day < set_.shape.days; ++day) {
            const std::string date = DateText(first + day * 86400L);
            std::string content;
            // Each day starts between 08:00 and 09:00, in seconds after midnight.
            int start = 8 * 3600 + Uniform(0, 3600);
            // With 12 entries per day this gives 6 to 18 entries.
            const int count = Uniform(set_.shape.entriesPerDay / 2, set_.shape.entriesPerDay * 3 / 2);
            for (int i = 0; i < count; ++i) {
                const int duration = Uniform(5, 60) * 60;
                TimeSheetEntry entry{date,
                                     set_.shape.user,
                                     taskIds_[Uniform(0, static_cast<int>(taskIds_.size()) - 1)],
                                     i % 5 == 4 ? "" : FormatClockTime(start % 86400),
                                     duration,
                                     notes[Uniform(0, 5)]};
                content += FormatEntryLine(entry);
                // Advances for entries without a start time too, adding a gap of 0 to 15 minutes.
                start += duration + Uniform(0, 900);
            }
            const std::string path = DayFilePath(store.timeSheets, set_.shape.user, date);
            MakeFolders(path.substr(0, path.rfind('/')), 0777);
            ReplaceFileAtomically(path, content, 0666);
            set_.days.push_back(date);
            set_.entries += static_cast<std::size_t>(count);
        }
    }

    GeneratedDataSet set_;
    std::mt19937 random_;
    std::vector<std::string> taskIds_;
};

// What a reused folder holds: the shape's description and the lists that
// generating would have produced (recomputed cheaply from the folder).
bool LoadExisting(const std::string& folder, const DataSetShape& shape, GeneratedDataSet& set) {
    std::string marker;
    if (!ReadWholeFile(folder + "/" + kDoneMarker, marker, 1 << 20)) return false;
    std::size_t newline = marker.find('\n');
    // Any shape difference rejects the folder, and it is then regenerated.
    if (marker.substr(0, newline) != shape.Describe()) return false;
    set.shape = shape;
    set.dataFolder = folder + "/data";
    set.cacheFolder = folder + "/cache";
    std::size_t at = newline + 1;
    auto field = [&]() {
        std::size_t end = marker.find('\n', at);
        std::string value = marker.substr(at, end - at);
        at = end + 1;
        return value;
    };
    set.bigTreeBaseId = field();
    set.entries = std::stoul(field());
    for (std::string item; !(item = field()).empty();) set.accounts.push_back(item);
    for (std::string item; !(item = field()).empty();) set.taskIds.push_back(item);
    // The size check stops the last list at the end of the text.
    for (std::string item; at < marker.size() && !(item = field()).empty();) set.days.push_back(item);
    return true;
}

void WriteMarker(const std::string& folder, const GeneratedDataSet& set) {
    // Matches the layout LoadExisting reads. It is replaced atomically, so a reader sees a whole
    // marker or none.
    std::string marker = set.shape.Describe() + "\n" + set.bigTreeBaseId + "\n" + std::to_string(set.entries) + "\n";
    for (const auto* list : {&set.accounts, &set.taskIds, &set.days}) {
        for (const std::string& item : *list) marker += item + "\n";
        marker += "\n";
    }
    ReplaceFileAtomically(folder + "/" + kDoneMarker, marker, 0666);
}
}  // namespace

// Names every shape field, so changing any of them changes the cache key, the folder hash and the
// marker match.
std::string DataSetShape::Describe() const {
    return "accounts=" + std::to_string(accounts) + " tasks=" + std::to_string(tasks) +
           " maxDepth=" + std::to_string(maxDepth) + " bigTree=" + std::to_string(bigTreeDescendants) +
           " days=" + std::to_string(days) + " entriesPerDay=" + std::to_string(entriesPerDay) +
           " firstDay=" + firstDay + " user=" + user + " seed=" + std::to_string(seed);
}

DataStore GeneratedDataSet::Store() const { return MakeDataStore(dataFolder, cacheFolder, shape.user); }

GeneratedDataSet GenerateDataSet(const std::string& folder, const DataSetShape& shape) {
    GeneratedDataSet set;
    if (LoadExisting(folder, shape, set)) return set;
    std::error_code ignored;
    // The error_code keeps a missing or partly written folder from throwing. A rejected folder is
    // wholly replaced.
    fs::remove_all(folder, ignored);
    MakeFolders(folder, 0777);
    set = Generator(folder, shape).Run();
    WriteMarker(folder, set);
    return set;
}

const GeneratedDataSet& CachedDataSet(const DataSetShape& shape) {
    // std::map never moves its elements, so returned references stay valid when later shapes are
    // added.
    static std::map<std::string, GeneratedDataSet> made;
    auto found = made.find(shape.Describe());
    if (found != made.end()) return found->second;
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/stintwise-bench-" +
                         std::to_string(std::hash<std::string>{}(shape.Describe()));
    return made.emplace(shape.Describe(), GenerateDataSet(folder, shape)).first->second;
}

std::size_t ReadEveryFileOnce(const std::string& folder) {
    std::size_t total = 0;
    char buffer[65536];
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Folders and other non-regular entries are skipped, and so are files that cannot be
        // opened.
        if (!item.is_regular_file()) continue;
        int fd = open(item.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(n);
        close(fd);
    }
    return total;
}
