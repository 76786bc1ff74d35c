#pragma once

// The first-run prompt: asks for the default hourly rate of tasks and stores
// it as the "HourlyRate" of the account "Unallocated", creating that account.
// Cancelled, the account is still made (rate 0) so that tasks can be added.
#include "store/DataStore.h"
#include "toolkit/LDialog.h"

class FirstRunPrompt : public LDialog {
public:
    static constexpr int kRateField = 102;

    FirstRunPrompt(LWindow* parent, const DataStore& store);

    void OnInitDialog() override;
    bool OnOK() override;
    bool OnCancel() override;

private:
    const DataStore& store_;
};
