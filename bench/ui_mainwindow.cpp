// The main window over the large generated data set (2,000 tasks, five years
// of day files): opening it, rebuilding the task tree, changing the shown day
// and one tick of the running display with its poll of the running state.
// Runs on the offscreen platform in a temporary home (settings), reading the
// data set in place without writing to it.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/MainCommands.h"
#include "app/MainWindow.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/DataSetGenerator.h"
#include "system/ui/X11DesktopInput.h"
#include "toolkit/LPrompter.h"

namespace {

const GeneratedDataSet& Set() { return CachedDataSet(); }

// Ten times the tasks over one month of day files: what a day change costs
// when the tasks folder is large.
const GeneratedDataSet& LargeTaskSet() {
    DataSetShape shape;
    shape.tasks = 20000;
    shape.days = 31;
    return CachedDataSet(shape);
}

// Answers every prompt as Escape would and closes modal windows unanswered,
// so nothing is written into the data set.
class CancellingPrompter : public LPrompter {
public:
    int Message(LWindow*, const std::string&, const std::string&, const std::vector<std::string>&, int defaultButton,
                int, LMessageIcon) override {
        return defaultButton;
    }
    void Balloon(LWindow&, int, const std::string&, const std::string&) override {}
    bool ChooseOpenFile(LWindow*, const LFileChoice&, std::string*) override { return false; }
    bool ChooseSaveFile(LWindow*, const LFileChoice&, std::string*) override { return false; }
    bool ChooseFolder(LWindow*, const std::string&, const std::string&, std::string*) override { return false; }
    int PopupMenu(LWindow&, const std::vector<LMenuItem>&) override { return 0; }
    int RunModal(LWindow& window) override {
        window.EndModal(IDCANCEL);
        return IDCANCEL;
    }
};

// A shown day in the middle of the set, with its day file.
std::string MiddleDay() { return Set().days[Set().days.size() / 2]; }

std::unique_ptr<MainWindow> OpenWindow(const GeneratedDataSet& set = Set()) {
    // The desktop input of the program (off without an X server), made once as the program does.
    static X11DesktopInput desktopInput;
    auto window = std::make_unique<MainWindow>(set.Store(), false, desktopInput);
    window->Show();
    while (!window->IsFilled()) QApplication::processEvents();
    return window;
}

void OpenMainWindow(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<MainWindow> window = OpenWindow();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window->ShutDown();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenMainWindow)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void RefreshTaskTree(benchmark::State& state) {
    std::unique_ptr<MainWindow> window = OpenWindow();
    for (auto _ : state) window->RefreshTaskTree();
    state.counters["items"] = window->GetTreeView(kTaskTree)->GetItemCount();
    window->ShutDown();
}
BENCHMARK(RefreshTaskTree)->Unit(benchmark::kMillisecond);

void ChangeDay(benchmark::State& state) {
    std::unique_ptr<MainWindow> window = OpenWindow();
    window->ShowDay(MiddleDay());
    int step = 0;
    for (auto _ : state) window->OnCommand(step++ % 2 ? kPreviousDayButton : kNextDayButton);
    window->ShutDown();
}
BENCHMARK(ChangeDay)->Unit(benchmark::kMillisecond);

void ChangeDayAmong20000Tasks(benchmark::State& state) {
    const GeneratedDataSet& set = LargeTaskSet();
    std::unique_ptr<MainWindow> window = OpenWindow(set);
    window->ShowDay(set.days[set.days.size() / 2]);
    int step = 0;
    for (auto _ : state) window->OnCommand(step++ % 2 ? kPreviousDayButton : kNextDayButton);
    window->ShutDown();
}
BENCHMARK(ChangeDayAmong20000Tasks)->Unit(benchmark::kMillisecond);

// One second of an idle window with a running task: the poll of the running
// state, the elapsed time and the command states. The running state is set
// in the (temporary) settings, not through the data set.
void RunningDisplayTick(benchmark::State& state) {
    std::unique_ptr<MainWindow> window = OpenWindow();
    SetSetting("Settings", "CurrentTask", Set().taskIds[1]);
    SetSetting("Settings", "TaskActive", "1");
    SetIntSetting("Settings", "TaskStart", static_cast<int>(Clock::Now() - 3600));
    window->OnTimer(3);
    for (auto _ : state) window->OnTimer(3);
    SetSetting("Settings", "TaskActive", "0");
    window->OnTimer(3);
    window->ShutDown();
}
BENCHMARK(RunningDisplayTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char home[] = "/tmp/sw-bench-home-XXXXXX";
    if (!mkdtemp(home)) return 1;
    setenv("HOME", home, 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(variable);
    Set();  // generated (or found) before anything is timed
    LargeTaskSet();
    Clock::SetForTesting(EntryStartTime(MiddleDay(), "17:00:00"));
    SetSetting("Settings", "CurrentAccount", Set().accounts[0]);  // the account of the 500-task tree

    QApplication application(argc, argv);
    CancellingPrompter prompter;
    LPrompter::Install(&prompter);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    LPrompter::Install(nullptr);
    std::system((std::string("rm -rf '") + home + "'").c_str());
    return 0;
}
