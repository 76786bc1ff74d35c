/*
 * Paints the report window's header picture and icons as vector drawings. Each Draw function
 * paints one picture in fixed coordinates, and the public functions at the end hand it to
 * DrawnPixmap or DrawnIcon. Sheet is a shared helper that draws a ruled page, reused by the
 * preview, print and fax pictures. Later strokes cover earlier ones, so drawing order sets which
 * part sits in front.
 */
#include "reports/ui/ReportIcons.h"

#include <QPainter>
#include <QPainterPath>

#include "toolkit/LDrawnIcon.h"

namespace {
const QColor kInk(0x2b, 0x33, 0x3d);
const QColor kGrey(0x6b, 0x74, 0x7f);
const QColor kBlue(0x3f, 0x7f, 0xc9);
const QColor kOrange(0xe8, 0x6a, 0x17);
const QColor kGreen(0x2e, 0x9d, 0x4f);
const QColor kRed(0xc8, 0x3a, 0x2f);

// A sheet of paper with ruled lines.
void Sheet(QPainter& p, const QRectF& box, int lines) {
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 1.5, 1.5);
    p.setPen(QPen(kGrey, 1.6));
    // Lines are spaced evenly inside a 4-unit margin at top and bottom. For the preview sheet
    // (height 25, 4 lines): step = 17 / 5 = 3.4, giving lines at top + 7.4, 10.8, 14.2 and 17.6.
    const double step = (box.height() - 8) / (lines + 1);
    for (int i = 1; i <= lines; ++i)
        p.drawLine(QPointF(box.left() + 3.5, box.top() + 4 + i * step),
                   QPointF(box.right() - 3.5, box.top() + 4 + i * step));
}

void DrawReport(QPainter& p) {
    p.setPen(QPen(kInk, 1.8));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 2.5, 24, 27), 2, 2);
    p.setPen(Qt::NoPen);
    const QColor bars[] = {kBlue, kOrange, kGreen};
    const double heights[] = {9, 15, 12};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        // The bars share a baseline at y = 25, each rising by its height. They start at x = 8.5,
        // 14.5 and 20.5 with width 4.5, leaving 1.5 between bars.
        p.drawRect(QRectF(8.5 + i * 6, 25 - heights[i], 4.5, heights[i]));
    }
}

void DrawPreview(QPainter& p) {
    Sheet(p, QRectF(3, 2.5, 19, 25), 4);
    p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0xdd, 0xea, 0xf8, 220));
    // The lens is filled with alpha 220, so the sheet's lines still show faintly through it.
    p.drawEllipse(QPointF(19, 18), 6.5, 6.5);
    p.drawLine(QPointF(23.8, 22.8), QPointF(29, 28));
}

void DrawPrint(QPainter& p) {
    // The upper sheet is drawn before the body, which then covers its lower part.
    Sheet(p, QRectF(9, 2.5, 14, 11), 1);
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(3, 11.5, 26, 11), 2.5, 2.5);
    p.setBrush(kGreen);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(24.5, 15.5), 1.5, 1.5);
    // The lower sheet comes after the body, so it sits in front as the page coming out.
    Sheet(p, QRectF(9, 19, 14, 10.5), 1);
}

void DrawSave(QPainter& p) {
    // A page with a folded corner and a "PDF" band.
    QPainterPath page;
    page.moveTo(6, 2.5);
    page.lineTo(20, 2.5);
    page.lineTo(27, 9.5);
    page.lineTo(27, 29.5);
    page.lineTo(6, 29.5);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // These strokes draw the fold at the cut corner, from (20, 2.5) down and across to (27, 9.5).
    p.drawPolyline(QPolygonF({QPointF(20, 2.5), QPointF(20, 9.5), QPointF(27, 9.5)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
    // The band starts at x = 3, left of the page edge at 6, and is painted after the page so it
    // lies over the outline.
    p.drawRect(QRectF(3, 15, 20, 9));
    QFont font;
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text uses the band's own rectangle, so it centres on the band.
    p.drawText(QRectF(3, 15, 20, 9), Qt::AlignCenter, QStringLiteral("PDF"));
}

void DrawEmail(QPainter& p) {
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xfb, 0xf6, 0xe4));
    p.drawRoundedRect(QRectF(2.5, 7, 27, 19), 2, 2);
    p.setBrush(Qt::NoBrush);
    // The flap runs from near both top corners down to a point at the envelope's middle; NoBrush
    // leaves it unfilled.
    p.drawPolyline(QPolygonF({QPointF(3.5, 8.5), QPointF(16, 18), QPointF(28.5, 8.5)}));
}

void DrawFax(QPainter& p) {
    // The paper is drawn first, so the machine's body covers its lower edge.
    Sheet(p, QRectF(11, 2.5, 15, 14), 2);
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(0xc9, 0xce, 0xd4));
    p.drawRoundedRect(QRectF(3, 13, 26, 16), 2.5, 2.5);
    p.setBrush(kGrey);
    p.drawRoundedRect(QRectF(5.5, 15.5, 4.5, 11), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Keys in a 2 by 3 grid: 2.5 wide, 4.5 apart across and 4 apart down.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) p.drawRect(QRectF(14 + column * 4.5, 19 + row * 4, 2.5, 2.5));
}
}  // namespace

// Only the header picture takes a size; the icons come from DrawnIcon without one.
QPixmap ReportHeaderPicture(int size) { return DrawnPixmap(DrawReport, size); }
QIcon ReportPreviewIcon() { return DrawnIcon(DrawPreview); }
QIcon ReportPrintIcon() { return DrawnIcon(DrawPrint); }
QIcon ReportSaveIcon() { return DrawnIcon(DrawSave); }
QIcon ReportEmailIcon() { return DrawnIcon(DrawEmail); }
QIcon ReportFaxIcon() { return DrawnIcon(DrawFax); }
