/*
 * Shows a built report in a modal window. The head holds a picture, title, subtitle, account line
 * and summary pairs, and a list view holds the rows. The toolbar and menu commands pass the report
 * to preview, print, PDF, CSV, email and fax, reading the stored paper size each time. ShowReport
 * builds the report, warns about files not counted, and opens the window only when the report has
 * rows.
 */
#include "reports/ui/ReportWindow.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <algorithm>

#include "reports/ui/ReportSending.h"
#include "reports/CsvWriter.h"
#include "reports/PeriodChoices.h"
#include "reports/ReportText.h"
#include "reports/ui/ReportFileChooser.h"
#include "reports/ui/ReportIcons.h"
#include "reports/ui/ReportPages.h"
#include "store/DataLocations.h"
#include "store/SettingKeys.h"
#include "toolkit/LListView.h"

namespace {
constexpr int kHeaderPicturePixels = 48;

// Centre and right map across; any other value is left.
LAlign ListAlignment(int alignment) {
    if (alignment == kAlignCentre) return LAlign::Center;
    if (alignment == kAlignRight) return LAlign::Right;
    return LAlign::Left;
}

}  // namespace

ReportWindow::ReportWindow(LWindow* parent, const Report& report, const DataStore& store)
    : LMainWindow("Report: " + report.Title(), SettingKeys::kReportWindowName, parent), report_(report), store_(store) {
    // FillHead addresses the summary controls as kSummaryLabel1 + row and kSummaryValue1 + row, so
    // those ids must run in step.
    AddControls({
        {kPicture, LControlKind::Label, "", 0, 0, 3, 1},
        {kTitle, LControlKind::Label, "", 0, 1},
        {kSubtitle, LControlKind::Label, "", 1, 1},
        {kAccount, LControlKind::Label, "", 2, 1},
        {kSummaryLabel1, LControlKind::Label, "", 0, 2},
        {kSummaryValue1, LControlKind::Label, "", 0, 3, 1, 1, 0, kControlAlignRight},
        {kSummaryLabel1 + 1, LControlKind::Label, "", 1, 2},
        {kSummaryValue1 + 1, LControlKind::Label, "", 1, 3, 1, 1, 0, kControlAlignRight},
        {kSummaryLabel1 + 2, LControlKind::Label, "", 2, 2},
        {kSummaryValue1 + 2, LControlKind::Label, "", 2, 3, 1, 1, 0, kControlAlignRight},
        {kTable, LControlKind::ListView, "", 3, 0, 1, 4},
    });
    // Column 1, which holds the title texts, takes the spare width, and row 3, the table, takes
    // the spare height.
    Grid()->setColumnStretch(1, 1);
    Grid()->setRowStretch(3, 1);
    Grid()->setRowMinimumHeight(3, 0);

    SetToolbar({
        {kCmdPreview, "Preview", "View the print preview of this report", ReportPreviewIcon()},
        {kCmdPrint, "Print", "Print this report (Ctrl+P)", ReportPrintIcon()},
        {kCmdSavePdf, "Save", "Save this report as a PDF file (Ctrl+S)", ReportSaveIcon()},
        {kCmdEmail, "Email", "Send this report by email (Ctrl+E)", ReportEmailIcon()},
        {kCmdFax, "Fax", "Send this report by fax", ReportFaxIcon()},
    });
    SetMenuBar({
        LMenuBegin("&Report"),
        {kCmdPrint, "&Print", "Ctrl+P"},
        {kCmdPreview, "Print Pre&view", ""},
        {kCmdEmail, "Send to &Email", "Ctrl+E"},
        {kCmdFax, "Send to &Fax", ""},
        {kCmdSavePdf, "&Save as PDF", "Ctrl+S"},
        {kCmdSaveCsv, "Save as &CSV", ""},
        LMenuSeparator(),
        {kCmdClose, "&Close", "Esc; Ctrl+W"},
        LMenuEnd(),
    });
    SetInitialSize(900, 600);
}

void ReportWindow::OnInitDialog() {
    FillHead();
    FillTable();
}

// Summary pairs with an empty label or an empty value are skipped, and later pairs move up.
// Example: if pair 0 is empty and pair 1 is set, pair 1 shows in row 0. Rows left over are hidden.
void ReportWindow::FillHead() {
    static_cast<QLabel*>(GetItem(kPicture))->setPixmap(ReportHeaderPicture(kHeaderPicturePixels));
    GetItem(kPicture)->setContentsMargins(0, 0, 8, 0);
    QFont titleFont = GetItem(kTitle)->font();
    titleFont.setPointSize(16);
    titleFont.setWeight(QFont::DemiBold);
    GetItem(kTitle)->setFont(titleFont);
    SetItemText(kTitle, report_.Title());
    SetItemText(kSubtitle, report_.Subtitle());
    SetItemText(kAccount, "Account: " + report_.AccountLine());

    int row = 0;
    for (std::size_t pair = 0; pair < Report::kSummaryPairs; ++pair) {
        const std::string& label = report_.SummaryLabel(pair);
        const std::string& value = report_.SummaryValue(pair);
        if (label.empty() || value.empty()) continue;
        SetItemText(kSummaryLabel1 + row, label);
        SetItemText(kSummaryValue1 + row, value);
        ++row;
    }
    for (; row < static_cast<int>(Report::kSummaryPairs); ++row) {
        ShowItem(kSummaryLabel1 + row, false);
        ShowItem(kSummaryValue1 + row, false);
    }
}

