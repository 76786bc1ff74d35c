#pragma once

// The email settings and fax settings dialogs, opened from the preferences
// ("Email Settings...", "Fax Settings...") and, for the fax settings, from the
// fax prompt. Each stores its settings when confirmed:
//
//     EmailSettingsDialog dialog(&preferences);
//     if (dialog.DoModal() == IDOK) ...   // the "Email" keys are stored
#include "toolkit/LDialog.h"

class EmailSettingsDialog : public LDialog {
public:
    enum {
        kSendMethodGroup = 100,
        kUseSendMail = 101,
        kSendDirect = 102,
        kUseSmtp = 103,
        kHostLabel = 104,
        kHost = 105,
        kAuthentication = 106,
        kUserNameLabel = 107,
        kUserName = 108,
        kPasswordLabel = 109,
        kPassword = 110,
        kUseSsl = 111,
        kDownSend = 112,
        kReplyGroup = 120,
        kReplyLabel = 121,
        kReply = 122,
        kHelp = 130,
    };

    explicit EmailSettingsDialog(LWindow* parent);

    void OnInitDialog() override;
    void OnControlChanged(int id) override;
    void OnCommand(int id) override;
    // Checks in order, stores the settings and makes sure TLS is available when asked for.
    bool OnOK() override;

private:
    void UpdateEnabling();
};

class FaxSettingsDialog : public LDialog {
public:
    enum { kIntro = 200, kGatewayLabel = 201, kGateway = 202, kGatewaysLink = 203, kHelp = 210 };

    explicit FaxSettingsDialog(LWindow* parent);

    void OnInitDialog() override;
    void OnCommand(int id) override;
    // Stores "Gateway" without a leading "@"; refuses a domain without a ".".
    bool OnOK() override;
};
