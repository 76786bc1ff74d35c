// Renders the main window over the sample data to PNG. With
// SW_WRITE_SCREENSHOTS set the pictures go to docs/screenshots/ (for the
// README); otherwise into the test's temporary home, so the drawing itself is
// still exercised.
#include <QTreeWidgetItemIterator>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "app/MainCommands.h"
#include "support/ui/Screenshot.h"
#include "toolkit/LTreeView.h"

namespace {
std::string ScreenshotPath(const TestDataStore& data, const std::string& name) {
    const char* write = std::getenv("SW_WRITE_SCREENSHOTS");
    const std::string folder =
        write && *write ? std::string(SW_SOURCE_DIR) + "/docs/screenshots" : data.home.Path() + "/screenshots";
    return folder + "/" + name;
}
}  // namespace

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithARunningTask) {
    AddSampleData();
    Open();
    StartSampleTask();
    EXPECT_TRUE(SaveScreenshot(*window, ScreenshotPath(data, "main-window.png")));
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowStopped) {
    AddSampleData();
    Open();
    window->SetItemText(kAccountsDropDown, "Globex");
    Command(kCmdAccountChanged);
    SelectTask(task["iOS Client"]);
    EXPECT_TRUE(SaveScreenshot(*window, ScreenshotPath(data, "main-window-stopped.png")));
}
