#pragma once

// Renders a window to a PNG file (folders made as needed), the way it looks
// on screen, for docs/screenshots/ and for looking at a screen in review:
//
//     SaveScreenshot(dialog, ScreenshotFile("account-dialog.png"));
//
// A window that is not shown yet is opened (OnInitDialog runs) and shown first.
#include <string>

class LWindow;
class QWidget;

bool SaveScreenshot(LWindow& window, const std::string& path);

// Where a picture named name (with extension) goes: docs/screenshots/ when
// SW_WRITE_SCREENSHOTS is set (to refresh the README's pictures), else a
// scratch folder, so an ordinary test run still draws but never writes into
// the source tree.
std::string ScreenshotFile(const std::string& name);
bool SaveWidgetScreenshot(QWidget& widget, const std::string& path);
