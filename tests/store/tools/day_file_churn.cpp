// Appends and deletes entries in one day file in a loop, as a second copy of
// the program would: day_file_churn ROOT CACHE TAG ITERATIONS (0 = until
// killed). Entry i carries the notes "i"; after every odd i the entry i - 1 is
// deleted again, so a finished run leaves exactly the odd entries.
#include <cstdlib>
#include <string>

#include "store/TimeSheetFile.h"

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    TimeSheetFolders folders{argv[1], argv[2]};
    const std::string tag = argv[3];
    const long iterations = std::atol(argv[4]);
    auto entry = [&](long i) { return TimeSheetEntry{"2024-03-07", "tester", tag, "09:00:00", 60, std::to_string(i)}; };
    for (long i = 0; iterations == 0 || i < iterations; ++i) {
        if (!AppendEntry(folders, entry(i))) return 1;
        if (i % 2 == 1 && !DeleteEntry(folders, entry(i - 1))) return 1;
    }
    return 0;
}