void ReportWindow::FillTable() {
    LListView* list = GetListView(kTable);
    list->SetAlternateRowColors(true);
    // The rows' order is the report's (totals after the lines they add up).
    list->header()->setSectionsClickable(false);
    list->header()->setSortIndicatorShown(false);
    for (const ReportColumn& column : report_.Columns())
        list->AddColumn(column.heading, column.width, LColumnKind::Text, ListAlignment(column.alignment));
    for (const ReportRow& row : report_.Rows()) {
        std::vector<std::string> cells;
        // Cell texts are flattened by OneLineCellText to suit one list line, while the printed
        // pages wrap them.
        for (const ReportCell& cell : row.cells) cells.push_back(OneLineCellText(cell.text));
        const int index = list->AddRow(cells);
        // A bold row is made bold in every column of its item.
        if (row.style != kRowBold) continue;
        QTreeWidgetItem* item = list->topLevelItem(index);
        for (int column = 0; column < item->columnCount(); ++column) {
            QFont bold = item->font(column);
            bold.setBold(true);
            item->setFont(column, bold);
        }
    }
    // Whole texts where they fit; the report's widths are the least.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        const int least = list->GetColumnWidth(column);
        list->resizeColumnToContents(column);
        // Example: a column set to 80 whose contents need 60 keeps 80 (60 + 12 = 72 is less). If
        // the contents need 100, it becomes 112.
        list->SetColumnWidth(column, std::max(least, list->GetColumnWidth(column) + 12));
    }
}

void ReportWindow::OnCommand(int id) {
    // Read on every command, so a paper setting changed while the window is open applies to the
    // next output.
    const PaperSize paper = StoredPaperSize(store_);
    switch (id) {
        case kCmdPreview: PreviewReport(report_, paper, Widget()); break;
        case kCmdPrint: PrintReport(report_, paper, Widget()); break;
        case kCmdSavePdf: SaveAsPdf(); break;
        case kCmdSaveCsv: SaveAsCsv(); break;
        case kCmdEmail:
            // Only a finished send sets the status text. Cancel and failure leave it unchanged.
            if (EmailReport(this, report_, paper) == OperationResult::Done)
                SetStatusText("The report was sent by email.");
            break;
        case kCmdFax:
            static_cast<void>(FaxReport(this, report_, paper));  // a failure was shown in its window
            break;
        case kCmdClose: Close(); break;
        default: break;
    }
}

// Cancelling the file chooser returns without any message. Each save result gets its own status
// text or error box.
void ReportWindow::SaveAsPdf() {
    std::string path;
    if (!ChooseReportFile(this, kPdfFile, report_.FileName(), &path)) return;
    switch (SaveReportPdf(report_, path, StoredPaperSize(store_))) {
        case PdfSaveResult::Written: SetStatusText("Saved " + path); break;
        case PdfSaveResult::InUse:
            ErrorBox("Save to PDF", "The document is in use by another application and cannot be accessed");
            break;
        case PdfSaveResult::Failed: ErrorBox("Save to PDF", "Unable to open pdf file for writing."); break;
    }
}

void ReportWindow::SaveAsCsv() {
    std::string path;
    if (!ChooseReportFile(this, kCsvFile, report_.FileName(), &path)) return;
    // Success shows the path in the status bar; any failure gets a single error box.
    if (WriteTableCsv(report_, path))
        SetStatusText("Saved " + path);
    else
        ErrorBox("Save to CSV", "Unable to open csv file for writing.");
}

// The wait cursor covers only Build and is restored before any message box. The warning about
// files not counted comes first, even when the report then turns out to be empty. An empty report
// opens no window.
void ShowReport(Report& report, const DataStore& store, LWindow* parent) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    report.Build();
    QGuiApplication::restoreOverrideCursor();
    if (!report.SkippedFiles().empty())
        LMessageBox(parent, "Files Not Counted", SkippedDayFilesText(report.SkippedFiles()));
    if (report.IsEmpty()) {
        LMessageBox(parent, "Your report period has no tasks.", "Select a different report period.");
        return;
    }
    ReportWindow window(parent, report, store);
    window.DoModal();
}
