#pragma once

// Window position and size kept in the settings under the window's name:
// "X", "Y" (frame position), "Width", "Height" (inner size), "Maximized".
// LWindow does this itself for windows given a placement name; these are the
// pieces, for windows made another way.
#include <QList>
#include <QRect>
#include <QSize>
#include <string>

class QWidget;

void SaveWindowPlacement(const QWidget& window, const std::string& name);
// Applies the saved position and size, kept on screen. Returns the saved
// "Maximized" flag (the caller shows the window maximised); false and no
// change when nothing is saved.
bool RestoreWindowPlacement(QWidget& window, const std::string& name);

// The size a window without a saved placement opens at: the wanted size,
// shrunk to fit the primary screen's available area.
QSize FitToPrimaryScreen(const QSize& wanted);

// A window rectangle clamped to the screen it opens on (the one showing most
// of it, else the nearest): shrunk to the screen's size if need be and moved
// until all of it lies on that screen.
QRect KeepOnScreen(const QRect& window, const QList<QRect>& screens);
// The rectangle shrunk to fit the area and moved into it.
QRect ClampInto(const QRect& window, const QRect& area);
