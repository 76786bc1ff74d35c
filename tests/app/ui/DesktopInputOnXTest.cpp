// The main window over the program's own X11 desktop input on a real X server
// (Xvfb): the hot key pressed with xdotool starts and stops the current task,
// and a real key press after an idle stop starts it again.
#include <cstdlib>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "store/SettingsStore.h"
#include "support/XvfbServer.h"
#include "support/ui/EventLoop.h"
#include "system/HotKey.h"
#include "system/ui/X11DesktopInput.h"

// Last: Xlib defines macros (Status, Bool) that clash with Qt's and the tests' names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

class DesktopInputOnXTest : public MainWindowTest {
protected:
    void SetUp() override {
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        ASSERT_TRUE(server.Running()) << "Xvfb did not start";
        design = AddAcmeWithDesign();
    }
    // The window goes before the desktop input it holds, the server last.
    void TearDown() override {
        if (window) window->ShutDown();
        window.reset();
        input.reset();
    }
    unsigned KeyCodeOfK() const {
        Display* probe = XOpenDisplay(server.Display().c_str());
        if (!probe) return 0;
        const unsigned code = XKeysymToKeycode(probe, XK_k);
        XCloseDisplay(probe);
        return code;
    }
    bool Running() const { return window->Tracker().IsRunning(); }

    XvfbServer server;
    std::unique_ptr<X11DesktopInput> input;
    std::string design;
};

TEST_F(DesktopInputOnXTest, TheHotKeyAndARealKeyPressActOnTheCurrentTask) {
    const HotKey key{KeyCodeOfK(), kHotKeyControl | kHotKeyOption, 'K'};
    ASSERT_NE(key.keyCode, 0u);
    SetSetting("Settings", "CurrentTaskHotKey", std::to_string(PackHotKey(key)));
    SetFlagSetting("Settings", "CurrentTaskHotKeyInUse", true);
    input = std::make_unique<X11DesktopInput>();
    ASSERT_TRUE(input->IsAvailable()) << input->UnavailableReason();
    Open(false, input.get());
    SelectTask(design);

    ASSERT_TRUE(server.Xdotool("key ctrl+alt+k"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Running(); }, 10000));
    Clock::AdvanceForTesting(120);
    ASSERT_TRUE(server.Xdotool("key ctrl+alt+k"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !Running(); }, 10000));
    EXPECT_EQ(DayEntries("2024-03-14"),
              (std::vector<TimeSheetEntry>{{"2024-03-14", "tester", design, "09:00:00", 120, ""}}));

    // Idle for the default half hour after a start: stopped, and a key press starts it again.
    Command(kCmdStartSelected);
    Clock::AdvanceForTesting(31 * 60);
    window->OnTimer(2);
    ASSERT_FALSE(Running());
    ASSERT_TRUE(server.Xdotool("key a"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Running(); }, 10000));
    EXPECT_EQ(window->LastNotification(), "Stintwise Active:\r\nDesign");
}

}  // namespace
