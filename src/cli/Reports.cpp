// stint report tasks / timesheet: the task activity report and the time sheet
// report of a period, as an aligned table on the terminal or as JSON, and
// optionally as the same PDF pages the report window saves, the CSV file of
// its Save as CSV, or sent by email or fax as its Email and Fax commands do.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/CliCommand.h"
#include "cli/CliQuestioner.h"
#include "cli/ConsoleProcess.h"
#include "cli/JsonWriter.h"
#include "cli/PageHelper.h"
#include "cli/ReportPeriodOptions.h"
#include "delivery/DeliverySettings.h"
#include "delivery/EmailAddress.h"
#include "delivery/EmailSender.h"
#include "reports/CsvWriter.h"
#include "reports/TaskActivityReport.h"
#include "reports/TimeSheetReport.h"
#include "reports/PeriodChoices.h"
#include "reports/ReportText.h"

#ifdef STINTWISE_HAVE_UI
#include <QGuiApplication>

#include "reports/ui/ReportSending.h"
#include "reports/ui/ReportPages.h"
#endif

namespace {
// Characters of UTF-8 text (continuation bytes do not count).
std::size_t DisplayWidth(const std::string& text) {
    // Counts every byte that is not a 10xxxxxx continuation byte, so "café" in UTF-8 (5 bytes) has
    // width 4; each code point counts as one column, whatever its width on screen.
    std::size_t width = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++width;
    return width;
}

std::string Aligned(const std::string& text, std::size_t width, int alignment) {
    // std::min keeps the gap from wrapping below zero when the text is wider than the column. With
    // width 6 and text width 4 the gap is 2: centred text gets 1 space before and 1 after, and an
    // odd gap of 3 puts 1 before and 2 after.
    const std::size_t gap = width - std::min(width, DisplayWidth(text));
    if (alignment == kAlignRight) return std::string(gap, ' ') + text;
    if (alignment == kAlignCentre) return std::string(gap / 2, ' ') + text + std::string(gap - gap / 2, ' ');
    return text + std::string(gap, ' ');
}

void PrintLine(std::string line) {
    // Drops the padding after the last column. For a line of only spaces find_last_not_of gives
    // npos, and npos + 1 wraps to 0, so the whole line is erased and an empty line is printed.
    line.erase(line.find_last_not_of(' ') + 1);
    std::printf("%s\n", line.c_str());
}

// One line of the table: each column's text (or a rule of dashes), two spaces apart.
template <class CellText>
void PrintTableLine(const Report& report, const std::vector<std::size_t>& widths, CellText cellText) {
    std::string line;
    for (std::size_t i = 0; i < widths.size(); ++i)
        line += (i ? "  " : "") + Aligned(cellText(i), widths[i], report.Columns()[i].alignment);
    PrintLine(line);
}

void PrintReportText(const Report& report) {
    std::printf("%s\n%s\nAccount: %s\n", report.Title().c_str(), report.Subtitle().c_str(),
                report.AccountLine().c_str());
    if (!report.TaskLine().empty()) std::printf("Task: %s\n", report.TaskLine().c_str());
    for (std::size_t i = 0; i < Report::kSummaryPairs; ++i)
        if (!report.SummaryLabel(i).empty())
            std::printf("%s %s\n", report.SummaryLabel(i).c_str(), report.SummaryValue(i).c_str());
    std::printf("\n");

    const std::vector<ReportColumn>& columns = report.Columns();
    std::vector<std::size_t> widths;
    widths.reserve(columns.size());
    // Each column starts at its heading's width and widens to its longest one-line cell; cells
    // beyond the column count are ignored, and missing cells print as blank.
    for (const ReportColumn& column : columns) widths.push_back(DisplayWidth(column.heading));
    for (const ReportRow& row : report.Rows())
        for (std::size_t i = 0; i < widths.size() && i < row.cells.size(); ++i)
            widths[i] = std::max(widths[i], DisplayWidth(OneLineCellText(row.cells[i].text)));

    PrintTableLine(report, widths, [&](std::size_t i) { return columns[i].heading; });
    PrintTableLine(report, widths, [&](std::size_t i) { return std::string(widths[i], '-'); });
    for (const ReportRow& row : report.Rows()) {
        // When any cell of the row has kRuleAbove, a line of dashes is printed before the row,
        // under the ruled columns only; the other columns stay blank on that line.
        auto ruled = [&](std::size_t i) { return i < row.cells.size() && (row.cells[i].rules & kRuleAbove); };
        bool anyRule = false;
        for (std::size_t i = 0; i < widths.size(); ++i) anyRule = anyRule || ruled(i);
        if (anyRule)
            PrintTableLine(report, widths,
                           [&](std::size_t i) { return ruled(i) ? std::string(widths[i], '-') : std::string(); });
        PrintTableLine(report, widths, [&](std::size_t i) {
            return i < row.cells.size() ? OneLineCellText(row.cells[i].text) : std::string();
        });
    }
}

const char* AlignmentName(int alignment) {
    if (alignment == kAlignRight) return "right";
    if (alignment == kAlignCentre) return "centre";
    return "left";
}

// Unlike the table, the JSON keeps each cell's text as stored rather than flattened to one line,
// and it carries the empty flag so that an empty report is still described.
void PrintReportJson(const Report& report) {
    JsonWriter json;
    json.BeginObject()
        .Field("title", report.Title())
        .Field("subtitle", report.Subtitle())
        .Field("account", report.AccountLine())
        .Field("task", report.TaskLine());
    json.Key("columns").BeginArray();
    for (const ReportColumn& column : report.Columns())
        json.BeginObject()
            .Field("heading", column.heading)
            .Field("width", column.width)
            .Field("alignment", std::string(AlignmentName(column.alignment)))
            .Field("stretches", column.stretches)
            .EndObject();
    json.EndArray().Key("rows").BeginArray();
    for (const ReportRow& row : report.Rows()) {
        json.BeginObject().Field("style", std::string(row.style == kRowBold ? "bold" : "normal"));
        json.Key("cells").BeginArray();
        for (const ReportCell& cell : row.cells) json.String(cell.text);
        json.EndArray().EndObject();
    }
    json.EndArray().Key("summary").BeginArray();
    for (std::size_t i = 0; i < Report::kSummaryPairs; ++i)
        if (!report.SummaryLabel(i).empty())
            json.BeginObject()
                .Field("label", report.SummaryLabel(i))
                .Field("value", report.SummaryValue(i))
                .EndObject();
    // The summary holds only the pairs with a label, as the text form prints them.
    json.EndArray().Field("empty", report.IsEmpty()).EndObject();
    std::puts(json.Text().c_str());
}

#ifdef STINTWISE_HAVE_UI
// True only in a build with the user interface, where the PDF pages can be drawn in this process.
constexpr bool kCanDrawPages = true;
#else
constexpr bool kCanDrawPages = false;
#endif

// The email and fax prompts' checks, made before anything is printed or drawn.
int CheckSendingOptions(const CliCommand& command, const CliArgs& args) {
    // Option conflicts come first as usage errors (status 2). Only when sending is actually asked
    // for are the build, the address list or fax number and the fax gateway checked, each failure
    // giving a refusal.
    const bool email = args.Has("email");
    const bool fax = args.Has("fax");
    if (email && fax) return UsageError(command, "give only one of --email and --fax");
    if (args.Has("comment") && !email) return UsageError(command, "--comment goes with --email");
    if (!email && !fax) return kCliDone;
    if (!kCanDrawPages)
        return Refuse("Sending a report needs the PDF drawing: this stint was built without the user interface.");
    // The stored email defaults are applied before any address or gateway is checked.
    ApplyEmailDefaultsOnce();
    if (email && !IsValidEmailList(args.Value("email"))) return Refuse("Please enter a valid email address");
    if (fax) {
        if (auto problem = CheckFaxNumber(args.Value("fax"))) return Refuse(*problem);
        if (LoadFaxGateway().empty())
            return Refuse(
                "Fax gateway server has not been set.\nSet it with: stint mail settings --fax-gateway DOMAIN");
    }
    return kCliDone;
}

#ifdef STINTWISE_HAVE_UI
// Runs `draw` inside a QGuiApplication on the offscreen platform: the page
// drawing needs Qt's fonts and painter, not a screen.
template <class Draw>
int WithPageDrawing(Draw draw) {
    // This must be set before the QGuiApplication is created so that Qt chooses the offscreen
    // platform; the final 1 overwrites any platform already named in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's notes about the missing desktop session are no concern of the user's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Only critical and fatal messages reach stderr; debug, info and warning messages are
        // dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // QGuiApplication keeps a reference to argc and uses argv, so both must outlive the
    // application object; here they live until this function returns.
    int argc = 1;
    char name[] = "stint";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    // draw runs while the application exists, and the application is destroyed after draw returns.
    return draw();
}

int WritePdf(const Report& report, const std::string& path, PaperSize paper) {
    // Failed falls through to the generic message after the switch, and so would any value the
    // switch does not list.
    switch (SaveReportPdf(report, path, paper)) {
        case PdfSaveResult::Written: return kCliDone;
        case PdfSaveResult::InUse:
            return Refuse("The document is in use by another application and cannot be accessed");
        case PdfSaveResult::Failed: break;
    }
    return Refuse("Unable to open pdf file for writing.");
}

// The delivery result as the exit status, as `stint mail send` gives it: a
// failure is 1 like every refusal (2 means wrong usage); its message is already on stderr.
int DeliveryExit(OperationResult result) {
    // Cancelled is printed through Refuse; any other result returns kCliRefused without printing,
    // because the delivery has already written its message.
    if (result == OperationResult::Done) return kCliDone;
    if (result == OperationResult::Cancelled) return Refuse("Cancelled.");
    return kCliRefused;
}

// The report window's Email and Fax commands after their prompts, with the
// progress on the terminal.
template <class Process, class Job>
int Deliver(const Job& job) {
    Process process(job);
    ConsoleProcess console;
    return DeliveryExit(process.Run(console));
}

int SendReport(const Report& report, const CliArgs& args, PaperSize paper) {
    // Email is tried first; CheckSendingOptions has already refused --email together with --fax,
    // and this is reached only with one of them, so the other branch means --fax.
    if (args.Has("email"))
        return Deliver<EmailReportProcess<ReportPdfRenderer>>(
            MakeReportEmailJob(report, paper, args.Value("email"), args.Value("comment")));
    return Deliver<FaxReportProcess<ReportPdfRenderer>>(ReportFaxJob{args.Value("fax"), &report, paper});
}
#endif

// --pdf, --email and --fax: the outputs that draw the report's pages.
int DrawnOutputs(const Report& report, const CliArgs& args, PaperSize paper) {
#ifdef STINTWISE_HAVE_UI
    return WithPageDrawing([&] {
        // The PDF is written before sending, and a failed write returns at once, so nothing is
        // sent.
        if (args.Has("pdf"))
            if (int status = WritePdf(report, args.Value("pdf"), paper); status != kCliDone) return status;
        if (args.Has("email") || args.Has("fax")) return SendReport(report, args, paper);
        // The cast gives every return of the lambda the same type, int.
        return static_cast<int>(kCliDone);
    });
#else
    (void)report, (void)args, (void)paper;
    return Refuse("PDF output is not available: this stint was built without the user interface.");
#endif
}

// Without --paper the size stored with the program's data is used. Only the lowercase names are
// accepted, so "A4" makes this return false, which the caller reports as a usage error.
bool PaperOption(const CliArgs& args, const DataStore& store, PaperSize* paper) {
    const std::string name = args.Value("paper");
    if (name.empty())
        *paper = StoredPaperSize(store);
    else if (name == "a4")
        *paper = PaperSize::A4;
    else if (name == "letter")
        *paper = PaperSize::Letter;
    else if (name == "legal")
        *paper = PaperSize::Legal;
    else
        return false;
    return true;
}

int RunReport(const CliCommand& command, const CliArgs& args) {
    // In a build that cannot draw pages, RunInPageHelper is called as soon as --pdf, --email or
    // --fax is given, before the store is opened.
    if (!kCanDrawPages && (args.Has("pdf") || args.Has("email") || args.Has("fax"))) RunInPageHelper();
    const DataStore store = OpenProgramDataStore();
    PaperSize paper;
    // Paper, period and sending options are all checked before the report data is read, so a bad
    // option is reported without building any report.
    if (!PaperOption(args, store, &paper)) return UsageError(command, "--paper is a4, letter or legal");
    ReportPeriod period;
    if (int status = PeriodFromOptions(command, args, store, &period); status != kCliDone) return status;
    if (int status = CheckSendingOptions(command, args); status != kCliDone) return status;

    const ReportData data = ReadReportData(store);
    std::unique_ptr<Report> report;
    // words[1] is the second command word: "tasks" builds the activity report, and anything else
    // (the registration gives only "timesheet") builds the time sheet.
    if (command.words[1] == "tasks")
        report = std::make_unique<TaskActivityReport>(data, period);
    else
        report = std::make_unique<TimeSheetReport>(data, period);
    report->Build();
    // Skipped day files are reported on stderr, but the report is still produced from the rest.
    if (!report->SkippedFiles().empty())
        std::fprintf(stderr, "%s\n", TerminalText(SkippedDayFilesText(report->SkippedFiles())).c_str());

    // JSON is printed before the empty check, so an empty report still writes its JSON (with empty
    // true) and then exits with the refusal; the text table is printed only for a report that has
    // rows.
    if (args.json) PrintReportJson(*report);
    if (report->IsEmpty()) return Refuse("Your report period has no tasks. Select a different report period.");
    if (!args.json) PrintReportText(*report);
    // The CSV is written before any PDF or sending, so it exists even if a later drawn output
    // fails.
    if (args.Has("csv") && !WriteTableCsv(*report, args.Value("csv")))
        return Refuse("Unable to open csv file for writing.");
    if (args.Has("pdf") || args.Has("email") || args.Has("fax")) return DrawnOutputs(*report, args, paper);
    return kCliDone;
}

const std::string kReportUsage =
    "--from YYYY-MM-DD --to YYYY-MM-DD [--account NAME] [--task NAME] [--pdf FILE] [--csv FILE] "
    "[--paper a4|letter|legal] [--email LIST [--comment TEXT] | --fax NUMBER]";
// Both report commands accept the same option set and share RunReport.
const std::vector<std::string> kReportOptions = {"from", "to",    "account", "task",    "pdf",
                                                 "csv",  "paper", "email",   "comment", "fax"};

const CliRegistration registration({
    {{"report", "tasks"},
     kReportUsage,
     "The task activity report of a period (JSON: title, subtitle, account, task, columns, rows with style "
     "and cells, summary, empty); --pdf writes the report window's PDF pages, --csv its CSV table; --email sends "
     "the PDF to the addresses (comma or semicolon separated, with an optional comment), --fax to NUMBER at the "
     "fax gateway, by the method of stint mail settings, printing the progress (exit 0 sent, 1 refused or "
     "cancelled, 2 failed).",
     0,
     0,
     kReportOptions,
     {},
     RunReport},
    {{"report", "timesheet"},
     kReportUsage,
     "The time sheet report of a period, day by day (output, files and sending as for report tasks).",
     0,
     0,
     kReportOptions,
     {},
     RunReport},
});
}  // namespace
