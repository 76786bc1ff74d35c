// stint tasks, stint task add|rename: the task commands, with the task
// dialog's rules and messages where they apply.
#include <cstdio>
#include <strings.h>

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tracking/RecordRules.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"

namespace {
// Lists tasks in TaskIndex order. --account filters by exact, case-sensitive name, whereas task
// add matches account names ignoring case. Plain output gives one tab-separated line per task (ID,
// full name, account); JSON gives an array that also includes the effective rate worked out from
// the account list.
int ListTasks(const CliCommand&, const CliArgs& args) {
    const DataStore store = OpenProgramDataStore();
    const TaskIndex tasks = TaskIndex::Read(store);
    const std::vector<AccountInfo> accounts = ReadAccounts(store);
    JsonWriter json;
    json.BeginArray();
    for (const TaskInfo& task : tasks.Tasks()) {
        if (args.Has("account") && task.account != args.Value("account")) continue;
        if (!args.json) {
            std::printf("%s\t%s\t%s\n", task.id.c_str(), task.fullName.c_str(), task.account.c_str());
            continue;
        }
        json.BeginObject()
            .Field("id", task.id)
            .Field("name", task.name)
            .Field("full_name", task.fullName)
            .Field("parent", task.parent)
            .Field("account", task.account)
            .Field("complete", task.complete)
            .Field("closed", task.closed)
            .Field("use_account_rate", task.useAccountRate)
            .Field("rate", task.rate)
            .Field("effective_rate", EffectiveHourlyRate(task, accounts))
            .EndObject();
    }
    // The array is printed only in JSON mode; in plain mode the writer stays unused.
    if (args.json) std::puts(json.EndArray().Text().c_str());
    return kCliDone;
}

// What the task dialog would hold for a new sub task: the parent's account,
// rate choice and rate.
bool SubTaskProperties(const DataStore& store, const std::string& parentId, TaskProperties& properties) {
    Record parent;
    // Returns false when no record with that ID opens in the tasks store, which the caller reports
    // as an unknown parent ID.
    if (!parent.Open(store.tasks, parentId)) return false;
    properties.account = parent.GetText(kFieldAccount, "");
    // A parent without the field counts as using its account's rate, and a parent without a rate
    // counts as 0.
    properties.useAccountRate = parent.GetBool(kFieldUseAccountHourlyRate, true);
    properties.rateText = FormatMoney(store.regional, parent.GetInt64(kFieldHourlyRate, 0));
    return true;
}

// What the task dialog would hold for a new base task of the account (chosen
// ignoring letter case): the account's rate unless a rate of its own is given.
bool BaseTaskProperties(const DataStore& store, const CliArgs& args, TaskProperties& properties) {
    for (const AccountInfo& account : ReadAccounts(store)) {
        // Matches ignoring ASCII letter case, and stores the account's own spelling, not the typed
        // one, in the properties.
        if (strcasecmp(account.name.c_str(), args.Value("account").c_str()) != 0) continue;
        properties.account = account.name;
        // Giving --rate turns off the account rate. Without it, the account's rate is formatted as
        // money text, so it goes through the same check as a typed rate.
        properties.useAccountRate = !args.Has("rate");
        properties.rateText = args.Value("rate", FormatMoney(store.regional, account.rate));
        return true;
    }
    return false;
}

int AddTask(const CliCommand& command, const CliArgs& args) {
    const bool underParent = args.Has("parent");
    // Exactly one of --parent and --account must be given; giving both or neither produces the
    // same usage error.
    if (underParent == args.Has("account")) return UsageError(command, "give either --account or --parent");
    if (underParent && args.Has("rate")) return UsageError(command, "a sub task is charged at its parent's rate");
    const DataStore store = OpenProgramDataStore();
    TaskProperties properties;
    properties.name = args.positional[0];
    properties.notes = args.Value("notes");
    const std::string parentId = args.Value("parent");
    if (underParent && !SubTaskProperties(store, parentId, properties))
        return Refuse("There is no task with the ID \"" + parentId + "\".");
    if (!underParent && !BaseTaskProperties(store, args, properties))
        return Refuse("There is no account named \"" + args.Value("account") + "\".");
    Money rate = 0;
    // An empty ID stands for the task being created. On success, rate receives the checked amount
    // that CreateTask is given.
    if (RuleResult refused = CheckTaskProperties(store, "", properties, &rate)) return Refuse(refused->message);
    // The notes limit is checked in bytes, so multi-byte characters count several times toward the
    // 1024.
    if (properties.notes.size() > kMaxTaskNotesBytes) return Refuse("The size of the notes is more than 1024 bytes.");

    std::string id;
    // parentId is the --parent value, which a base task does not give.
    if (RuleResult failed = CreateTask(store, parentId, properties, rate, &id)) return Refuse(failed->message);
    if (args.json)
        std::puts(JsonWriter().BeginObject().Field("id", id).EndObject().Text().c_str());
    else
        std::printf("%s\n", id.c_str());
    return kCliDone;
}

int RenameTask(const CliCommand&, const CliArgs& args) {
    const DataStore store = OpenProgramDataStore();
    const std::string& id = args.positional[0];
    const std::string& name = args.positional[1];
    Record task;
    if (!task.Open(store.tasks, id)) return Refuse("There is no task with the ID \"" + id + "\".");
    // The name's own rules are checked first, then whether it is free within the task's account,
    // checked with the task's ID.
    if (RuleResult refused = CheckTaskName(name)) return Refuse(refused->message);
    if (RuleResult refused = CheckTaskNameIsFree(store, id, name, task.GetText(kFieldAccount, "")))
        return Refuse(refused->message);
    SetTaskName(store, task, name);
    // SetTaskName's save is checked afterwards: a nonzero SaveError becomes the failed-save
    // message for a task.
    if (task.SaveError() != 0) return Refuse(SaveFailure("task", task.SaveError())->message);
    return kCliDone;
}

const CliRegistration registration({
    {{"tasks"},
     "[--account NAME]",
     "List the tasks in record-store order (JSON: id, name, full_name, parent, account, complete, closed, "
     "use_account_rate, rate, effective_rate).",
     0,
     0,
     {"account"},
     {},
     ListTasks},
    {{"task", "add"},
     "NAME (--account NAME | --parent ID) [--rate AMOUNT] [--notes TEXT]",
     "Create a base task of an account or a sub task of a task; prints its ID.",
     1,
     1,
     {"account", "parent", "rate", "notes"},
     {},
     AddTask},
    {{"task", "rename"}, "ID NAME", "Rename a task; the full names below it follow.", 2, 2, {}, {}, RenameTask},
});
}  // namespace
