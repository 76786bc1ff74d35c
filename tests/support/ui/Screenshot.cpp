#include "support/ui/Screenshot.h"

#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

bool SaveScreenshot(LWindow& window, const std::string& path) {
    if (!window.IsShown()) window.ShowModeless();
    return SaveWidgetScreenshot(*window.Widget(), path);
}

bool SaveWidgetScreenshot(QWidget& widget, const std::string& path) {
    if (!widget.isVisible()) widget.show();
    QApplication::processEvents();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    return widget.grab().save(ToQt(path), "PNG");
}
