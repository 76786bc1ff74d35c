#pragma once

// Pictures drawn in code on a 32 x 32 canvas and scaled, so one drawing stays
// crisp at every size (16 to 64 pixels, high-density screens included).
//
//     QIcon icon = DrawnIcon([](QPainter& p) { p.drawEllipse(QRectF(3, 3, 26, 26)); });
#include <QIcon>
#include <QPixmap>
#include <functional>

class QPainter;

using LDrawing = std::function<void(QPainter&)>;

QPixmap DrawnPixmap(const LDrawing& draw, int size);
QIcon DrawnIcon(const LDrawing& draw);
