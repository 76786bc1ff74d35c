// stint accounts, stint account add|rename|delete: the account list window's
// commands, with the account dialog's rules and messages.
#include <cstdio>

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "cli/TrackerSession.h"
#include "tracking/RecordRules.h"
#include "tracking/TaskMarks.h"
#include "tracking/TaskIndex.h"

namespace {
// Prints one tab-separated name and rate line per account, or with --json collects them into one
// array printed at the end. In both cases the rate text uses the store's regional settings.
int ListAccounts(const CliCommand&, const CliArgs& args) {
    const DataStore store = OpenProgramDataStore();
    JsonWriter json;
    json.BeginArray();
    for (const AccountInfo& account : ReadAccounts(store)) {
        const std::string rateText = FormatMoney(store.regional, account.rate);
        if (args.json)
            json.BeginObject()
                .Field("name", account.name)
                .Field("rate", account.rate)
                .Field("rate_text", rateText)
                .EndObject();
        else
            std::printf("%s\t%s\n", account.name.c_str(), rateText.c_str());
    }
    if (args.json) std::puts(json.EndArray().Text().c_str());
    return kCliDone;
}

int AddAccount(const CliCommand&, const CliArgs& args) {
    const DataStore store = OpenProgramDataStore();
    // The account dialog proposes the default hourly rate of the preferences.
    const std::string rateText = args.Value("rate", FormatMoney(store.regional, DefaultHourlyRate(store)));
    std::string held;
    // held stays empty here, while the rename passes the old name; that is the only difference
    // between the two SaveAccount calls. Refuse prints the refusal's message and returns
    // kCliRefused.
    if (RuleResult refused = SaveAccount(store, held, args.positional[0], rateText)) return Refuse(refused->message);
    return kCliDone;
}

int RenameAccountCommand(const CliCommand&, const CliArgs& args) {
    const DataStore store = OpenProgramDataStore();
    std::string held = args.positional[0];
    // The default account is refused by name before any lookup.
    if (held == kDefaultAccount) return Refuse("The account \"Unallocated\" cannot be renamed.");
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    const AccountInfo* account = FindAccount(accounts, held);
    if (!account) return Refuse("There is no account named \"" + held + "\".");
    // The account's current rate is formatted back to text and passed along, so only the name is
    // new.
    if (RuleResult refused = SaveAccount(store, held, args.positional[1], FormatMoney(store.regional, account->rate)))
        return Refuse(refused->message);
    return kCliDone;
}

int DeleteAccountCommand(const CliCommand& command, const CliArgs& args) {
    const bool move = args.Has("move-tasks"), remove = args.Has("delete-tasks");
    // Exactly one of the two flags is needed; neither or both is a usage error, found before the
    // session is opened.
    if (move == remove) return UsageError(command, "give either --move-tasks or --delete-tasks");
    // The session built from the arguments provides the store and tracker that the deletion works
    // on.
    TrackerSession session(args);
    const std::string& name = args.positional[0];
    if (name == kDefaultAccount) return Refuse("The account \"Unallocated\" cannot be deleted.");
    if (!session.store.accounts.Exists(name)) return Refuse("There is no account named \"" + name + "\".");
    DeleteAccountFromWindow(session.store, session.tracker, name,
                            move ? AccountTasks::MoveToDefault : AccountTasks::Delete);
    return kCliDone;
}

// Each entry holds the command words, usage, summary, minimum and maximum positional counts, value
// options, flag options and handler. The counts of 1 or 2 match the positional[0] and
// positional[1] that the handlers read.
const CliRegistration registration({
    {{"accounts"},
     "",
     "List the accounts with their hourly rates (JSON: name, rate, rate_text).",
     0,
     0,
     {},
     {},
     ListAccounts},
    {{"account", "add"},
     "NAME [--rate AMOUNT]",
     "Create an account (the rate defaults to the default hourly rate).",
     1,
     1,
     {"rate"},
     {},
     AddAccount},
    {{"account", "rename"}, "OLD NEW", "Rename an account; its tasks follow.", 2, 2, {}, {}, RenameAccountCommand},
    {{"account", "delete"},
     "NAME (--move-tasks | --delete-tasks) [--yes|--no]",
     "Delete an account, moving its tasks to \"Unallocated\" or deleting them with their entries (a period "
     "running on one of them is stopped first; --yes/--no answer the question about a period of more than a day).",
     1,
     1,
     {},
     {"move-tasks", "delete-tasks", "yes", "no"},
     DeleteAccountCommand},
});
}  // namespace
