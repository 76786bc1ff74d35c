#pragma once

#include <string>
#include <vector>

#include "reports/PaperSize.h"
#include "store/DataStore.h"

// What the period dialog offers for a report or export, shared with `stint
// report` and `stint export` so that both accept the same accounts and tasks.

inline constexpr char kAllChoice[] = "All";
inline constexpr char kNoTaskChoice[] = "N/A";

// "All", then the record name of every account in record-store order.
std::vector<std::string> PeriodAccountChoices(const DataStore& store);

struct PeriodTaskChoices {
    std::vector<std::string> names;  // the first is chosen when the account changes
    bool enabled = true;             // false: the list only shows "All" or "N/A"
};

// The task list for the chosen account: "All" alone (disabled) for the account
// "All"; otherwise "All" and the "Name" of every base task of the account in
// record-store order; "N/A" alone (disabled) when the account has no base task.
PeriodTaskChoices TaskChoicesForAccount(const DataStore& store, const std::string& account);

// The "PaperSize" value of the "Options" record as a paper.
PaperSize StoredPaperSize(const DataStore& store);
