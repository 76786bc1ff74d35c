// Dates, times and durations as the entry fields, the command line and the
// locale's date format give them.
#include "FuzzInput.h"
#include "cli/CliDates.h"
#include "format/RegionalSettings.h"
#include "tracking/EntryRules.h"
#include "tracking/EntryTime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    const size_t split = text.find('|');
    const std::string_view first = text.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    ParseDateOption(std::string(first));
    HmsSeconds(first);
    EntryStartTime(first, second);
    EntryEndText(first, static_cast<int>(size * 977));
    ReadDurationField(std::string(first));
    DateOrderFromFormat(first);
    return 0;
}
