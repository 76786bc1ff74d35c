/*
 * Renders reports to PDF, to a printer and to the print preview, then checks the output with
 * PdfInspect's helpers: page size, document info, text per page and word boxes. SampleReport is a
 * Report with a fixed head and an empty Build, so each test adds its own rows and needs no
 * tracking data. RenderReportToPdf lays out the pages, and SaveReportPdf adds results for locked
 * and unwritable files. The output of DrawReportPages and PreviewReport is compared with a direct
 * render. Each test writes into its own TempHome unless SW_KEEP_REPORT_PDFS points the files
 * elsewhere.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <cstdlib>
#include <regex>

#include "reports/TaskActivityReport.h"
#include "reports/TimeSheetReport.h"
#include "reports/ui/ReportPages.h"
#include "support/LockHolder.h"
#include "support/PdfInspect.h"
#include "support/TempHome.h"

namespace {
// The default columns are the task report's five, read back by the heading test as Task, Notes,
// Instance, Time and Cost.
class SampleReport : public Report {
public:
    explicit SampleReport(std::vector<ReportColumn> columns = TaskReportColumns()) : Report(std::move(columns)) {
        SetTitle("Task Activity Report");
        SetSubtitle("Task activity for the period: 03/01/26 to 03/31/26");
        SetAccountLine("Acme Corporation");
        // Three summary rows, each with a label and a value, shown in the head block.
        SetSummary(0, "Total Time:", "12:30:00");
        SetSummary(1, "Total Cost:", "$1,250.00");
        SetSummary(2, "Active Base Tasks:", "2");
    }
    // Nothing to build: the rows come only from the tests' AddRow calls.
    void Build() override {}
};

// Keeps the PDF for looking at when SW_KEEP_REPORT_PDFS names a folder.
std::string PdfPath(const TempHome& home, const std::string& name) {
    const char* keep = std::getenv("SW_KEEP_REPORT_PDFS");
    // Names are reused within a test, so each render overwrites the previous file of that name.
    return std::string(keep ? keep : home.Path()) + "/" + name + ".pdf";
}

void AddNumberedRows(Report& report, int count) {
    // Each row has five cells, and the leading space in the name indents it the way task rows are
    // indented.
    for (int i = 1; i <= count; ++i)
        report.AddRow(kRowNormal, {" Task " + std::to_string(i), "", "1", "0:10:00", "$10.00"});
}

// x of the right edge of the rightmost word of a page, and the page width.
std::pair<double, double> RightmostWordAndPageWidth(const std::string& pdf, int page) {
    // The boxes text holds a page element with its width and one xMax attribute per word.
    std::string boxes = PdfWordBoxes(pdf, page);
    std::smatch match;
    double width = 0;
    // Without a page element the width stays 0, which the caller rejects with ASSERT_GT.
    if (std::regex_search(boxes, match, std::regex("<page width=\"([0-9.]+)\""))) width = std::stod(match[1]);
    double rightmost = 0;
    std::regex word("xMax=\"([0-9.]+)\"");
    // Keeps the largest right edge of any word on the page.
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it)
        rightmost = std::max(rightmost, std::stod((*it)[1]));
    return {rightmost, width};
}
}  // namespace

TEST(ReportPdf, PageBoxFollowsThePaperAndCarriesTheDocumentEntries) {
    TempHome home;
    struct Case {
        PaperSize paper;
        const char* size;
    } cases[] = {{PaperSize::A4, "595 x 842 pts (A4)"},  // whole points of 794 x 1123 units
                 {PaperSize::Letter, "612 x 792 pts (letter)"},
                 {PaperSize::Legal, "612 x 1008 pts"},
                 {PaperSizeFromOption(7), "595 x 842 pts (A4)"}};
    SampleReport report;
    AddNumberedRows(report, 3);
    for (const Case& c : cases) {
        // Each case overwrites the same file.
        std::string path = PdfPath(home, "paper");
        ASSERT_TRUE(RenderReportToPdf(report, path, c.paper));
        std::string info = PdfInfo(path);
        EXPECT_NE(info.find(c.size), std::string::npos) << info;
        // The " +" allows the padding that the info output puts between key and value.
        EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Orvane PDF File\n"))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Creator: +Orvane Software\n"))) << info;
        // Three rows fit on a single page for every paper.
        EXPECT_EQ(PdfPageCount(path), 1);
    }
}

TEST(ReportPdf, HeadBlockShowsTitleSubtitleAccountAndNonEmptySummaries) {
    TempHome home;
    SampleReport report(TimeSheetReportColumns());
    report.SetTitle("TimeSheet");
    // A summary with an empty label is left out of the head even when its value is set. Summaries
    // 1 and 2 are cleared altogether.
    report.SetSummary(0, "", "not shown");
    report.SetSummary(1, "", "");
    report.SetSummary(2, "", "");
    report.AddRow(kRowBold, {"Total Time", "", "", "", "", "", "0:00:00"});
    std::string path = PdfPath(home, "head");
    ASSERT_TRUE(RenderReportToPdf(report, path, PaperSize::A4));
    std::string text = PdfText(path);
    EXPECT_NE(text.find("TimeSheet"), std::string::npos) << text;
    EXPECT_NE(text.find("Task activity for the period: 03/01/26 to 03/31/26"), std::string::npos);
    // The account line is drawn with "Account: " before it.
    EXPECT_NE(text.find("Account: Acme Corporation"), std::string::npos);
    EXPECT_EQ(text.find("not shown"), std::string::npos);
    // The page footer appears even on a one-page report.
    EXPECT_NE(text.find("Page 1"), std::string::npos);
}

TEST(ReportPdf, LongTablesContinueWithHeadingsAndFootersOnEveryPage) {
    TempHome home;
    SampleReport report;
    AddNumberedRows(report, 100);
    report.AddRow(kRowBold, {"Totals", "", "100", "16:40:00", "$1,000.00"});
    std::string path = PdfPath(home, "long");
    ASSERT_TRUE(RenderReportToPdf(report, path, PaperSize::A4));

    int pages = PdfPageCount(path);
    // 100 rows plus the totals fill more than two A4 pages, and the range allows for differing
    // font metrics.
    ASSERT_GE(pages, 3);
    ASSERT_LE(pages, 5);
    for (int page = 1; page <= pages; ++page) {
        std::string text = PdfText(path, page);
        for (const char* heading : {"Task", "Notes", "Instance", "Time", "Cost"})
            EXPECT_NE(text.find(heading), std::string::npos) << "page " << page;
        EXPECT_NE(text.find("Page " + std::to_string(page)), std::string::npos) << text;
        // The title is on the first page only, while the headings and the numbered footer repeat
        // on every page.
        EXPECT_EQ(text.find("Task Activity Report") != std::string::npos, page == 1);
    }
    std::string all = PdfText(path);
    std::size_t previous = 0;
    for (int i = 1; i <= 100; ++i) {  // every row exactly once, in order
        // The trailing space keeps "Task 1" from matching "Task 10" to "Task 19".
        std::string name = "Task " + std::to_string(i) + " ";
        std::size_t at = all.find(name, previous);
        ASSERT_NE(at, std::string::npos) << name;
        // A second hit would mean a row was drawn twice across a page break.
        EXPECT_EQ(all.find(name, at + 1), std::string::npos) << name;
        previous = at;
    }
    // The totals row ends up on the last page.
    EXPECT_NE(PdfText(path, pages).find("Totals"), std::string::npos);
}

TEST(ReportPdf, ARowTallerThanAPageIsCutOnAPageOfItsOwn) {
    TempHome home;
    SampleReport report;
    std::string notes;
    // 120 lines of notes make one row taller than a Letter page.
    for (int line = 1; line <= 120; ++line) notes += "Line " + std::to_string(line) + "\r\n";
    report.AddRow(kRowNormal, {" Before", "", "1", "0:10:00", "$1.00"});
    report.AddRow(kRowNormal, {" Tall", notes, "1", "0:10:00", "$1.00"});
    report.AddRow(kRowNormal, {" After", "", "1", "0:10:00", "$1.00"});
    std::string path = PdfPath(home, "tall");
    ASSERT_TRUE(RenderReportToPdf(report, path, PaperSize::Letter));

    // The tall row gets a page of its own, between the pages of the rows around it.
    ASSERT_EQ(PdfPageCount(path), 3);
    std::string second = PdfText(path, 2);
    EXPECT_NE(second.find("Tall"), std::string::npos);
    EXPECT_NE(second.find("Line 2"), std::string::npos);
    EXPECT_EQ(second.find("Line 120"), std::string::npos);  // cut at the bottom limit
    EXPECT_EQ(second.find("Before"), std::string::npos);
    EXPECT_EQ(second.find("After"), std::string::npos);
    EXPECT_NE(PdfText(path, 3).find("After"), std::string::npos);
}

TEST(ReportPdf, MultiLineNotesWrapInTheirColumn) {
    TempHome home;
    SampleReport report;
    report.AddRow(kRowNormal, {" Design", "first line\r\nsecond line\r\nthird line", "2", "1:00:00", "$100.00"});
    std::string path = PdfPath(home, "notes");
    ASSERT_TRUE(RenderReportToPdf(report, path, PaperSize::A4));
    std::string text = PdfText(path);
    std::size_t first = text.find("first line");
    std::size_t second = text.find("second line");
    std::size_t third = text.find("third line");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    // A newline between two note lines in the extracted text shows they were drawn on separate
    // lines within the Notes column.
    EXPECT_NE(text.substr(first, second - first).find('\n'), std::string::npos);
    EXPECT_NE(text.substr(second, third - second).find('\n'), std::string::npos);
}

TEST(ReportPdf, WideTablesStayInsideThePage) {
    TempHome home;
    SampleReport report(TimeSheetReportColumns());
    // A bold row with a single cell, like a date row; the remaining cells are empty.
    report.AddRow(kRowBold, {"2026-03-05"});
    report.AddRow(kRowNormal, {"", "Website>Mockups", "09:00:00", "10:30:00", "Client call", "Acme", "1:30:00"});
    std::string path = PdfPath(home, "wide");
    for (PaperSize paper : {PaperSize::A4, PaperSize::Letter}) {
        ASSERT_TRUE(RenderReportToPdf(report, path, paper));
        auto [rightmost, width] = RightmostWordAndPageWidth(path, 1);
        ASSERT_GT(width, 0);
        // 0.75 in at 72 pt per inch is 54 pt, and the factor 0.9 lets a word end up to 48.6 pt
        // from the page edge.
        EXPECT_LE(rightmost, width - 0.75 * 72 * 0.9);  // within the right margin
        // The last heading, Duration, is still on the page rather than cut off.
        EXPECT_NE(PdfText(path).find("Duration"), std::string::npos);
    }
}

TEST(ReportPdf, SavingRefusesAFileLockedByAnotherProcess) {
    TempHome home;
    SampleReport report;
    std::string path = home.Path() + "/Report - Acme.pdf";
    // The file already exists with known content, so an untouched file can be told apart from a
    // rewritten one.
    ASSERT_TRUE(WriteFileBytes(path, "old"));
    {
        LockHolder holder(path);
        // While another process holds the lock, saving gives InUse and the old bytes stay.
        EXPECT_EQ(SaveReportPdf(report, path, PaperSize::A4), PdfSaveResult::InUse);
        EXPECT_EQ(ReadFileBytes(path), "old");
    }
    // Once the lock is released, the same save writes a one-page PDF.
    EXPECT_EQ(SaveReportPdf(report, path, PaperSize::A4), PdfSaveResult::Written);
    EXPECT_EQ(PdfPageCount(path), 1);
    // A folder that does not exist gives Failed rather than InUse.
    EXPECT_EQ(SaveReportPdf(report, home.Path() + "/no/such/folder/x.pdf", PaperSize::A4), PdfSaveResult::Failed);
}

TEST(ReportPrinting, PrinterOutputUsesTheSamePages) {
    TempHome home;
    SampleReport report;
    AddNumberedRows(report, 100);
    std::string direct = PdfPath(home, "direct");
    ASSERT_TRUE(RenderReportToPdf(report, direct, PaperSize::Legal));

    QPrinter printer(QPrinter::HighResolution);
    // SetUpPrinter sets the paper, and the PDF output format lets the printed pages be read with
    // the same tools as the direct render.
    SetUpPrinter(printer, PaperSize::Legal);
    printer.setOutputFormat(QPrinter::PdfFormat);
    std::string printed = PdfPath(home, "printed");
    printer.setOutputFileName(QString::fromStdString(printed));
    // DrawReportPages returns the number of pages it drew.
    EXPECT_EQ(DrawReportPages(report, printer), PdfPageCount(direct));
    EXPECT_EQ(PdfPageCount(printed), PdfPageCount(direct));
    // The same text in the same order means the same page breaks.
    EXPECT_EQ(PdfText(printed), PdfText(direct));
}

TEST(ReportPrinting, PreviewShowsEveryPage) {
    SampleReport report;
    AddNumberedRows(report, 100);
    TempHome home;
    std::string path = PdfPath(home, "preview");
    ASSERT_TRUE(RenderReportToPdf(report, path, PaperSize::A4));
    // Stays -1 if the timer finds no preview dialog.
    int previewPages = -1;
    // PreviewReport blocks in a modal dialog, so this zero-delay timer runs inside its event loop.
    // It finds the dialog, lays out and counts the pages, then rejects the dialog so PreviewReport
    // returns.
    QTimer::singleShot(0, [&previewPages] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) {
            widget->updatePreview();
            previewPages = widget->pageCount();
        }
        preview->reject();
    });
    // Runs with no parent widget.
    PreviewReport(report, PaperSize::A4, nullptr);
    EXPECT_EQ(previewPages, PdfPageCount(path));
}
