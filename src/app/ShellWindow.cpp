/*
 * Keeps the main window's size, position and maximized state across runs: the constructor sets the
 * 800 by 600 default and then reads the saved placement, and the destructor writes it back.
 */
#include "app/ShellWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include "store/SettingsStore.h"

ShellWindow::ShellWindow() {
    setWindowTitle("Stintwise Time Sheet");
    resize(800, 600);
    RestorePlacement();
}

ShellWindow::~ShellWindow() { SavePlacement(); }

void ShellWindow::RestorePlacement() {
    int width = GetIntSetting(kWindowName, "Width", 0);
    int height = GetIntSetting(kWindowName, "Height", 0);
    // A missing size reads as zero, so the 800 by 600 default stays until both values are saved.
    if (width > 0 && height > 0) resize(width, height);
    QRect placed(GetIntSetting(kWindowName, "X", x()), GetIntSetting(kWindowName, "Y", y()), this->width(),
                 this->height());
    // Kept within the screen: a position saved on a screen that is gone is not used.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Only the primary screen is checked; with no screen at all the saved position is used as it
    // is.
    if (!screen || screen->availableGeometry().intersects(placed)) move(placed.topLeft());
    if (GetFlagSetting(kWindowName, "Maximized", false)) setWindowState(windowState() | Qt::WindowMaximized);
}

void ShellWindow::SavePlacement() const {
    bool maximized = isMaximized();
    SetFlagSetting(kWindowName, "Maximized", maximized);
    if (maximized) return;  // keep the size to return to
    SetIntSetting(kWindowName, "X", x());
    SetIntSetting(kWindowName, "Y", y());
    SetIntSetting(kWindowName, "Width", width());
    SetIntSetting(kWindowName, "Height", height());
}
