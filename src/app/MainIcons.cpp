/*
 * Draws the main window's pictures in code with QPainter, using coordinates that lie within a 32
 * by 32 box. Small helpers paint a bordered disc, white strokes, a play triangle and a plus badge,
 * and each drawing function combines them. The public functions hand one drawing function to
 * DrawnIcon or DrawnPixmap, which do the painting. The task state, the tray state or the toolbar
 * number chooses which drawing is used.
 */
#include "app/MainIcons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "toolkit/LDrawnIcon.h"

namespace {

const QColor kInk(0x2b, 0x33, 0x3d);

// Filled circle inset 3 units from each edge, outlined 2 wide in the fill darkened by a factor of
// 1.4.
void Disc(QPainter& p, const QColor& fill) {
    p.setPen(QPen(fill.darker(140), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 26, 26));
}

// Round caps and joins give the check mark and cross rounded ends.
QPen WhiteStroke(double width) { return QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void DrawNormalTask(QPainter& p) {
    Disc(p, QColor(0x3f, 0x7f, 0xc9));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(11.5, 11.5, 9, 9));
}

void DrawCompleteTask(QPainter& p) {
    Disc(p, QColor(0x2e, 0x9d, 0x4f));
    p.setPen(WhiteStroke(4));
    p.setBrush(Qt::NoBrush);
    // Check mark: down from (9, 16.5) to (14, 21.5), then up to (23, 11).
    p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
}

void DrawClosedTask(QPainter& p) {
    Disc(p, QColor(0x8c, 0x92, 0x99));
    p.setPen(WhiteStroke(4));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    // Two diagonals from 11 to 21 on both axes cross at the disc's centre (16, 16).
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void PlayTriangle(QPainter& p, const QRectF& box, const QColor& color) {
    QPainterPath path;
    path.moveTo(box.left(), box.top());
    path.lineTo(box.right(), box.center().y());
    path.lineTo(box.left(), box.bottom());
    path.closeSubpath();
    p.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(color);
    p.drawPath(path);
}

void DrawActiveTask(QPainter& p) {
    Disc(p, QColor(0xe8, 0x6a, 0x17));
    // The box spans 12.5 to 23 across and 9.5 to 22.5 down, so it is centred at (17.75, 16), a
    // little right of the disc's centre.
    PlayTriangle(p, QRectF(12.5, 9.5, 10.5, 13), Qt::white);
}

// A face 27 wide centred at (16, 16), with hands to about 12 and 4 o'clock. When active, a green
// badge with a white triangle covers the lower right, outlined in white against the face.
void DrawClock(QPainter& p, bool active) {
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(QColor(0xfb, 0xfb, 0xf8));
    p.drawEllipse(QRectF(2.5, 2.5, 27, 27));
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(16, 8));
    p.drawLine(QPointF(16, 16), QPointF(21.5, 19));
    if (!active) return;
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0x2e, 0x9d, 0x4f));
    p.drawEllipse(QRectF(16, 16, 15, 15));
    PlayTriangle(p, QRectF(21.5, 19.8, 6.5, 7.4), Qt::white);
}

// Green disc centred at (24, 24) with a plus 7 units across, drawn over the lower right of
// whatever is below.
void PlusBadge(QPainter& p) {
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(QColor(0x2e, 0x9d, 0x4f));
    p.drawEllipse(QRectF(17, 17, 14, 14));
    p.setPen(WhiteStroke(2.5));
    p.drawLine(QPointF(24, 20.5), QPointF(24, 27.5));
    p.drawLine(QPointF(20.5, 24), QPointF(27.5, 24));
}

void DrawNewTask(QPainter& p) {
    // A small tree: a parent and two children.
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(8, 10), QPointF(8, 24));
    p.drawLine(QPointF(8, 17), QPointF(14, 17));
    p.drawLine(QPointF(8, 24), QPointF(14, 24));
    p.setPen(QPen(QColor(0x2b, 0x5f, 0x99), 1.5));
    p.setBrush(QColor(0x3f, 0x7f, 0xc9));
    // Parent box at the top left and child box where the branches end; the badge drawn last
    // overlaps the lower right.
    p.drawRoundedRect(QRectF(3, 3, 16, 8), 2, 2);
    p.drawRoundedRect(QRectF(13, 13.5, 10, 7), 2, 2);
    PlusBadge(p);
}

