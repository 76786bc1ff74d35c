// Renders the main window over the sample data to PNG (docs/screenshots/ when
// SW_WRITE_SCREENSHOTS is set).
#include <QTreeWidgetItemIterator>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "support/ui/Screenshot.h"
#include "toolkit/LTreeView.h"

namespace {

// The offscreen screen is small; the pictures show the window at the size it
// opens at on an ordinary desktop.
bool SaveDesktopSizedScreenshot(LWindow& window, const std::string& path) {
    window.Widget()->resize(1320, 740);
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
