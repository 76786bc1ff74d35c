#pragma once

// The prompts of the report window's Email and Fax commands. Each opens with
// the remembered values of section "Settings" and remembers the new ones when
// confirmed.
#include "toolkit/LDialog.h"

#include <string>

// "Email Address": the address list, "Remember this email address" and an
// optional comment; the OK button reads "Send".
class EmailPromptDialog : public LDialog {
public:
    enum { kAddressLabel = 300, kAddresses = 301, kRemember = 302, kCommentLabel = 303, kComment = 304, kHelp = 310 };

    explicit EmailPromptDialog(LWindow* parent);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    bool OnOK() override;

    // What the user confirmed (valid after DoModal returned IDOK).
    const std::string& Addresses() const { return addresses_; }
    const std::string& Comment() const { return comment_; }

private:
    std::string addresses_;
    std::string comment_;
};

// "Fax Number": digits only, "Remember this fax number" (ticked on opening).
// Confirming also makes sure a fax gateway is set, through the fax settings
// dialog when none is.
class FaxNumberDialog : public LDialog {
public:
    enum { kNumberLabel = 400, kNumber = 401, kRemember = 402, kHelp = 410 };

    explicit FaxNumberDialog(LWindow* parent);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    bool OnOK() override;

    const std::string& Number() const { return number_; }

private:
    std::string number_;
};
