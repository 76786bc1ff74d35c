// Real stint processes killed with SIGKILL at random moments while they
// rename an account with many tasks, add tasks and add accounts. After every
// kill the next command runs (it completes a noted account change), and then
// every record is whole, no task is left on an account that does not exist,
// and every command that finished before its kill kept its change.
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StintRun.h"
#include "store/DataStore.h"
#include "tracking/TaskIndex.h"
#include "support/TempHome.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr int kKillsPerOperation = 100;
constexpr int kTasksOnTheAccount = 12;

// Starts stint with the arguments, its output discarded.
pid_t StartStint(const std::vector<std::string>& arguments) {
    std::string program = std::string(SW_BINARY_DIR) + "/stint";
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs to the end; its exit status (-1 when killed).
int RunToEnd(const std::vector<std::string>& arguments) {
    const pid_t pid = StartStint(arguments);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class KillLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunToEnd({"account", "add", "Acme", "--rate", "40"}), 0);
        for (int i = 0; i < kTasksOnTheAccount; ++i)
            ASSERT_EQ(RunToEnd({"task", "add", "Task " + std::to_string(i), "--account", "Acme"}), 0);
    }

    // Starts the command, kills it after a random delay of up to about one
    // run's time, and returns whether it had finished (exit 0) by then.
    bool RunAndKill(const std::vector<std::string>& arguments) {
        const pid_t pid = StartStint(arguments);
        EXPECT_GT(pid, 0);
        usleep(std::uniform_int_distribution<int>(0, runMicroseconds_)(random_));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ++kills_;
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        confirmed_ += finished;
        // The next command completes whatever the killed one left noted.
        EXPECT_EQ(RunToEnd({"accounts"}), 0);
        return finished;
    }

    // Every record file is whole, and every task is on an existing account.
    void CheckWhole() {
        for (const char* list : {"/Accounts", "/Tasks"})
            for (const auto& entry : fs::directory_iterator(home.DataFolder() + list)) {
                const std::string name = entry.path().filename().string();
                if (name.ends_with(".dat")) {
                    EXPECT_GT(fs::file_size(entry.path()), 0u) << name << " is empty";
                }
            }
        const DataStore store = MakeDataStore(home.DataFolder(), home.CacheHome(), "tester");
        std::set<std::string> accounts;
        for (const AccountInfo& account : ReadAccounts(store)) accounts.insert(account.name);
        const TaskIndex index = TaskIndex::Read(store);
        for (const TaskInfo& task : index.Tasks()) {
            EXPECT_TRUE(accounts.count(task.account)) << "task " << task.id << " is on the missing " << task.account;
            EXPECT_NE(task.name, kUntitledTask) << "task " << task.id << " was left half-written";
        }
        EXPECT_FALSE(fs::exists(home.DataFolder() + "/.account-change")) << "a noted change was left undone";
    }

    std::set<std::string> AccountNames() {
        std::set<std::string> names;
        for (const AccountInfo& account : ReadAccounts(MakeDataStore(home.DataFolder(), home.CacheHome(), "tester")))
            names.insert(account.name);
        return names;
    }

    void Measure(const std::vector<std::string>& arguments) {
        const auto start = std::chrono::steady_clock::now();
        RunToEnd(arguments);
        runMicroseconds_ = static_cast<int>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
    }

    TempHome home;
    std::mt19937 random_{std::random_device{}()};
    int runMicroseconds_ = 20'000;
    int kills_ = 0;
    int confirmed_ = 0;
};
}  // namespace

TEST_F(KillLoop, AccountRenameMovesEveryTaskOrNone) {
    std::string name = "Acme";
    Measure({"account", "rename", name, "Acme0"});
    name = "Acme0";
    for (int i = 1; i <= kKillsPerOperation && !HasFailure(); ++i) {
        const std::string next = "Acme" + std::to_string(i);
        const bool finished = RunAndKill({"account", "rename", name, next});
        const std::set<std::string> names = AccountNames();
        // Finished or not, the rename is complete or absent once the next command ran.
        ASSERT_TRUE(names.count(name) != names.count(next)) << name << " -> " << next;
        if (finished) {
            EXPECT_TRUE(names.count(next)) << "a confirmed rename was lost";
        }
        if (names.count(next)) name = next;
        CheckWhole();
    }
    const DataStore store = MakeDataStore(home.DataFolder(), home.CacheHome(), "tester");
    EXPECT_EQ(TaskIndex::Read(store).Tasks().size(), static_cast<size_t>(kTasksOnTheAccount));
    std::printf("account rename: %d kills, %d finished before the kill\n", kills_, confirmed_);
}

TEST_F(KillLoop, AddedTasksAndAccountsAppearWholeOrNotAtAll) {
    Measure({"task", "add", "Timing", "--account", "Acme"});
    std::set<std::string> confirmedTasks = {"Timing"}, confirmedAccounts = {"Acme"};
    for (int i = 0; i < kKillsPerOperation && !HasFailure(); ++i) {
        const std::string task = "Added " + std::to_string(i), account = "Client " + std::to_string(i);
        if (RunAndKill({"task", "add", task, "--account", "Acme"})) confirmedTasks.insert(task);
        if (RunAndKill({"account", "add", account})) confirmedAccounts.insert(account);
        CheckWhole();
    }
    const DataStore store = MakeDataStore(home.DataFolder(), home.CacheHome(), "tester");
    std::set<std::string> tasks, ids;
    const TaskIndex index = TaskIndex::Read(store);
    for (const TaskInfo& task : index.Tasks()) {
        tasks.insert(task.name);
        EXPECT_TRUE(ids.insert(task.id).second);
    }
    for (const std::string& task : confirmedTasks) EXPECT_TRUE(tasks.count(task)) << task << " was lost";
    const std::set<std::string> accounts = AccountNames();
    for (const std::string& account : confirmedAccounts) EXPECT_TRUE(accounts.count(account)) << account << " was lost";
    std::printf("task and account add: %d kills, %d finished before the kill\n", kills_, confirmed_);
}
