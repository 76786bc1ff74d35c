/*
 * Tests window placement in two layers. KeepOnScreen is checked as a pure function that clamps a
 * rectangle against a list of screen rectangles. LMainWindow is checked end to end: it saves X, Y,
 * Width, Height and Maximized under its settings name when it closes, and restores them when it is
 * shown again. Off-screen saved positions are pulled back onto the screen, and a window with
 * nothing saved keeps its natural size. The fixture gives each test its own TempHome and
 * ScriptedPrompter, and reads the primary screen's available geometry once.
 */
#include "store/SettingsStore.h"
#include "support/TempHome.h"
#include "support/ui/ScriptedPrompter.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

TEST(KeepOnScreen, ClampsTheWindowToTheScreenItOpensOn) {
    // Two screens side by side. The first spans x 0..1920, and the second spans x 1920..3200 with
    // height 1024.
    const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        QRect window;
        QRect expected;
    };
    const Case cases[] = {
        {"on the first screen", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"on the second screen", {2000, 50, 600, 400}, {2000, 50, 600, 400}},
        {"partly off the left edge", {-500, 100, 600, 400}, {0, 100, 600, 400}},
        {"across both screens, mostly on the second", {1800, 100, 600, 400}, {1920, 100, 600, 400}},
        {"taller than the second screen", {2000, 0, 600, 1200}, {2000, 0, 600, 1024}},
        {"far right of every screen", {5000, 100, 600, 400}, {2600, 100, 600, 400}},
        {"above the top", {100, -300, 600, 400}, {100, 0, 600, 400}},
        {"below the second screen", {2000, 1100, 600, 400}, {2000, 624, 600, 400}},
        {"larger than the screen and off it", {-4000, -4000, 3000, 2000}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.window, screens), c.expected) << c.what;
}

class PlacementTest : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompter prompter;
    // Expected positions below are offsets from this rectangle, so the tests pass whatever the
    // primary screen's layout is.
    QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
};

TEST_F(PlacementTest, PositionAndSizeComeBackUnderTheWindowsName) {
    {
        LMainWindow window("Accounts", "AccountList");
        window.Show();
        window.Widget()->resize(420, 310);
        // Resizing and moving happen after Show, so Close saves these values rather than the
        // defaults.
        window.Widget()->move(screen.left() + 30, screen.top() + 40);
        window.Close();
    }
    // The inner scope has already destroyed the first window, so the saved values come from its
    // Close.
    EXPECT_EQ(GetIntSetting("AccountList", "Width", 0), 420);
    EXPECT_EQ(GetIntSetting("AccountList", "Height", 0), 310);
    // The flag is stored as the text "0" when the window was not maximized.
    EXPECT_EQ(GetSetting("AccountList", "Maximized", ""), "0");

    LMainWindow again("Accounts", "AccountList");
    again.Show();
    EXPECT_EQ(again.Widget()->size(), QSize(420, 310));
    EXPECT_EQ(again.Widget()->pos(), QPoint(screen.left() + 30, screen.top() + 40));
}

TEST_F(PlacementTest, APositionOffEveryScreenIsPulledBack) {
    // This point lies far off every screen, so the restored position must be clamped.
    SetIntSetting("AccountList", "X", 9000);
    SetIntSetting("AccountList", "Y", -7000);
    SetIntSetting("AccountList", "Width", 300);
    SetIntSetting("AccountList", "Height", 200);
    LMainWindow window("Accounts", "AccountList");
    window.Show();
    const QRect placed(window.Widget()->pos(), window.Widget()->size());
    // contains() needs the whole rectangle inside the screen, not just its corner.
    EXPECT_TRUE(screen.contains(placed)) << "at " << placed.x() << "," << placed.y() << " size " << placed.width()
                                         << "x" << placed.height() << " on " << screen.width() << "x"
                                         << screen.height();
}

TEST_F(PlacementTest, MaximizedWindowsOpenMaximizedAndKeepTheirNormalSize) {
    SetIntSetting("MainWindow", "X", 10);
    SetIntSetting("MainWindow", "Y", 10);
    SetIntSetting("MainWindow", "Width", 320);
    SetIntSetting("MainWindow", "Height", 240);
    SetFlagSetting("MainWindow", "Maximized", true);
    {
        LMainWindow window("Main", "MainWindow");
        window.Show();
        EXPECT_TRUE(window.Widget()->isMaximized());
        window.Close();
    }
    EXPECT_TRUE(GetFlagSetting("MainWindow", "Maximized", false));
    // The window closed while maximized, yet the saved width is still the normal 320.
    EXPECT_EQ(GetIntSetting("MainWindow", "Width", 0), 320);
}

TEST_F(PlacementTest, NothingSavedLeavesTheNaturalSize) {
    LMainWindow window("Fresh", "NeverSaved");
    // The edit control gives the window a nonzero minimum size hint to compare against.
    window.AddControl({1, LControlKind::Edit, "", 0, 0});
    window.Show();
    EXPECT_GE(window.Widget()->width(), window.Widget()->minimumSizeHint().width());
    bool existed = true;
    // The existed flag is cleared when the key has no stored value.
    GetSetting("NeverSaved", "X", "", &existed);
    EXPECT_FALSE(existed) << "nothing is written before the window closes";
}

}  // namespace
