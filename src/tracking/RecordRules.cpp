/*
 * Checks the input of the account and task dialogs and writes what passes. Each Check function
 * returns the first refusal in the dialogs' order. SaveAccount, WriteTaskProperties and CreateTask
 * run those checks, change Record objects and call Commit, and turn a failed commit into
 * SaveFailure. An account rename, and moving an account's tasks before it is deleted, run under an
 * AccountChangeNote. Done is called on the note only after every step succeeded, so a step that
 * fails leaves the note written. The default hourly rate is an option of the Options record.
 */
#include "tracking/RecordRules.h"

#include <strings.h>

#include "tracking/AccountChangeNote.h"
#include "store/AtomicFile.h"
#include "store/SettingKeys.h"
#include "tracking/TaskIndex.h"
#include "tracking/TaskOperations.h"

namespace {
// The title is empty by default; only SaveFailure ("Not saved") and the notes size refusal ("Wrong
// size") pass one.
Refusal At(RecordField field, std::string message, std::string title = {}) {
    return {field, std::move(message), std::move(title)};
}

// The rate text with every sign and regional symbol taken out.
std::string WithoutMoneySymbols(const RegionalSettings& settings, std::string text) {
    // Symbols are taken out in this order. With currency "$", decimal "." and thousands ",",
    // "$1,234.50" becomes "1,234.50", then "1,23450", then "123450", which holds only digits and
    // passes.
    for (const std::string& symbol : {std::string("-"), std::string("+"), settings.currencySymbol,
                                      settings.decimalSymbol, settings.thousandsSymbol}) {
        // An empty symbol is skipped because find("") matches at position 0 every time, so the
        // erase loop would never end.
        if (symbol.empty()) continue;
        // Each pass searches again from the start, so every occurrence is removed, not only the
        // first one.
        for (std::size_t at; (at = text.find(symbol)) != std::string::npos;) text.erase(at, symbol.size());
    }
    return text;
}
}  // namespace

// The emptiness check comes first, so an empty name gets the "enter a name" message rather than
// the '&' one.
RuleResult CheckAccountName(std::string_view name) {
    if (name.empty()) return At(RecordField::Name, "Please enter a name for this account.");
    if (name.find('&') != std::string_view::npos)
        return At(RecordField::Name, "Special characters like '&' cannot be used in an account name.");
    return std::nullopt;
}

RuleResult CheckTaskName(std::string_view name) {
    if (name.empty()) return At(RecordField::Name, "Please enter a name for this task.");
    if (name.find('&') != std::string_view::npos)
        return At(RecordField::Name, "Special characters like '&' cannot be used in a task name.");
    return std::nullopt;
}

// HasDigit looks at the raw text, while the shape check looks at the stripped copy. A leading "-"
// therefore passes the shape check, and a negative amount is refused only by CheckRateAmount.
RuleResult CheckRateText(const RegionalSettings& settings, std::string_view text, Money* rate) {
    const std::string rest = WithoutMoneySymbols(settings, std::string(text));
    if (!HasDigit(text) || rest.find_first_not_of("0123456789 ") != std::string::npos)
        return At(RecordField::Rate, "Enter a proper hourly rate. For description only (non charge items) enter 0.");
    Money parsed = ParseMoney(settings, text);
    // On any refusal *rate keeps its old value; rate must not be null.
    if (RuleResult refused = CheckRateAmount(parsed)) return refused;
    *rate = parsed;
    return std::nullopt;
}

RuleResult CheckRateAmount(Money rate) {
    // The upper bound is tested before the sign, and both use stored units of Money.
    if (rate >= kMoneyBound) return At(RecordField::Rate, "The hourly rate must be less than $10,000,000.");
    if (rate < 0)
        return At(RecordField::Rate,
                  "The hourly rate can't be negative. Please choose correct value for the hourly rate.");
    return std::nullopt;
}

