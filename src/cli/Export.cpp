// stint export csv / invoice: the Save CSV task summary and the invoice file
// of a period, written to a file of the user's choosing (the invoicing
// program is not started).
#include <cstdio>

#include "cli/CliCommand.h"
#include "cli/ConsoleProcess.h"
#include "cli/JsonWriter.h"
#include "cli/ReportPeriodOptions.h"
#include "reports/CsvExport.h"
#include "reports/InvoiceExport.h"

namespace {
// With --json the status lines stay off stdout; errors still reach stderr.
class QuietProcess : public SilentProgress {
public:
    void ShowError(const std::string& message) override { std::fprintf(stderr, "%s\n", message.c_str()); }
};

template <class Export>
OperationResult RunExport(const CliArgs& args, const ReportData& data, const ReportPeriod& period,
                          const std::string& path) {
    Export process(data, period, path);
    if (args.json) {
        QuietProcess quiet;
        return process.Run(quiet);
    }
    ConsoleProcess console;
    return process.Run(console);
}

int ExportCommand(const CliCommand& command, const CliArgs& args) {
    const std::string path = args.Value("out");
    if (path.empty()) return UsageError(command, "--out FILE is needed");
    const DataStore store = OpenProgramDataStore();
    ReportPeriod period;
    if (int status = PeriodFromOptions(command, args, store, &period); status != kCliDone) return status;

    const ReportData data = ReadReportData(store);
    const bool csv = command.words[1] == "csv";
    const OperationResult result =
        csv ? RunExport<CsvExport>(args, data, period, path) : RunExport<InvoiceExport>(args, data, period, path);
    if (result == OperationResult::Cancelled) return Refuse("Cancelled; no file was written.");
    if (result != OperationResult::Done) return kCliRefused;  // the process has said why
    if (args.json)
        std::puts(
            JsonWriter().BeginObject().Field("kind", command.words[1]).Field("file", path).EndObject().Text().c_str());
    return kCliDone;
}

const std::string kExportUsage = "--from YYYY-MM-DD --to YYYY-MM-DD [--account NAME] [--task NAME] --out FILE";
const std::vector<std::string> kExportOptions = {"from", "to", "account", "task", "out"};

const CliRegistration registration({
    {{"export", "csv"},
     kExportUsage,
     "Write the task summary CSV of a period (every base task of the account, whatever --task says) "
     "(JSON: kind, file).",
     0,
     0,
     kExportOptions,
     {},
     ExportCommand},
    {{"export", "invoice"},
     kExportUsage,
     "Write the invoice file of a period for the invoicing program, without starting it (JSON: kind, file).",
     0,
     0,
     kExportOptions,
     {},
     ExportCommand},
});
}  // namespace
