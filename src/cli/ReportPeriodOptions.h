#pragma once

#include "cli/CliCommand.h"
#include "reports/ReportPeriod.h"
#include "store/DataStore.h"

// --from, --to, --account and --task as the period dialog confirms them:
// account "All" (the default) or an existing account; task "All", a base task
// of that account, or "N/A" when the account has none (the default is the
// first the dialog's list shows); the first day not after the last. Returns
// kCliDone with the period filled, or the status of the refusal or usage
// error already printed.
int PeriodFromOptions(const CliCommand& command, const CliArgs& args, const DataStore& store, ReportPeriod* period);
