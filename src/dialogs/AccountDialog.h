#pragma once

// The account dialog "Account Properties": an account's name and default
// hourly rate, checked and written on OK by the account rules
// (store/RecordRules.h: SaveAccount).
#include "store/DataStore.h"
#include "toolkit/LDialog.h"

#include <string>

// Runs the account dialog modally over `parent` (may be null). `name` is the
// account to edit, or empty for a new account; on OK the record is written
// (a renamed account's tasks follow it), `name` holds the saved name and the
// result is true. Cancel writes nothing and leaves `name` as it was.
bool RunAccountDialog(LWindow* parent, const DataStore& store, std::string& name);

class AccountDialog : public LDialog {
public:
    enum Control : int { kNameLabel = 103, kName = 102, kRateLabel = 105, kRate = 104 };
    static constexpr char kHelpTopic[] = "accountproperties";

    AccountDialog(LWindow* parent, const DataStore& store, std::string name);

    // The account's name as saved (empty until a new account is saved).
    const std::string& Name() const { return name_; }

    void OnInitDialog() override;
    bool OnOK() override;

private:
    const DataStore& store_;
    std::string name_;
};
