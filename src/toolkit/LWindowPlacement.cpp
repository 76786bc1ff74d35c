/*
 * Saves a top-level window's position and size in the settings and restores them so the window
 * stays on a screen. RestoreWindowPlacement reads the saved rectangle and grows it to the widget's
 * minimum size hint. KeepOnScreen then picks a screen for it, and ClampInto shrinks and moves the
 * rectangle into that screen's available area. SaveWindowPlacement writes the unmaximised geometry
 * and the maximised flag in one settings change.
 */
#include "toolkit/LWindowPlacement.h"

#include "store/SettingKeys.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

QList<QRect> AvailableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return areas;
}

// Zero when the point lies inside the area, else the squared gap to the nearest edges: point
// (10,5) against x 20..99, y 0..50 gives dx 10, dy 0, so 100.
int DistanceSquared(const QPoint& point, const QRect& area) {
    const int dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const int dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

// Needs a non-empty list; the strict comparison lets the earlier screen win ties.
const QRect& NearestScreen(const QPoint& point, const QList<QRect>& screens) {
    const QRect* nearest = &screens.first();
    for (const QRect& screen : screens)
        if (DistanceSquared(point, screen) < DistanceSquared(point, *nearest)) nearest = &screen;
    return *nearest;
}

}  // namespace

QSize FitToPrimaryScreen(const QSize& wanted) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? wanted.boundedTo(screen->availableGeometry().size()) : wanted;
}

QRect KeepOnScreen(const QRect& window, const QList<QRect>& screens) {
    if (screens.isEmpty()) return window;
    // The screen that shows most of the window, else the one nearest to its middle.
    const QRect* screen = &NearestScreen(window.center(), screens);
    long long mostArea = 0;
    for (const QRect& each : screens) {
        const QRect shown = window.intersected(each);
        // A 64-bit product, so a large width times height cannot overflow int.
        const long long area = shown.isEmpty() ? 0 : 1LL * shown.width() * shown.height();
        if (area > mostArea) {
            mostArea = area;
            screen = &each;
        }
    }
    return ClampInto(window, *screen);
}

QRect ClampInto(const QRect& window, const QRect& screen) {
    QRect moved(window.topLeft(), window.size().boundedTo(screen.size()));
    // right() is left()+width()-1, hence the +1: on x 0..1919, an 800-wide window at 1500 moves to
    // 1120. Bounding the size first keeps the upper clamp limit at or above the lower one.
    moved.moveLeft(std::clamp(moved.left(), screen.left(), screen.right() + 1 - moved.width()));
    moved.moveTop(std::clamp(moved.top(), screen.top(), screen.bottom() + 1 - moved.height()));
    return moved;
}

void SaveWindowPlacement(const QWidget& window, const std::string& name) {
    const bool maximized = window.isMaximized();
    // A maximised window saves its normal geometry, so the size it returns to when unmaximised is
    // kept.
    const QRect normal = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
    using namespace SettingKeys;
    SettingsChange()
        .Set(WindowPlacementKey(name, kWindowX), normal.x())
        .Set(WindowPlacementKey(name, kWindowY), normal.y())
        .Set(WindowPlacementKey(name, kWindowWidth), normal.width())
        .Set(WindowPlacementKey(name, kWindowHeight), normal.height())
        .Set(WindowPlacementKey(name, kWindowMaximized), maximized)
        .Write();
}

bool RestoreWindowPlacement(QWidget& window, const std::string& name) {
    using namespace SettingKeys;
    const SettingsSnapshot settings;
    const auto x = WindowPlacementKey(name, kWindowX);
    const auto y = WindowPlacementKey(name, kWindowY);
    const int width = ReadSetting(settings, WindowPlacementKey(name, kWindowWidth));
    const int height = ReadSetting(settings, WindowPlacementKey(name, kWindowHeight));
    // Zero is a valid coordinate, so the coordinates are checked for presence rather than value.
    if (width <= 0 || height <= 0 || !HasSetting(settings, x) || !HasSetting(settings, y)) return false;
    const QSize size = QSize(width, height).expandedTo(window.minimumSizeHint());
    const QRect wanted(QPoint(ReadSetting(settings, x), ReadSetting(settings, y)), size);
    const QRect placed = KeepOnScreen(wanted, AvailableScreenAreas());
    window.resize(placed.size());
    window.move(placed.topLeft());
    return ReadSetting(settings, WindowPlacementKey(name, kWindowMaximized));
}
