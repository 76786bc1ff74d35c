// Day files: one line as an entry, and a whole file (byte-order marks, UTF-16,
// missing line ends) read through the time sheet reader.
#include <fcntl.h>
#include <unistd.h>

#include "FuzzInput.h"
#include "store/AtomicFile.h"
#include "store/TimeSheetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const TimeSheetEntry entry = ParseEntryLine(text.substr(0, text.find('\n')));
    Require(entry.date.size() <= kMaxEntryTextBytes && entry.notes.size() <= kMaxEntryTextBytes);

    static const TimeSheetFolders folders = [] {
        const std::string home = FuzzHome();
        MakeFolders(home + "/TimeSheets/fuzz", 0700);
        MakeFolders(home + "/cache", 0700);
        return TimeSheetFolders{home + "/TimeSheets", home + "/cache"};
    }();
    const std::string path = DayFilePath(folders, "fuzz", "2026-03-05");
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    WriteAll(fd, text);
    close(fd);
    ReadDayEntries(folders, "fuzz", "2026-03-05");
    return 0;
}
