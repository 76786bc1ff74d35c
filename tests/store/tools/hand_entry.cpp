// Stores hand entries as the entry dialog does, as a second copy of the
// program would.
//   hand_entry ROOT CACHE add DATE START END   adds START-END on DATE once
//                                              (0 = stored, 3 = refused)
//   hand_entry ROOT CACHE move                  moves an entry of task "M"
//                                              between 2024-03-07 and
//                                              2024-03-08 and edits it in its
//                                              day, until killed
// Periods are "HH:MM" on a clock fixed in 2024-03-11.
#include <cstdio>
#include <string>

#include "tracking/EntrySaving.h"
#include "store/Clock.h"

namespace {

struct FileData : EntryCheckSource {
    TimeSheetFolders folders;
    std::optional<RunningPeriod> CurrentPeriod() override { return std::nullopt; }
    std::vector<TimeSheetEntry> ReadDay(const std::string& user, const std::string& date) override {
        return ReadDayEntries(folders, user, date);
    }
    std::string TaskLabel(const std::string& taskId) override { return taskId; }
};

struct Yes : Questioner {
    std::size_t Ask(const std::string&, const std::string&, const std::vector<std::string>&) override { return 0; }
};

int Minutes(const char* text) {
    int hours = 0, minutes = 0;
    std::sscanf(text, "%d:%d", &hours, &minutes);
    return hours * 3600 + minutes * 60;
}

EntryForm Period(const std::string& date, int start, int end) {
    EntryForm form;
    form.date = *ReadStrictDate(date);
    form.taskId = 1;
    form.startSeconds = start;
    form.endSeconds = end;
    return form;
}

int Move(FileData& data) {
    Yes yes;
    TimeSheetEntry stored;
    for (const char* date : {"2024-03-07", "2024-03-08"})
        for (const TimeSheetEntry& entry : ReadDayEntries(data.folders, "tester", date))
            if (entry.notes == "M") stored = entry;
    if (stored.date.empty()) return 1;
    for (int i = 0;; ++i) {
        const std::string date = i % 3 == 2 ? stored.date : (stored.date == "2024-03-07" ? "2024-03-08" : "2024-03-07");
        EntryForm form = Period(date, 9 * 3600, 9 * 3600 + 60 + i % 2 * 60);
        form.notes = "M";
        const EntryVerdict verdict = StoreEntryForm(form, stored, &stored, data.folders, data, yes);
        if (!verdict.Accepted()) return 1;
        stored = verdict.entry;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    Clock::SetForTesting(1710162000);  // 2024-03-11 13:00:00 UTC
    FileData data;
    data.folders = {argv[1], argv[2]};
    const std::string command = argv[3];
    if (command == "move") return Move(data);
    if (command != "add" || argc != 7) return 2;
    const TimeSheetEntry opened{argv[4], "tester", "1", "", 0, ""};
    Yes yes;
    const EntryVerdict verdict =
        StoreEntryForm(Period(argv[4], Minutes(argv[5]), Minutes(argv[6])), opened, nullptr, data.folders, data, yes);
    return verdict.Accepted() ? 0 : 3;
}
