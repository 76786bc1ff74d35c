// A main window's running-task side in a process of its own, to be killed:
// sw_running_window TASK START SECONDS READY
// opens as a window does, starts TASK with the clock set to START (seconds
// since the epoch), ticks once a second for SECONDS seconds of that clock,
// then creates the file READY and waits to be killed.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tracking/RunningTask.h"
#include "store/AtomicFile.h"
#include "store/Clock.h"
#include "tracking/StoredTracking.h"

namespace {
struct NoQuestions : Questioner {
    std::size_t Ask(const std::string&, const std::string&, const std::vector<std::string>& buttons) override {
        std::_Exit(3);
        return buttons.size();
    }
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    Clock::SetForTesting(std::atoll(argv[2]));
    const DataStore store = OpenProgramDataStore();
    StoredTracking data(store);
    NoQuestions questioner;
    RunningTask window(data, questioner, store.user);
    window.OnCreate(false);
    window.OnOpen(false);
    if (!window.MakeCurrentTask(argv[1]) || window.StartCurrentTask() != StartOutcome::Started) return 1;
    for (long tick = 0; tick < std::atol(argv[3]); ++tick) {
        Clock::AdvanceForTesting(1);
        window.NoteAlive();
    }
    if (!ReplaceFileAtomically(argv[4], "", 0600)) return 1;
    for (;;) pause();
}
