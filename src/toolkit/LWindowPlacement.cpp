#include "toolkit/LWindowPlacement.h"

#include "store/SettingsStore.h"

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

int DistanceSquared(const QPoint& point, const QRect& area) {
    const int dx = std::max({area.left() - point.x(), 0, point.x() - area.right()});
    const int dy = std::max({area.top() - point.y(), 0, point.y() - area.bottom()});
    return dx * dx + dy * dy;
}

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
    moved.moveLeft(std::clamp(moved.left(), screen.left(), screen.right() + 1 - moved.width()));
    moved.moveTop(std::clamp(moved.top(), screen.top(), screen.bottom() + 1 - moved.height()));
    return moved;
}

void SaveWindowPlacement(const QWidget& window, const std::string& name) {
    const bool maximized = window.isMaximized();
    const QRect normal = maximized ? window.normalGeometry() : QRect(window.pos(), window.size());
    SetIntSetting(name, "X", normal.x());
    SetIntSetting(name, "Y", normal.y());
    SetIntSetting(name, "Width", normal.width());
    SetIntSetting(name, "Height", normal.height());
    SetFlagSetting(name, "Maximized", maximized);
}

bool RestoreWindowPlacement(QWidget& window, const std::string& name) {
    const int width = GetIntSetting(name, "Width", 0);
    const int height = GetIntSetting(name, "Height", 0);
    bool hasX = false, hasY = false;
    GetSetting(name, "X", "", &hasX);
    GetSetting(name, "Y", "", &hasY);
    if (width <= 0 || height <= 0 || !hasX || !hasY) return false;
    const QSize size = QSize(width, height).expandedTo(window.minimumSizeHint());
    const QRect wanted(QPoint(GetIntSetting(name, "X", 0), GetIntSetting(name, "Y", 0)), size);
    const QRect placed = KeepOnScreen(wanted, AvailableScreenAreas());
    window.resize(placed.size());
    window.move(placed.topLeft());
    return GetFlagSetting(name, "Maximized", false);
}
