/*
 * Shows a window or widget if needed and runs pending events so it is laid out and painted. It
 * then creates the path's parent folders and saves the grabbed pixels as PNG. ScreenshotFile picks
 * the source tree's docs/screenshots when SW_WRITE_SCREENSHOTS is non-empty, else a folder under
 * the system temp directory.
 */
#include "support/ui/Screenshot.h"

#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

bool SaveScreenshot(LWindow& window, const std::string& path) {
    if (!window.IsShown()) window.ShowModeless();
    return SaveWidgetScreenshot(*window.Widget(), path);
}

bool SaveWidgetScreenshot(QWidget& widget, const std::string& path) {
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    // Folder errors are ignored; saving into a missing folder then returns false.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return widget.grab().save(ToQt(path), "PNG");
}

std::string ScreenshotFile(const std::string& name) {
    const char* write = std::getenv("SW_WRITE_SCREENSHOTS");
    if (write && *write) return std::string(SW_SOURCE_DIR) + "/docs/screenshots/" + name;
    return (std::filesystem::temp_directory_path() / "stintwise-screenshots" / name).string();
}
