// The hot key capture dialog with real key presses: it runs on the xcb
// platform against Xvfb in a second copy of this test program, and xdotool
// types the key.
#include "support/TempHome.h"
#include "support/XvfbServer.h"
#include "system/ui/KeyChangeDialog.h"
#include "system/ui/X11DesktopInput.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {
constexpr char kCaptureResultVariable[] = "SW_KEY_CAPTURE_RESULT";
}

// The second copy's part: runs the dialog with the real prompter and desktop
// input and writes the packed key it closed with (or "cancelled").
TEST(KeyChangeDlgOnX, CaptureInChildProcess) {
    const char* resultPath = std::getenv(kCaptureResultVariable);
    if (!resultPath) GTEST_SKIP() << "runs only as the second process of KeyChangeDlgOnX.XdotoolKeyPressIsCaptured";
    X11DesktopInput desktop;
    ASSERT_TRUE(desktop.IsAvailable()) << desktop.UnavailableReason();
    KeyChangeDialog dialog(nullptr, desktop, HotKey{});
    const int result = dialog.DoModal();
    const std::string text = result == IDOK ? std::to_string(PackHotKey(dialog.Key())) : "cancelled";
    ASSERT_TRUE(WriteFileBytes(resultPath, text));
}

TEST(KeyChangeDlgOnX, XdotoolKeyPressIsCaptured) {
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb did not start";
    // Held open throughout: Xvfb resets itself when its last client leaves.
    std::unique_ptr<Display, int (*)(Display*)> probe(XOpenDisplay(server.Display().c_str()), XCloseDisplay);
    ASSERT_NE(probe, nullptr);
    const unsigned keyCodeK = XKeysymToKeycode(probe.get(), XK_k);
    TempHome home;
    const std::string resultPath = home.Path() + "/captured";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv(kCaptureResultVariable, resultPath.c_str(), 1);
        execl("/proc/self/exe", "test_system_ui", "--gtest_filter=KeyChangeDlgOnX.CaptureInChildProcess", nullptr);
        _exit(127);
    }
    // Wait for the dialog's window, give it the focus and press Control+Shift+K.
    bool found = false;
    for (int attempt = 0; attempt < 100 && !found; ++attempt) {
        found = server.Xdotool("search --onlyvisible --name '^Set Hotkey$' >/dev/null 2>&1");
        if (!found) usleep(100 * 1000);
    }
    EXPECT_TRUE(found) << "the dialog did not appear";
    if (found) {
        EXPECT_TRUE(server.Xdotool("search --onlyvisible --name '^Set Hotkey$' windowfocus --sync %1"));
        // A command of its own, so the key goes through XTEST to the focused
        // window like a real key press (not as an event sent to the window).
        EXPECT_TRUE(server.Xdotool("key ctrl+shift+k"));
    }
    int status = 0;
    for (int attempt = 0; attempt < 100 && waitpid(child, &status, WNOHANG) == 0; ++attempt) usleep(100 * 1000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the dialog did not close";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    EXPECT_EQ(ReadFileBytes(resultPath), std::to_string(PackHotKey({keyCodeK, kHotKeyControl | kHotKeyShift, 'K'})));
}
