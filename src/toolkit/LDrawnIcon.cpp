/*
 * Renders an LDrawing, made for a 32 x 32 canvas, onto transparent square pixmaps by scaling the
 * painter, and gathers several such sizes into one QIcon.
 */
#include "toolkit/LDrawnIcon.h"

#include <QPainter>

QPixmap DrawnPixmap(const LDrawing& draw, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // For size 16 the scale is 0.5, so the canvas corner (32, 32) lands at (16, 16).
    painter.scale(size / 32.0, size / 32.0);
    draw(painter);
    return pixmap;
}

QIcon DrawnIcon(const LDrawing& draw) {
    QIcon icon;
    for (int size : {16, 20, 24, 32, 48, 64}) icon.addPixmap(DrawnPixmap(draw, size));
    return icon;
}
