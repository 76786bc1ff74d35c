// stint day: the time sheet of one day of the login user, with End, Rate and
// Cost as the main window's day list computes them, and its row for a period
// running since that day.
#include <cstdio>

#include "cli/CliCommand.h"
#include "cli/CliDates.h"
#include "cli/JsonWriter.h"
#include "cli/TrackerSession.h"
#include "tracking/DayRows.h"
#include "tracking/EntryTime.h"
#include "store/Clock.h"

namespace {
// An account filter that lets every account pass (as the day list's "--- All Accounts ---").
const char* const kEveryAccount = " ";

int ShowDay(const CliCommand& command, const CliArgs& args) {
    const std::optional<CalendarDate> day =
        args.positional.empty() ? LocalDateOf(Clock::Now()) : ParseDateOption(args.positional[0]);
    if (!day) return UsageError(command, "the date must be written YYYY-MM-DD");
    const std::string date = DateText(*day);
    TrackerSession session(args);
    std::vector<DayRow> rows = BuildDayRows(session.store, date, "");
    const std::optional<RunningRow> running = session.tracker.CurrentDayRow(date, kEveryAccount);
    if (running) rows.push_back(RunningDayRow(session.store, date, *running));
    JsonWriter json;
    json.BeginArray();
    for (const DayRow& row : rows) {
        const TimeSheetEntry& entry = row.entry;
        if (!args.json) {
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", row.taskFullName.c_str(), entry.start.c_str(),
                        row.end.c_str(), row.durationText.c_str(), entry.notes.c_str(), row.rateText.c_str(),
                        row.costText.c_str(), row.account.c_str());
            continue;
        }
        json.BeginObject()
            .Field("date", entry.date)
            .Field("user", entry.user)
            .Field("task", entry.task)
            .Field("task_full_name", row.taskFullName)
            .Field("account", row.account)
            .Field("start", entry.start)
            .Field("end", row.end)
            .Field("duration", entry.duration)
            .Field("duration_text", row.durationText)
            .Field("notes", entry.notes)
            .Field("rate", row.rate)
            .Field("cost", row.cost)
            .Field("cost_text", row.costText)
            .Field("running", running && &row == &rows.back())
            .EndObject();
    }
    if (args.json) std::puts(json.EndArray().Text().c_str());
    return kCliDone;
}

const CliRegistration registration({
    {{"day"},
     "[YYYY-MM-DD]",
     "List the entries of a day (default today) with end, duration, rate and cost (JSON: date, user, task, "
     "task_full_name, account, start, end, duration, duration_text, notes, rate, cost, cost_text, running); a "
     "period running since that day is the last row, End \"Currently Active...\".",
     0,
     1,
     {},
     {},
     ShowDay},
});
}  // namespace