// Reading uses Open, while SetDefaultHourlyRate uses OpenOrCreate, so the Options record is
// created only when a rate is stored.
Money DefaultHourlyRate(const DataStore& store) {
    Record options;
    options.Open(store.options, kOptionsRecord);
    return ReadOption(options, SettingKeys::kDefaultHourlyRate);
}

bool SetDefaultHourlyRate(const DataStore& store, Money rate) {
    Record options;
    options.OpenOrCreate(store.options, kOptionsRecord);
    WriteOption(options, SettingKeys::kDefaultHourlyRate, rate);
    return options.Commit();
}

RuleResult SaveFailure(const std::string& what, int error) {
    // The field is always Name, whatever failed to save; the text comes from NotSavedMessage with
    // the error number.
    return At(RecordField::Name, NotSavedMessage(what, error), "Not saved");
}

namespace {
// Renames the account under a note (see AccountChangeNote.h) and writes its
// rate. A failure half way leaves the note, and the next start completes it.
RuleResult RenameAccountNoted(const DataStore& store, Record& account, const std::string& name, Money rate) {
    // The note is written before anything changes, so any later failure returns with it still in
    // place.
    AccountChangeNote note(store, AccountChange::Rename, account.Name(), name);
    // The cause is errno as left by writing the note.
    if (!note.Written()) return SaveFailure("account", errno);
    if (int error = RenameAccount(store, account, name)) return SaveFailure("account", error);
    // The rate is written on the already renamed record and committed together with nothing else.
    account.SetInt64(kFieldHourlyRate, rate);
    if (!account.Commit()) return SaveFailure("account", account.SaveError());
    // Done only after the commit succeeded.
    note.Done();
    return std::nullopt;
}
}  // namespace

RuleResult SaveAccount(const DataStore& store, std::string& heldName, const std::string& name,
                       std::string_view rateText) {
    // The order is: name, rate text, duplicate name, then writes. heldName changes only on
    // success, so after a refusal the dialog still holds the old name.
    Money rate = 0;
    if (RuleResult refused = CheckAccountName(name)) return refused;
    if (RuleResult refused = CheckRateText(store.regional, rateText, &rate)) return refused;
    // Built once; each return copies it.
    static const Refusal duplicate = At(RecordField::Name, "An account with the same name already exists.");
    Record account;
    if (!heldName.empty()) {
        // An account deleted meanwhile (by another copy of the program) is made again.
        if (!account.Open(store.accounts, heldName)) account.CreateNamed(store.accounts, heldName);
        // With the name unchanged, or for a new account, the code falls through and only the rate
        // is written below.
        if (name != heldName) {
            // A change of letter case only is a rename, not a duplicate.
            if (strcasecmp(name.c_str(), heldName.c_str()) != 0 && store.accounts.Exists(name)) return duplicate;
            // The rename path writes the rate itself and returns, so the rate is not written a
            // second time.
            if (RuleResult failed = RenameAccountNoted(store, account, name, rate)) return failed;
            heldName = name;
            return std::nullopt;
        }
    } else {
        if (store.accounts.Exists(name)) return duplicate;
        account.CreateNamed(store.accounts, name);
    }
    account.SetInt64(kFieldHourlyRate, rate);
    if (!account.Commit()) return SaveFailure("account", account.SaveError());
    heldName = name;
    return std::nullopt;
}

bool DeleteAccount(const DataStore& store, const std::string& name, AccountTasks tasks) {
    // The default account is never deleted, and it is where moved tasks go: a
    // selection that includes it must not take its tasks along.
    if (name == kDefaultAccount) return false;
    if (tasks == AccountTasks::MoveToDefault) {
        // Under a note, so that a kill half way is completed by the next start.
        AccountChangeNote note(store, AccountChange::MoveTasksAndDelete, name, kDefaultAccount);
        // If retargeting fails, the account is not deleted.
        if (RetargetTasks(store, name, kDefaultAccount) != 0) return false;  // the note stays
        store.accounts.Delete(name);
        note.Done();
        // Moved tasks still exist, so this path never reports the running task as deleted.
        return false;
    }
    Record account;
    account.CreateNamed(store.accounts, name);
    // DeleteAccountTasks gives the "running task was deleted" flag; it is returned after the
    // account itself is deleted.
    const bool wasActive = DeleteAccountTasks(store, account);
    store.accounts.Delete(name);
    return wasActive;
}

