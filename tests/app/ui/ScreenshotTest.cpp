// Renders the main window over the sample data to PNG (docs/screenshots/ when
// SW_WRITE_SCREENSHOTS is set).
#include <QTreeWidgetItemIterator>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "store/Clock.h"
#include "support/ui/Screenshot.h"
#include "toolkit/LTreeView.h"

namespace {

// The offscreen screen is small; the pictures show the window at the size of
// an ordinary laptop screen.
bool SaveDesktopSizedScreenshot(LWindow& window, const std::string& path, QSize size = QSize(1280, 800)) {
    window.Widget()->resize(size);
    return SaveScreenshot(window, path);
}
}  // namespace

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithARunningTask) {
    AddSampleData();
    Open();
    StartSampleTask();
    EXPECT_TRUE(SaveDesktopSizedScreenshot(*window, ScreenshotFile("main-window.png")));
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowStopped) {
    AddSampleData();
    Open();
    window->SetItemText(kAccountsDropDown, "Globex");
    Command(kCmdAccountChanged);
    SelectTask(task["iOS Client"]);
    EXPECT_TRUE(SaveDesktopSizedScreenshot(*window, ScreenshotFile("main-window-stopped.png")));
}

// The same day in a small window: the Task and Notes columns share what is
// left, cut cells show their text as a tool tip.
TEST_F(MainWindowTest, ScreenshotOfTheMainWindowAtASmallSize) {
    AddSampleData();
    Open();
    StartSampleTask();
    EXPECT_TRUE(SaveDesktopSizedScreenshot(*window, ScreenshotFile("main-window-small.png"), QSize(900, 560)));
}

// A first start: no tasks yet, and the tree says how to make one.
TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithoutTasks) {
    AddAccount("Unallocated", 4000);
    Open();
    EXPECT_TRUE(SaveDesktopSizedScreenshot(*window, ScreenshotFile("main-window-empty.png"), QSize(1000, 600)));
}

// Back from an idle stop: the bar under the running strip offers the choices.
TEST_F(MainWindowTest, ScreenshotOfTheMainWindowAfterAnIdleStop) {
    AddSampleData();
    Open();
    Clock::SetForTesting(LocalTime(2024, 3, 14, 16, 5));
    SelectTask(task["Checkout Flow"]);
    Command(kCmdStartSelected);
    Clock::SetForTesting(LocalTime(2024, 3, 14, 16, 20));
    desktop.Click();
    Clock::SetForTesting(LocalTime(2024, 3, 14, 16, 55));
    window->OnTimer(2);  // the idle check
    Clock::SetForTesting(LocalTime(2024, 3, 14, 17, 12, 45));
    desktop.PressKey();
    Tick();
    ASSERT_TRUE(window->IsItemShown(kIdleReturnGroup));
    EXPECT_TRUE(SaveDesktopSizedScreenshot(*window, ScreenshotFile("main-window-idle-return.png")));
}
