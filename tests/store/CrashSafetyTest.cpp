#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store/DataLocations.h"
#include "store/LRecordStore.h"
#include "store/SettingsStore.h"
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
    LFileStoreListBase counterList(ApplicationDataFolder(), "Crash");
    LDataStoreRecord counter;
    if (counter.Open(counterList, "Counter")) {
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
            EXPECT_TRUE(value == CrashLoopPayload(now.setting, j).substr(0, 259) ||
                        value == CrashLoopPayload(now.setting - 1, j).substr(0, 259));
        }
    }

    // Every new record loads whole; all rounds before the one in flight are there.
    std::set<int> rounds;
    LDataStoreRecord fresh;
    for (LFileStoreIteratorBase walk(LFileStoreListBase(ApplicationDataFolder(), "CrashNew"), fresh); !walk.AtEnd();
         walk.Next()) {
        if (fresh.Fields().empty()) continue;  // numbered by the round in flight, content not yet written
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
    std::uniform_int_distribution<int> delayMicroseconds(2'000, 60'000);

    Observed observed;
    for (int kill = 0; kill < 40 && !HasFailure(); ++kill) {
        pid_t pid = 0;
        char* argv[] = {tool.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv, environ), 0);
        usleep(delayMicroseconds(random));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the loop ended by itself with status " << WEXITSTATUS(status);
        observed = CheckStoreAfterKill(observed);
    }
    EXPECT_GT(observed.counter, 5) << "the loop hardly ran; the test proved little";
    std::printf("crash loop reached round %d after 40 kills\n", observed.counter);
}