void DrawNewEntry(QPainter& p) {
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 2.5, 20, 26), 2, 2);
    p.setPen(QPen(QColor(0x6b, 0x74, 0x7f), 2));
    // Three text lines at y 9, 14 and 19 on the page.
    for (double y : {9.0, 14.0, 19.0}) p.drawLine(QPointF(8, y), QPointF(20, y));
    PlusBadge(p);
}

void DrawReport(QPainter& p) {
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 2.5, 24, 27), 2, 2);
    p.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(0x3f, 0x7f, 0xc9), QColor(0xe8, 0x6a, 0x17), QColor(0x2e, 0x9d, 0x4f)};
    const double heights[] = {9, 15, 12};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        // Bars stand on y = 25, 6 apart. For example, the first spans 8.5 to 13 across and 16 to
        // 25 down (height 9).
        p.drawRect(QRectF(8.5 + i * 6, 25 - heights[i], 4.5, heights[i]));
    }
}

void DrawPreferences(QPainter& p) {
    QPainterPath gear;
    gear.setFillRule(Qt::WindingFill);
    gear.addEllipse(QPointF(16, 16), 10, 10);
    // Eight teeth, each a rounded rectangle 7 tall placed above the origin, rotated in 45 degree
    // steps and then moved to the centre.
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-3, -14.5, 6, 7), 1.2, 1.2);
        QTransform turn;
        turn.translate(16, 16);
        turn.rotate(45.0 * i);
        gear.addPath(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(QPointF(16, 16), 4.5, 4.5);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(0x6b, 0x74, 0x7f));
    // The teeth overlap the body of radius 10. Winding fill and simplified() merge them into one
    // outline, and then the hole of radius 4.5 is cut out.
    p.drawPath(gear.simplified().subtracted(hole));
}

void DrawStart(QPainter& p) { PlayTriangle(p, QRectF(8, 5, 19, 22), QColor(0x2e, 0x9d, 0x4f)); }

void DrawStop(QPainter& p) {
    p.setPen(QPen(QColor(0xb3, 0x26, 0x1e), 1.5));
    p.setBrush(QColor(0xd6, 0x3a, 0x2f));
    p.drawRoundedRect(QRectF(6.5, 6.5, 19, 19), 3, 3);
}

}  // namespace

QIcon TaskStateIconImage(TaskStateIcon state) {
    switch (state) {
        case kTaskIconComplete: return DrawnIcon(DrawCompleteTask);
        case kTaskIconClosed: return DrawnIcon(DrawClosedTask);
        case kTaskIconActive: return DrawnIcon(DrawActiveTask);
        case kTaskIconNormal: break;
    }
    // kTaskIconNormal, and any value outside the four named states, reach this normal picture.
    return DrawnIcon(DrawNormalTask);
}

QIcon TrayIconImage(bool active) {
    // active is captured by value, so the drawing keeps it after this call returns.
    return DrawnIcon([active](QPainter& p) { DrawClock(p, active); });
}

QIcon ToolbarIconImage(int iconNumber) {
    switch (iconNumber) {
        case 329: return DrawnIcon(DrawNewTask);
        case 330: return DrawnIcon(DrawNewEntry);
        case 328: return DrawnIcon(DrawReport);
        case 322: return DrawnIcon(DrawPreferences);
        // Any other number gives a null icon.
        default: return {};
    }
}

QIcon StartButtonIcon() { return DrawnIcon(DrawStart); }

QIcon StopButtonIcon() { return DrawnIcon(DrawStop); }

QPixmap EmptyDayPicture() {
    return DrawnPixmap(
        [](QPainter& p) {
            // The inactive clock at 35% opacity, drawn at 64 pixels.
            p.setOpacity(0.35);
            DrawClock(p, false);
        },
        64);
}
