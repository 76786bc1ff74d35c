#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/DataStore.h"
#include "format/Money.h"

// The rules and messages of editing accounts and tasks, shared by the account
// and task dialogs and the command line. Each check returns the refusal (the
// field it is about and the message the user sees) or nothing when the input
// passes. Checks run in the dialogs' order and stop at the first refusal.

enum class RecordField { Name, Rate, Account, Notes };

struct Refusal {
    RecordField field;
    std::string message;
    std::string title;  // only where the message has its own title
};
using RuleResult = std::optional<Refusal>;

// Account name: not empty, no "&".
RuleResult CheckAccountName(std::string_view name);
// Task name: not empty, no "&".
RuleResult CheckTaskName(std::string_view name);
// Rate text: has a digit, holds only digits and spaces once every "-", "+",
// currency, decimal and thousands symbol is taken out, is below 10,000,000.00
// and not negative. Sets *rate to the parsed amount when it passes.
RuleResult CheckRateText(const RegionalSettings& settings, std::string_view text, Money* rate);
// A parsed rate: below 10,000,000.00 (kMoneyBound stored units) and not negative.
RuleResult CheckRateAmount(Money rate);

// The refusal that reports a save that failed, naming the cause (errno):
// "The account could not be saved: no space is left on the disk."
RuleResult SaveFailure(const std::string& what, int error);

// The rate a new account proposes: the option "DefaultHourlyRate" of the
// "Options" record (0 when absent).
Money DefaultHourlyRate(const DataStore& store);
// Stores the option "DefaultHourlyRate"; false when the record could not be saved.
bool SetDefaultHourlyRate(const DataStore& store, Money rate);

// The account dialog's OK: checks name and rate, then for an edited account
// (heldName not empty) renames it when the name changed (its tasks follow),
// for a new one creates it, and writes the rate. heldName becomes the name.
// A save that fails is refused with its cause (SaveFailure).
RuleResult SaveAccount(const DataStore& store, std::string& heldName, const std::string& name,
                       std::string_view rateText);

// What deleting an account does with its tasks.
enum class AccountTasks { MoveToDefault, Delete };
// Deletes the account (never "Unallocated", whose tasks stay), moving its
// tasks to "Unallocated" or deleting them with their entries. Returns whether
// the running task was deleted.
bool DeleteAccount(const DataStore& store, const std::string& name, AccountTasks tasks);

// What the task dialog edits.
struct TaskProperties {
    std::string name;
    std::string account;
    bool useAccountRate = true;
    std::string rateText;
    bool complete = false;
    bool closed = false;
    std::string notes;
};

// Another task (not taskId) of the same account with exactly this name.
RuleResult CheckTaskNameIsFree(const DataStore& store, const std::string& taskId, const std::string& name,
                               const std::string& account);
// The task dialog's checks before anything is written: name, account chosen,
// name free in the account, rate text. Sets *rate.
RuleResult CheckTaskProperties(const DataStore& store, const std::string& taskId, const TaskProperties& properties,
                               Money* rate);
// The task dialog's writes after the checks passed: name (full names follow),
// marks, rate choice, account and rate, then the notes (refused above 1024
// bytes, with the other values already stored) and carrying the account down.
RuleResult WriteTaskProperties(const DataStore& store, Record& task, const TaskProperties& properties, Money rate);

// A new task with the checked properties (under parentId when not empty),
// written in one save so that a kill leaves it whole or absent. Sets *id.
RuleResult CreateTask(const DataStore& store, const std::string& parentId, const TaskProperties& properties, Money rate,
                      std::string* id);

inline constexpr std::size_t kMaxTaskNotesBytes = 1024;