// Every call reads the whole task index. Names compare exactly, with letter case, and only within
// the same account. Excluding taskId lets an edited task keep its own name.
RuleResult CheckTaskNameIsFree(const DataStore& store, const std::string& taskId, const std::string& name,
                               const std::string& account) {
    const TaskIndex index = TaskIndex::Read(store);
    for (const TaskInfo& task : index.Tasks())
        if (task.id != taskId && task.name == name && task.account == account)
            return At(RecordField::Name, "Task with this name already exist. Please choose another name.");
    return std::nullopt;
}

RuleResult CheckTaskProperties(const DataStore& store, const std::string& taskId, const TaskProperties& properties,
                               Money* rate) {
    if (RuleResult refused = CheckTaskName(properties.name)) return refused;
    if (properties.account.empty()) return At(RecordField::Account, "Please select an account.");
    if (RuleResult refused = CheckTaskNameIsFree(store, taskId, properties.name, properties.account)) return refused;
    // *rate is set only when the name, account and duplicate checks have passed as well.
    return CheckRateText(store.regional, properties.rateText, rate);
}

RuleResult WriteTaskProperties(const DataStore& store, Record& task, const TaskProperties& properties, Money rate) {
    SetTaskName(store, task, properties.name);
    task.SetText(kFieldComplete, properties.complete ? "1" : "0");
    task.SetText(kFieldClosed, properties.closed ? "1" : "0");
    task.SetText(kFieldUseAccountHourlyRate, properties.useAccountRate ? "1" : "0");
    // The account is written only when it differs from the stored one.
    if (task.GetText(kFieldAccount, "") != properties.account) task.SetText(kFieldAccount, properties.account);
    task.SetInt64(kFieldHourlyRate, rate);
    // The notes limit is tested after name, marks, account and rate were set on the record, and
    // before Commit is called here.
    if (properties.notes.size() > kMaxTaskNotesBytes)
        return At(RecordField::Notes, "The size of the notes is more than 1024 bytes.", "Wrong size");
    task.SetText(kFieldNotes, properties.notes);
    if (!task.Commit()) return SaveFailure("task", task.SaveError());
    // Runs only after a successful commit.
    CarryAccountDown(store, task);
    return std::nullopt;
}

RuleResult CreateTask(const DataStore& store, const std::string& parentId, const TaskProperties& properties, Money rate,
                      std::string* id) {
    // A top-level task's full name is its name cut to kMaxTextBytes. A subtask's full name comes
    // from FullNameUnder with the parent's full name, or kUntitledTask when the parent has none.
    std::string fullName = properties.name.substr(0, kMaxTextBytes);
    if (!parentId.empty()) {
        Record parent;
        parent.Open(store.tasks, parentId);
        fullName = FullNameUnder(parent.GetText(kFieldFullName, kUntitledTask), properties.name);
    }
    // Every field is set before the first save, so the task appears whole or not at all.
    Record task;
    task.CreateNew(store.tasks);
    task.SetText(kFieldAccount, properties.account);
    // ParentTask is set only for a subtask.
    if (!parentId.empty()) task.SetText(kFieldParentTask, parentId);
    task.SetText(kFieldName, properties.name);
    task.SetText(kFieldFullName, fullName);
    task.SetText(kFieldComplete, properties.complete ? "1" : "0");
    task.SetText(kFieldClosed, properties.closed ? "1" : "0");
    task.SetText(kFieldUseAccountHourlyRate, properties.useAccountRate ? "1" : "0");
    task.SetInt64(kFieldHourlyRate, rate);
    task.SetText(kFieldNotes, properties.notes);
    if (!task.Commit()) return SaveFailure("task", task.SaveError());
    *id = task.Name();
    return std::nullopt;
}
