#pragma once

// Renders a window to a PNG file (folders made as needed), the way it looks
// on screen, for docs/screenshots/ and for looking at a screen in review:
//
//     SaveScreenshot(dialog, std::string(SW_SOURCE_DIR) + "/docs/screenshots/account-dialog.png");
//
// A window that is not shown yet is opened (OnInitDialog runs) and shown first.
#include <string>

class LWindow;
class QWidget;

bool SaveScreenshot(LWindow& window, const std::string& path);
bool SaveWidgetScreenshot(QWidget& widget, const std::string& path);
