// Starts the real program executable in a fresh home on the offscreen platform.
#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "store/DataLocations.h"
#include "store/RecordStore.h"
#include "store/SettingsStore.h"
#include "support/ChildProcesses.h"
#include "support/TempHome.h"
#include "support/XvfbServer.h"

// Last: Xlib defines macros (Status, Bool) that clash with Qt's and the tests' names.
#include <X11/Xlib.h>

extern char** environ;

namespace {
using namespace std::chrono_literals;

const std::string kProgram = std::string(SW_BINARY_DIR) + "/stintwise";

pid_t Start(const std::string& program, std::vector<std::string> arguments, const char* platform = "offscreen") {
    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", platform, 1);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (access(path.c_str(), F_OK) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}
}  // namespace

// First start with nothing on disk (and the platform's process serial number
// argument): the installer step runs, the data folder and the "Options"
// record (with the locale's money format) appear, the first-run prompt opens,
// and SIGTERM ends the program through its normal shut-down even while the
// prompt's own event loop runs.
TEST(Program, FirstStartThenSigtermShutsDownCleanly) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << "build the stintwise target first";
    TempHome home;
    SetIntSetting("MainWindow", "X", 0);
    SetIntSetting("MainWindow", "Y", 0);
    SetIntSetting("MainWindow", "Width", 900);
    SetIntSetting("MainWindow", "Height", 600);

    pid_t pid = Start(kProgram, {"-psn_0_4711"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForFile(home.DataFolder() + "/Options/Options.dat", 30s));
    // The window is shown and the event loop entered right after the record is written.
    std::this_thread::sleep_for(1500ms);
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitOrKill(pid, 30s), 0);

    const std::string options = ReadFileBytes(home.DataFolder() + "/Options/Options.dat");
    EXPECT_NE(options.find("Init=1"), std::string::npos) << options;
    EXPECT_NE(options.find("CurrencyDigits="), std::string::npos) << options;
    EXPECT_EQ(GetSetting("Settings", "CurrentVersion", ""), "1.53");
    EXPECT_GT(GetIntSetting("Settings", "InstallDate", -1), 0);
    EXPECT_EQ(access((home.DataFolder() + "/Shared/.SharedFolderMigrated").c_str(), F_OK), 0);
    // The shut-down saved the window's placement, as restored: clamped to the
    // offscreen screen (800 x 600), which is narrower than the stored 900.
    EXPECT_EQ(GetIntSetting("MainWindow", "Width", 0), 800);
    EXPECT_LE(GetIntSetting("MainWindow", "Height", 0), 600);
    EXPECT_FALSE(GetFlagSetting("MainWindow", "Maximized", true));
}

// "-installer" copies the support files installed beside the program, writes
// the version records and exits 0 without opening the main window.
TEST(Program, InstallerRunWritesVersionRecordsAndExits) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << "build the stintwise target first";
    TempHome home;
    std::string prefix = home.Path() + "/prefix";
    ASSERT_TRUE(WriteFileBytes(prefix + "/share/stintwise/install/Help/index.txt", "help"));
    ASSERT_EQ(RunCommand("mkdir -p '" + prefix + "/bin' && cp '" + kProgram + "' '" + prefix + "/bin/'"), 0);
    SetSetting("Settings", "CurrentVersion", "1.40");

    pid_t pid = Start(prefix + "/bin/stintwise", {"-installer"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitOrKill(pid, 30s), 0);

    EXPECT_EQ(GetSetting("Settings", "CurrentVersion", ""), "1.53");
    EXPECT_EQ(GetSetting("Settings", "PreviousVersion", ""), "1.40");
    EXPECT_GT(GetIntSetting("Settings", "InstallDate", -1), 0);
    EXPECT_EQ(ReadFileBytes(home.DataFolder() + "/Shared/Help/index.txt"), "help");
    EXPECT_NE(access((home.DataFolder() + "/Options").c_str(), F_OK), 0) << "no main window, no Options record";
}

// A second start while the program runs shows the running copy's window and
// ends with status 0; the first copy runs on.
TEST(Program, ASecondStartLeavesTheRunningCopyAndExitsZero) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << "build the stintwise target first";
    TempHome home;
    pid_t first = Start(kProgram, {});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForFile(home.DataFolder() + "/Options/Options.dat", 30s));
    std::this_thread::sleep_for(1500ms);

    pid_t second = Start(kProgram, {});
    ASSERT_GT(second, 0);
    EXPECT_EQ(WaitOrKill(second, 20s), 0);
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy still runs";
    kill(first, SIGTERM);
    EXPECT_EQ(WaitOrKill(first, 30s), 0);
}

// On a real X server whose tray is taken by a stand-in (it owns the tray
// selection), "MainWindowShownAtStartup" 0 starts the program in the tray and
// 1 (the default) shows the window.
TEST(Program, StartsInTheTrayWhenTheSettingSaysSoAndATrayIsThere) {
    ASSERT_EQ(access(kProgram.c_str(), X_OK), 0) << "build the stintwise target first";
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    ::Display* tray = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(tray, nullptr);
    const Window owner = XCreateSimpleWindow(tray, DefaultRootWindow(tray), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(tray, XInternAtom(tray, "_NET_SYSTEM_TRAY_S0", False), owner, CurrentTime);
    XSync(tray, False);

    TempHome home;
    {
        // Not a first run, so that no prompt asks for the window.
        Record options, account;
        options.OpenOrCreate(RecordList(ApplicationDataFolder(), "Options"), "Options");
        options.SetText("Init", "1");
        ASSERT_TRUE(options.Commit());
        account.OpenOrCreate(RecordList(ApplicationDataFolder(), "Accounts"), "Unallocated");
        ASSERT_TRUE(account.Commit());
    }
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        SetFlagSetting("Settings", "MainWindowShownAtStartup", shown);
        pid_t pid = Start(kProgram, {}, "xcb");
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_GT(pid, 0);
        // The window's lock is taken when it is made; the loop runs soon after.
        ASSERT_TRUE(WaitForFile(home.CacheHome() + "/com.orvanesoft.stintwise/windows.lock", 30s));
        bool visible = false;
        for (int attempt = 0; attempt < 50 && !visible; ++attempt) {
            std::this_thread::sleep_for(100ms);
            visible = server.Xdotool("search --onlyvisible --name '^Stintwise Time Sheet$'");
        }
        EXPECT_EQ(visible, shown);
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitOrKill(pid, 30s), 0);
        std::remove((home.CacheHome() + "/com.orvanesoft.stintwise/windows.lock").c_str());
    }
    XCloseDisplay(tray);
}
