#pragma once

// The task dialog "Task Properties": a task's name, account, hourly rate,
// status marks and notes. A sub task shows its parent's account and rate
// choice and cannot change them. On OK the task rules (store/RecordRules.h)
// check and write the record and carry the account and rate down to every
// task below it.
#include "store/DataStore.h"
#include "toolkit/LDialog.h"

#include <string>

// Runs the task dialog modally over `parent` (may be null) on the existing
// task record `taskId`. proposedAccount (may be empty) is chosen when the
// task has no account yet (a new task). True when the user pressed OK and
// the record was written; Cancel writes nothing (deleting a new task's record
// on Cancel is the caller's business). Marking the subtree complete or closed
// afterwards is the caller's too. The accounts button opens the account list,
// where the user may delete accounts with their tasks: *deletedRunningTask
// (when given) tells, whatever the result, whether that removed the task whose
// period was running; the caller then does what it does after
// "&List Accounts..." (see AccountListResult).
bool RunTaskDialog(LWindow* parent, const DataStore& store, const std::string& taskId,
                   const std::string& proposedAccount, bool* deletedRunningTask = nullptr);

class TaskDialog : public LDialog {
public:
    enum Control : int {
        kNameLabel = 103,
        kName = 102,
        kAccountLabel = 105,
        kAccount = 104,
        kAccountsButton = 106,
        kUseAccountRate = 107,
        kAccountRateLabel = 108,
        kUseOwnRate = 109,
        kRateLabel = 111,
        kRate = 110,
        kStatusGroup = 112,
        kComplete = 114,
        kClosed = 115,
        kNotesGroup = 116,
        kNotes = 118,
    };
    static constexpr char kHelpTopic[] = "taskproperties";

    TaskDialog(LWindow* parent, const DataStore& store, std::string taskId, std::string proposedAccount);

    void OnInitDialog() override;
    bool OnOK() override;
    void OnCommand(int id) override;
    void OnControlChanged(int id) override;

    bool DeletedRunningTask() const { return deletedRunningTask_; }

private:
    void FillAccounts(const std::string& account);
    void ShowAccountRate();
    void ChooseAccountInList();

    const DataStore& store_;
    const std::string taskId_;
    const std::string proposedAccount_;
    bool deletedRunningTask_ = false;
};
