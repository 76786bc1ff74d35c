/*
 * Draws a report onto any paged paint device and wraps that one drawing for PDF files, printing
 * and print preview. DrawReportPages maps the painter's window onto the full page in page units
 * and hands over to ReportPageDrawer. The drawer draws the head block, then picks a table font
 * small enough for the columns to fit the width, then computes one box per column and walks the
 * rows. It starts a new page whenever the next row would cross the bottom limit. Every page
 * repeats the column headings and a page number, and gets its frame once its rows are drawn. The
 * drawer's methods share the painter's current font, so each one that measures text sets the font
 * it needs first.
 */
#include "reports/ui/ReportPages.h"

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextOption>
#include <algorithm>
#include <vector>

#include "reports/ExportFile.h"
#include "reports/ReportTable.h"

namespace {
// Each margin is 72 page units; at the header's 1/96 inch per unit, that is three quarters of an
// inch.
constexpr int kMargin = 72;
constexpr int kTitlePixels = 32;
constexpr int kTitleGap = 28;
constexpr int kHeadPixels = 20;
constexpr int kHeadGap = 48;
constexpr int kTablePixels = 18;
constexpr int kSmallestTablePixels = 8;
// This is the height given to boundingRect when measuring, so wrapped text is never cut off while
// its real height is found.
constexpr qreal kUnbounded = 1e6;

// Pixel sizes are in the painter's window units, so text scales with the page just as the rules
// do. Hinting is off so that glyphs are not fitted to one device's pixel grid.
QFont ReportFont(int pixels, QFont::Weight weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Helvetica"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::Helvetica);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Report texts may hold CR LF, CR or LF line breaks; the text engine wants LF.
QString PageText(const std::string& text) {
    QString result = QString::fromUtf8(text);
    // CR LF must be replaced before lone CR. Otherwise "a\r\nb" would become "a\n\nb", with two
    // breaks, instead of "a\nb".
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Any alignment other than centre or right is drawn left. Right-aligned columns never wrap, so a
// figure stays on one line. Other columns wrap at word boundaries, or anywhere inside a word too
// long for the column.
QTextOption ColumnTextOption(int alignment) {
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (alignment == kAlignCentre) horizontal = Qt::AlignHCenter;
    if (alignment == kAlignRight) horizontal = Qt::AlignRight;
    QTextOption option(horizontal | Qt::AlignTop);
    option.setWrapMode(alignment == kAlignRight ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// A4 is also the result for any value the switch does not name.
QPageSize StandardPageSize(PaperSize paper) {
    switch (paper) {
        case PaperSize::Letter: return QPageSize(QPageSize::Letter);
        case PaperSize::Legal: return QPageSize(QPageSize::Legal);
        case PaperSize::A4: break;
    }
    return QPageSize(QPageSize::A4);
}

// The full rect ignores the device's margins, so the layout covers the whole sheet.
PageUnits DevicePageUnits(const QPagedPaintDevice& device) {
    QRectF page = device.pageLayout().fullRect(QPageLayout::Millimeter);
    return {MillimetresToPageUnits(page.width()), MillimetresToPageUnits(page.height())};
}

// left and right are the outer edges where the frame lines go. textLeft and textRight bound the
// text, one digit width inside each edge (set in LayOutColumns).
struct ColumnBox {
    int left = 0;
    int textLeft = 0;
    int textRight = 0;
    int right = 0;
    QTextOption option;
};

// Lays out and draws the pages of one report in page units.
class ReportPageDrawer {
public:
    // width_ is the usable width between the left and right margins.
    ReportPageDrawer(const Report& report, QPainter& painter, QPagedPaintDevice& device, PageUnits page)
        : report_(report), painter_(painter), device_(device), page_(page), width_(page.width - 2 * kMargin) {}

    // A row goes to a new page when it would cross bottomLimit_, unless the page has no rows yet
    // and the row could not fit on a fresh page either. Such a row is drawn where it is and
    // clipped, so no endless blank pages result. Example with bottomLimit_ 900 and freshRowsTop_
    // 200: a first row of height 400 at y_ 600 moves to page 2, because 200 + 400 fits. A row of
    // height 800 does not fit (1000 > 900), so it stays and is cut. Returns the page count, at
    // least 1.
    int DrawAll() {
        y_ = DrawHead(kMargin);
        // This must run before BeginTable, which uses the fonts, the boxes, half_ and bottomLimit_
        // that it sets.
        ChooseTableFont();
        // Set before BeginTable because BeginTable prints the page number.
        pageNumber_ = 1;
        BeginTable(y_);
        bool pageHasRows = false;
        for (const ReportRow& row : report_.Rows()) {
            qreal height = RowHeight(row);
            bool fitsOnFreshPage = freshRowsTop_ + height <= bottomLimit_;
            if (y_ + height > bottomLimit_ && (pageHasRows || fitsOnFreshPage)) {
                DrawFrame();
                device_.newPage();
                ++pageNumber_;
                BeginTable(kMargin);
                pageHasRows = false;
            }
            DrawRow(row, height);
            pageHasRows = true;
        }
        // Closes the last page. With no rows, the single page still gets its headings and frame.
        DrawFrame();
        return pageNumber_;
    }

private:
    // Measures with whatever font the painter holds. Empty text counts as zero height, so empty
    // cells never raise a row's height.
    qreal TextHeight(const QString& text, qreal left, qreal width, const QTextOption& option) {
        if (text.isEmpty()) return 0;
        return painter_.boundingRect(QRectF(left, 0, width, kUnbounded), text, option).height();
    }

    // The title and the block below it are right-aligned and wrap. The block gets the account line
    // only when it is non-empty, and each summary pair whose label is non-empty. Returns the y
    // just below the block plus kHeadGap.
    qreal DrawHead(qreal y) {
        QTextOption rightWrapped(Qt::AlignRight | Qt::AlignTop);
        rightWrapped.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

        QString title = PageText(report_.Title());
        painter_.setFont(ReportFont(kTitlePixels, QFont::Bold));
        qreal titleHeight = TextHeight(title, kMargin, width_, rightWrapped);
        painter_.drawText(QRectF(kMargin, y, width_, titleHeight), title, rightWrapped);
        y += titleHeight + kTitleGap;

        QString block = PageText(report_.Subtitle());
        if (!report_.AccountLine().empty()) block += QStringLiteral("\nAccount: ") + PageText(report_.AccountLine());
        for (std::size_t i = 0; i < Report::kSummaryPairs; ++i) {
            if (report_.SummaryLabel(i).empty()) continue;
            block += QLatin1Char('\n') + PageText(report_.SummaryLabel(i)) + QLatin1Char(' ') +
                     PageText(report_.SummaryValue(i));
        }
        painter_.setFont(ReportFont(kHeadPixels, QFont::Normal));
        qreal blockHeight = TextHeight(block, kMargin, width_, rightWrapped);
        painter_.drawText(QRectF(kMargin, y, width_, blockHeight), block, rightWrapped);
        return y + blockHeight + kHeadGap;
    }

    // Columns past kMaxLaidOutColumns are neither measured nor drawn, and neither are the cells
    // under them.
    std::vector<ReportColumn> LaidOutColumns() const {
        const auto& all = report_.Columns();
        std::size_t count = std::min(all.size(), ReportTable::kMaxLaidOutColumns);
        return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    // Gives the width of "0" at that size, never less than 1. It leaves that font set on the
    // painter.
    int DigitWidth(int pixels) {
        painter_.setFont(ReportFont(pixels, QFont::Normal));
        return std::max(1, qRound(painter_.boundingRect(QRectF(), Qt::AlignLeft, QStringLiteral("0")).width()));
    }

    // The table font is 18 units; a table too wide for the page at that size
    // is set smaller until it fits, so no column runs off the paper.
    void ChooseTableFont() {
        std::vector<ReportColumn> columns = LaidOutColumns();
        int units = 0;
        // Each column needs its width in digits plus 2: one digit of padding on each side of the
        // text.
        for (const ReportColumn& column : columns) units += column.width + 2;
        int pixels = kTablePixels;
        int digit = DigitWidth(pixels);
        while (digit * units > width_ && pixels > kSmallestTablePixels) digit = DigitWidth(--pixels);

        regularFont_ = ReportFont(pixels, QFont::Normal);
        boldFont_ = ReportFont(pixels, QFont::Bold);
        painter_.setFont(regularFont_);
        // lineHeight_ comes from the regular font. half_ is the spacing unit used between
        // headings, rules and rows.
        lineHeight_ = painter_.boundingRect(QRectF(), Qt::AlignLeft, QStringLiteral("0")).height();
        half_ = lineHeight_ / 2;
        // Two line heights are kept above the bottom margin for the page number, which BeginTable
        // draws in the band starting at bottomLimit_.
        bottomLimit_ = page_.height - kMargin - 2 * lineHeight_;
        LayOutColumns(columns, digit);
        // The heading row is as tall as the tallest wrapped heading in the bold font.
        headingHeight_ = 0;
        painter_.setFont(boldFont_);
        for (std::size_t i = 0; i < columns.size(); ++i)
            headingHeight_ = std::max(headingHeight_, CellHeight(PageText(columns[i].heading), boxes_[i]));
        // This is where rows start on a continuation page: BeginTable(kMargin) yields kMargin +
        // half_ + headingHeight_ + half_ + half_. The two must stay in step.
        freshRowsTop_ = kMargin + 3 * half_ + headingHeight_;
    }

    // Each column gets width × digit for its text. Width left over goes to the stretching columns
    // in proportion to their widths, with the running remainder handed on so no unit is lost to
    // rounding. Example: spare 100 over widths 10 and 20. The first gets 100×10/30 = 33, then the
    // second gets 67×20/20 = 67.
    void LayOutColumns(const std::vector<ReportColumn>& columns, int digit) {
        int spare = width_;
        int stretchWidths = 0;
        for (const ReportColumn& column : columns) {
            spare -= digit * column.width + 2 * digit;
            if (column.stretches) stretchWidths += column.width;
        }
        // When the table is too wide, spare is clamped to zero, so columns keep their full width
        // and no stretch share is negative.
        spare = std::max(spare, 0);
        boxes_.clear();
        int left = kMargin;
        for (const ReportColumn& column : columns) {
            int textWidth = digit * column.width;
            if (column.stretches && stretchWidths > 0) {
                int share = spare * column.width / stretchWidths;
                spare -= share;
                stretchWidths -= column.width;
                textWidth += share;
            }
            ColumnBox box;
            box.left = left;
            box.textLeft = left + digit;
            box.textRight = box.textLeft + textWidth;
            box.right = box.textRight + digit;
            box.option = ColumnTextOption(column.alignment);
            boxes_.push_back(box);
            // Columns abut: each box's right edge is the next one's left edge.
            left = box.right;
        }
    }

    qreal CellHeight(const QString& text, const ColumnBox& box) {
        return TextHeight(text, box.textLeft, box.textRight - box.textLeft, box.option);
    }

    QRectF CellRect(const ColumnBox& box, qreal top, qreal height) const {
        return QRectF(box.textLeft, top, box.textRight - box.textLeft, height);
    }

    void HorizontalRule(qreal y, qreal from, qreal to) { painter_.drawLine(QPointF(from, y), QPointF(to, y)); }

    // Draws this page's headings and the rule under them, and records tableTop_ for DrawFrame. It
    // leaves y_ at the first row's top.
    void BeginTable(qreal top) {
        tableTop_ = top;
        y_ = top + half_;
        painter_.setFont(boldFont_);
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const ColumnBox& box = boxes_[i];
            painter_.drawText(CellRect(box, y_, headingHeight_), PageText(report_.Columns()[i].heading), box.option);
        }
        qreal rule = y_ + headingHeight_ + half_;
        HorizontalRule(rule, boxes_.empty() ? kMargin : boxes_.front().left, TableRight());
        y_ = rule + half_;

        painter_.setFont(regularFont_);
        // The page number is centred across the whole page width, in the band below bottomLimit_.
        painter_.drawText(QRectF(0, bottomLimit_, page_.width, 2 * lineHeight_), Qt::AlignCenter,
                          QStringLiteral("Page %1").arg(pageNumber_));
    }

    // With no columns, the frame spans from margin to margin.
    qreal TableRight() const { return boxes_.empty() ? kMargin + width_ : boxes_.back().right; }

    // Draws the top and bottom lines, a vertical line at each column's left edge, and one more at
    // the table's right edge.
    void DrawFrame() {
        qreal left = boxes_.empty() ? kMargin : boxes_.front().left;
        HorizontalRule(tableTop_, left, TableRight());
        HorizontalRule(bottomLimit_, left, TableRight());
        for (const ColumnBox& box : boxes_)
            painter_.drawLine(QPointF(box.left, tableTop_), QPointF(box.left, bottomLimit_));
        painter_.drawLine(QPointF(TableRight(), tableTop_), QPointF(TableRight(), bottomLimit_));
    }

    // A row is at least one line tall even when every cell is empty. It uses the same font choice
    // as DrawRow, so the measured height matches the drawn text.
    qreal RowHeight(const ReportRow& row) {
        painter_.setFont(row.style == kRowBold ? boldFont_ : regularFont_);
        qreal height = lineHeight_;
        for (std::size_t i = 0; i < boxes_.size() && i < row.cells.size(); ++i)
            height = std::max(height, CellHeight(PageText(row.cells[i].text), boxes_[i]));
        return height;
    }

    // A row taller than the page's table area is drawn cut at the bottom limit.
    void DrawRow(const ReportRow& row, qreal height) {
        painter_.save();
        // Only the oversized row that DrawAll keeps on its page is clipped. save and restore keep
        // the clip and the font inside this row.
        if (y_ + height > bottomLimit_) painter_.setClipRect(QRectF(0, 0, page_.width, bottomLimit_));
        painter_.setFont(row.style == kRowBold ? boldFont_ : regularFont_);
        qreal bottom = y_ + height;
        for (std::size_t i = 0; i < boxes_.size() && i < row.cells.size(); ++i) {
            const ColumnBox& box = boxes_[i];
            painter_.drawText(CellRect(box, y_, height), PageText(row.cells[i].text), box.option);
            DrawCellRules(row.cells[i].rules, box, y_, bottom);
        }
        painter_.restore();
        y_ += half_ + height;
    }

    // Rules span only the text area. Underlines sit 2 units below the cell, and a double underline
    // adds a second one at 4. A rule above sits 2 units over the top.
    void DrawCellRules(int rules, const ColumnBox& box, qreal top, qreal bottom) {
        if (rules & (kRuleUnder | kRuleDoubleUnder)) HorizontalRule(bottom + 2, box.textLeft, box.textRight);
        if (rules & kRuleDoubleUnder) HorizontalRule(bottom + 4, box.textLeft, box.textRight);
        if (rules & kRuleAbove) HorizontalRule(top - 2, box.textLeft, box.textRight);
    }

    const Report& report_;
    QPainter& painter_;
    QPagedPaintDevice& device_;
    PageUnits page_;
    int width_;
    QFont regularFont_;
    QFont boldFont_;
    std::vector<ColumnBox> boxes_;
    qreal lineHeight_ = 0;
    qreal half_ = 0;
    qreal bottomLimit_ = 0;
    qreal headingHeight_ = 0;
    qreal freshRowsTop_ = 0;
    qreal tableTop_ = 0;
    qreal y_ = 0;
    int pageNumber_ = 0;
};
}  // namespace

// The viewport is the device in its own pixels and the window is the page in page units, so all
// drawing is resolution-independent. The 1-unit flat-cap pen makes rules end exactly at their
// given x. Returns 0 if painting cannot begin or end.
int DrawReportPages(const Report& report, QPagedPaintDevice& device) {
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    PageUnits page = DevicePageUnits(device);
    painter.setViewport(0, 0, device.width(), device.height());
    painter.setWindow(0, 0, page.width, page.height);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    int pages = ReportPageDrawer(report, painter, device, page).DrawAll();
    return painter.end() ? pages : 0;
}

// Zero margins make the full page the layout area, which is what DrawReportPages expects.
bool RenderReportToPdf(const Report& report, const std::string& path, PaperSize paper) {
    QPdfWriter writer(QString::fromStdString(path));
    writer.setTitle(QStringLiteral("Orvane PDF File"));
    writer.setCreator(QStringLiteral("Orvane Software"));
    writer.setPageSize(StandardPageSize(paper));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return DrawReportPages(report, writer) > 0;
}

PdfSaveResult SaveReportPdf(const Report& report, const std::string& path, PaperSize paper) {
    // The lock is checked first, so a file in use is never opened for writing.
    if (IsFileLockedByAnotherProcess(path)) return PdfSaveResult::InUse;
    return RenderReportToPdf(report, path, paper) ? PdfSaveResult::Written : PdfSaveResult::Failed;
}

void SetUpPrinter(QPrinter& printer, PaperSize paper) {
    printer.setPageSize(StandardPageSize(paper));
    // Full-page mode puts the painter's origin at the paper's corner, matching the zero margins.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

bool PrintReport(const Report& report, PaperSize paper, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, paper);
    QPrintDialog dialog(&printer, parent);
    // Cancelling the dialog prints nothing and returns false.
    if (dialog.exec() != QDialog::Accepted) return false;
    return DrawReportPages(report, printer) > 0;
}

void PreviewReport(const Report& report, PaperSize paper, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    SetUpPrinter(printer, paper);
    QPrintPreviewDialog preview(&printer, parent);
    // The preview asks for its pages through paintRequested, and each time they are drawn fresh
    // onto the printer it passes. The reference to report remains valid because exec blocks until
    // the preview closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&report](QPrinter* target) { DrawReportPages(report, *target); });
    preview.exec();
}
