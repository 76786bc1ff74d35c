#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/DataLocations.h"
#include "store/Clock.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "store/Startup.h"
#include "store/tools/CrashLoopPayload.h"
#include "support/TempHome.h"

extern char** environ;

namespace {
struct Observed {
    int counter = 0;
    int setting = 0;
};

// Checks everything the crash loop wrote and returns the rounds it finds complete.
Observed CheckStoreAfterKill(const Observed& before) {
    Observed now;
    RecordList counterList(ApplicationDataFolder(), "Crash");
    Record counter;
    // A record appears only whole: never an empty file, even for a first save cut short.
    if (counter.Open(counterList, "Counter")) {
        EXPECT_FALSE(counter.Fields().empty()) << "an empty counter record";
        now.counter = counter.GetInt("Count", 0);
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(counter.GetTextAll("P" + std::to_string(j), ""), CrashLoopPayload(now.counter, j));
    }
    EXPECT_GE(now.counter, before.counter) << "a saved round of the counter record was lost";

    now.setting = GetIntSetting("Crash", "Count", 0);
    EXPECT_GE(now.setting, before.setting) << "a written setting was lost";
    EXPECT_TRUE(now.setting == now.counter || now.setting == now.counter - 1) << now.setting << " " << now.counter;
    if (now.setting > 0) {
        for (int j = 0; j < 4; ++j) {
            std::string value = GetSetting("Crash", "S" + std::to_string(j), "");
            std::string previous = now.setting > 1 ? CrashLoopPayload(now.setting - 1, j).substr(0, 259) : "";
            EXPECT_TRUE(value == CrashLoopPayload(now.setting, j).substr(0, 259) || value == previous);
        }
    }

    // Every new record loads whole; all rounds before the one in flight are there.
    std::set<int> rounds;
    Record fresh;
    for (RecordWalk walk(RecordList(ApplicationDataFolder(), "CrashNew"), fresh); !walk.AtEnd(); walk.Next()) {
        EXPECT_FALSE(fresh.Fields().empty()) << "an empty new record " << fresh.Name();
        int round = fresh.GetInt("Seq", 0);
        EXPECT_EQ(fresh.GetTextAll("Payload", ""), CrashLoopPayload(round, 0));
        rounds.insert(round);
    }
    for (int round = 1; round < now.counter; ++round) EXPECT_TRUE(rounds.count(round)) << "round " << round;
    return now;
}
}  // namespace

// The loop is killed with SIGKILL at random moments many times; after each
// kill every file loads and nothing that was saved before the interrupted
// operation is missing.
TEST(CrashSafety, KilledAtRandomMomentsLosesNothingSaved) {
    TempHome home;
    std::string tool = std::string(SW_TEST_TOOLS_DIR) + "/sw_store_crash_loop";
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 60'000);

    // Odd kills wait for two finished rounds first (the first may redo the
    // round cut short before), so the loop surely gets on;
    // even kills may hit it anywhere, start-up included.
    Observed observed;
    for (int kill = 0; kill < 40 && !HasFailure(); ++kill) {
        int rounds[2];
        ASSERT_EQ(pipe(rounds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, rounds[1], 1);
        posix_spawn_file_actions_addclose(&actions, rounds[0]);
        pid_t pid = 0;
        char* argv[] = {tool.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(rounds[1]);
        char byte;
        if (kill % 2 == 1) {
            for (int round = 0; round < 2; ++round)
                ASSERT_EQ(read(rounds[0], &byte, 1), 1) << "the loop ended without a round";
        }
        usleep(delayMicroseconds(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(rounds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself with status " << WEXITSTATUS(status);
        observed = CheckStoreAfterKill(observed);
    }
    EXPECT_GE(observed.counter, 20) << "the loop hardly ran; the test proved little";
    std::printf("crash loop reached round %d after 40 kills\n", observed.counter);

    // The next start, an hour later, clears what the killed saves left behind
    // and takes nothing that was saved.
    Clock::SetForTesting(Clock::Now() + 3600);
    RemoveAbandonedSaves();
    Clock::UseSystemClock();
    for (const std::string& folder : {ApplicationDataFolder(), SettingsFolder()})
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder))
            EXPECT_NE(item.path().filename().string().rfind(".tmp-", 0), 0u) << item.path();
    CheckStoreAfterKill(observed);
}
