/*
 * Turns the report commands' --from, --to, --account and --task options into a ReportPeriod. Each
 * date must be a real calendar day, the account must be one of the period's account choices, and
 * the task must be one of that account's task choices. ConfirmPeriodDates then checks the pair of
 * days and fills in the period's dates, and only after that are the account and task stored.
 */
#include "cli/ReportPeriodOptions.h"

#include <algorithm>
#include <optional>

#include "cli/CliDates.h"
#include "reports/PeriodChoices.h"

namespace {
std::optional<CalendarDay> DayOption(const CliArgs& args, const std::string& option) {
    const std::optional<CalendarDate> date = ParseDateOption(args.Value(option));
    // A date such as 2023-02-30 parses but exceeds DaysInMonth (28), so it is treated exactly like
    // a malformed date.
    if (!date || date->day > DaysInMonth(date->year, date->month)) return std::nullopt;
    return CalendarDay{date->year, date->month, date->day};
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}
}  // namespace

int PeriodFromOptions(const CliCommand& command, const CliArgs& args, const DataStore& store, ReportPeriod* period) {
    const std::optional<CalendarDay> first = DayOption(args, "from");
    const std::optional<CalendarDay> last = DayOption(args, "to");
    if (!first || !last) return UsageError(command, "--from YYYY-MM-DD and --to YYYY-MM-DD (real days) are needed");

    const std::string account = args.Value("account", kAllChoice);
    if (!Contains(PeriodAccountChoices(store), account))
        return Refuse("There is no account named \"" + account + "\".");
    const PeriodTaskChoices tasks = TaskChoicesForAccount(store, account);
    // Without --task the first name in the account's task list is taken.
    const std::string task = args.Value("task", tasks.names.front());
    if (!Contains(tasks.names, task)) {
        if (account == kAllChoice) return Refuse("A single task can be chosen only together with its account.");
        return Refuse("The account \"" + account + "\" has no base task named \"" + task + "\".");
    }

    std::string error;
    if (!ConfirmPeriodDates({*first, *last}, period, &error)) return Refuse(error);
    period->account = account;
    period->task = task;
    return kCliDone;
}
