// The email and fax settings dialogs and the two send prompts on real widgets,
// driven through the scripted prompter.
#include "delivery/DeliverySettings.h"
#include "delivery/ui/DeliverySettingsDialogs.h"
#include "delivery/ui/SendPrompts.h"
#include "store/DataLocations.h"
#include "store/SettingsStore.h"
#include "support/TmpfsMount.h"
#include "support/TempHome.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Dlg = EmailSettingsDialog;

// Screenshots go under the build folder named by SW_BINARY_DIR, as one PNG per name.
std::string ScreenshotPath(const std::string& name) {
    return std::string(SW_BINARY_DIR) + "/screenshots/" + name + ".png";
}

class DeliveryDialogs : public ::testing::Test {
protected:
    // Runs the dialog with the script and returns whether it was confirmed.
    template <class Dialog>
    bool Run(const ScriptedPrompter::ModalScript& script) {
        // The script is queued before the dialog is created, so the prompter runs it once the
        // dialog goes modal. DoModal returns when the script closes the dialog, and only OK counts
        // as confirmed.
        prompter.OnNextModal(script);
        Dialog dialog(nullptr);
        return dialog.DoModal() == IDOK;
    }
    // Checks the most recent balloon tip: the control it points at, its title and its text.
    void ExpectBalloon(int control, const std::string& title, const std::string& text) {
        const PromptRecord balloon = prompter.LastBalloon();
        EXPECT_EQ(balloon.controlId, control) << text;
        EXPECT_EQ(balloon.title, title) << text;
        EXPECT_EQ(balloon.text, text);
    }

    TempHome home;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(DeliveryDialogs, EmailSettingsOpenWithNoChoiceAndTheSmtpDetailsFollowTheChoice) {
    EXPECT_FALSE(Run<Dlg>([](WindowDriver& d) {
        // With nothing stored yet, all three delivery radios open unchecked.
        for (int radio : {Dlg::kUseSendMail, Dlg::kSendDirect, Dlg::kUseSmtp})
            EXPECT_FALSE(d.Window().IsItemChecked(radio));
        EXPECT_FALSE(d.Window().IsItemChecked(Dlg::kDownSend)) << "the dialog's own default";
        // Builds one '1' or '0' per control id, in the order given. For example, "1111" means all
        // four SMTP details are enabled.
        auto enabled = [&d](const std::vector<int>& ids) {
            std::string states;
            for (int id : ids) states += d.Window().IsItemEnabled(id) ? '1' : '0';
            return states;
        };
        const std::vector<int> smtpDetails = {Dlg::kHost, Dlg::kAuthentication, Dlg::kUseSsl, Dlg::kDownSend};
        const std::vector<int> login = {Dlg::kUserName, Dlg::kPassword};
        EXPECT_EQ(enabled(smtpDetails), "0000");
        EXPECT_EQ(enabled(login), "00");
        d.Click(Dlg::kUseSmtp);
        EXPECT_EQ(enabled(smtpDetails), "1111");
        // The login fields stay disabled until Authentication is ticked, even with SMTP chosen.
        EXPECT_EQ(enabled(login), "00");
        d.Click(Dlg::kAuthentication);
        EXPECT_EQ(enabled(login), "11");
        d.Click(Dlg::kSendDirect);
        EXPECT_EQ(enabled(smtpDetails), "0000");
        EXPECT_EQ(enabled(login), "00");
        d.PressCancel();
    }));
    // Cancelling keeps the defaults written when the dialog opened, but does not mark the settings
    // as viewed.
    EXPECT_TRUE(GetFlagSetting("Email", "DefaultsSet", false)) << "the one-time defaults ran on opening";
    EXPECT_FALSE(GetFlagSetting("Email", "SetViewed", false));
}

TEST_F(DeliveryDialogs, EmailSettingsShowTheStoredChoiceWithDirectFirst) {
    // When several stored flags are set, the cases show direct delivery taking precedence over
    // SMTP, and SMTP over sendmail.
    struct Case {
        bool sendMail, smtp, direct;
        int shown;
    } cases[] = {
        {true, true, true, Dlg::kSendDirect},
        {true, true, false, Dlg::kUseSmtp},
        {true, false, false, Dlg::kUseSendMail},
    };
    for (const Case& c : cases) {
        SetFlagSetting("Email", "UseSendMail", c.sendMail);
        SetFlagSetting("Email", "UseSMTPHost", c.smtp);
        SetFlagSetting("Email", "SendDirect", c.direct);
        Run<Dlg>([&c](WindowDriver& d) {
            EXPECT_TRUE(d.Window().IsItemChecked(c.shown)) << c.shown;
            d.PressCancel();
        });
    }
}

TEST_F(DeliveryDialogs, EmailSettingsRefuseToCloseUntilTheirChecksPass) {
    struct Step {
        std::function<void(WindowDriver&)> act;
        int balloonAt;  // 0: OK closes the dialog
        const char* title;
        const char* text;
    };
    // Each step changes the form and presses OK. A nonzero balloonAt means OK must be refused,
    // with a balloon on that control and focus moved there. The steps build on each other: first
    // the reply address, then the host, then the user name, then the password.
    const Step steps[] = {
        {[](WindowDriver& d) { d.Click(Dlg::kUseSmtp); }, Dlg::kReply, "Reply Email Required",
         "If you choose SMTP you must enter a valid reply-to email address. Enter your email address."},
        {[](WindowDriver& d) { d.Type(Dlg::kReply, "ann@example"); }, Dlg::kReply, "",
         "Please enter a valid reply-to email address."},
        {[](WindowDriver& d) { d.Type(Dlg::kReply, "ann@example.com"); }, Dlg::kHost, "Mail host required",
         "If you choose SMTP you must enter an SMTP mail host.\nPlease contact your ISP if you don't know what your "
         "SMTP mail host is."},
        {[](WindowDriver& d) { d.Type(Dlg::kHost, "mail.example.com:2525"), d.Click(Dlg::kAuthentication); },
         Dlg::kUserName, "User Name Required",
         "If your SMTP server requires authentication,\nyou must enter an SMTP username to connect to your server."},
        {[](WindowDriver& d) { d.Type(Dlg::kUserName, "ann"); }, Dlg::kPassword, "Password Required",
         "If your SMTP server requires authentication,\nyou must enter a valid SMTP password to connect to your "
         "server."},
        {[](WindowDriver& d) { d.Type(Dlg::kPassword, "s3cret"), d.Click(Dlg::kDownSend), d.Click(Dlg::kUseSsl); }, 0,
         "", ""},
    };
    EXPECT_TRUE(Run<Dlg>([&](WindowDriver& d) {
        for (const Step& step : steps) {
            step.act(d);
            // The last step retypes the reply address, saves a screenshot and must close the
            // dialog. break ends the loop there.
            if (!step.balloonAt) {
                d.Type(Dlg::kReply, "ann.lee@example.com");
                ASSERT_TRUE(SaveScreenshot(d.Window(), ScreenshotPath("email-settings-dialog")));
                EXPECT_TRUE(d.PressOK());
                break;
            }
            EXPECT_FALSE(d.PressOK()) << step.text;
            ExpectBalloon(step.balloonAt, step.title, step.text);
            EXPECT_EQ(d.Window().GetFocusItem(), step.balloonAt);
        }
    }));
    // Loads what OK stored, so these checks cover the stored settings rather than the widgets.
    const EmailSendSettings stored = LoadEmailSendSettings(EmailSettingsDefaults::Dialog);
    EXPECT_EQ(ChoiceOfSettings(stored), EmailChoice::Smtp);
    EXPECT_FALSE(stored.useSendMail || stored.sendDirect);
    EXPECT_EQ(stored.smtpHost, "mail.example.com:2525");
    EXPECT_TRUE(stored.authOn && stored.sendDirectIfDown && stored.useTls);
    EXPECT_EQ(stored.userName, "ann");
    EXPECT_EQ(stored.password, "s3cret");
    // The raw SMTPPassword setting must not hold the typed text, yet loading returns it.
    EXPECT_NE(GetSetting("Email", "SMTPPassword", ""), "s3cret") << "kept in the hidden form";
    EXPECT_EQ(stored.replyTo, "ann.lee@example.com");
    EXPECT_TRUE(GetFlagSetting("Email", "SetViewed", false));
}

TEST_F(DeliveryDialogs, EmailSettingsWithSendmailAcceptAnEmptyReplyButNotABadOne) {
    // With sendmail chosen, a malformed reply address is refused but an empty one is accepted, and
    // no message box appears either way.
    EXPECT_TRUE(Run<Dlg>([&](WindowDriver& d) {
        d.Click(Dlg::kUseSendMail);
        d.Type(Dlg::kReply, "not an address");
        EXPECT_FALSE(d.PressOK());
        ExpectBalloon(Dlg::kReply, "", "Please enter a valid reply-to email address.");
        d.Type(Dlg::kReply, "");
        EXPECT_TRUE(d.PressOK());
    }));
    EXPECT_TRUE(GetFlagSetting("Email", "UseSendMail", false));
    EXPECT_FALSE(GetFlagSetting("Email", "UseSMTPHost", true));
    EXPECT_TRUE(prompter.Messages().empty());
}

TEST_F(DeliveryDialogs, EmailSettingsTakeOneReplyAddressOnly) {
    EXPECT_TRUE(Run<Dlg>([&](WindowDriver& d) {
        d.Click(Dlg::kSendDirect);
        // Lists separated by semicolons or commas are both refused with the same balloon. A single
        // address is stored as typed.
        for (const char* list : {"me@example.com;you@example.com", "me@example.com, you@example.com"}) {
            d.Type(Dlg::kReply, list);
            EXPECT_FALSE(d.PressOK()) << list;
            ExpectBalloon(Dlg::kReply, "",
                          "The reply-to address is the sender of every email: enter one address only, not a list.");
        }
        d.Type(Dlg::kReply, "me@example.com");
        EXPECT_TRUE(d.PressOK());
    }));
    EXPECT_EQ(GetSetting("Email", "ReplyToEmail", ""), "me@example.com");
}

TEST_F(DeliveryDialogs, EmailSettingsWarnBeforeAPasswordWouldTravelUnencrypted) {
    // The warning is built for the same host the script types, so the shown text must match it
    // exactly.
    const std::string warning = UnencryptedPasswordWarning("mail.example.com");
    EXPECT_TRUE(Run<Dlg>([&](WindowDriver& d) {
        d.Click(Dlg::kUseSmtp);
        d.Click(Dlg::kAuthentication);
        d.Type(Dlg::kReply, "ann@example.com");
        d.Type(Dlg::kUserName, "ann");
        d.Type(Dlg::kPassword, "s3cret");
        d.Type(Dlg::kHost, "mail.example.com");
        // The answer is queued before OK, because pressing OK raises the question.
        prompter.AnswerMessage("Go Back");
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().title, kUnencryptedPasswordTitle);
        EXPECT_EQ(prompter.LastMessage().text, warning);
        // Going back keeps the dialog open and puts focus on the TLS option.
        EXPECT_EQ(d.Window().GetFocusItem(), Dlg::kUseSsl);
        EXPECT_FALSE(GetFlagSetting("Email", "SetViewed", false)) << "nothing stored yet";
        prompter.AnswerMessage("Save Anyway");
        EXPECT_TRUE(d.PressOK());
    }));
    // One question for each OK press in the first run.
    EXPECT_EQ(prompter.Messages().size(), 2u);
    EXPECT_EQ(GetSetting("Email", "MailSMTPHost", ""), "mail.example.com");

    // The same settings with a local server close without a question.
    EXPECT_TRUE(Run<Dlg>([&](WindowDriver& d) {
        // The dialog reopens with the stored values, and only the host changes, to one on this
        // machine.
        d.Type(Dlg::kHost, "localhost:2525");
        EXPECT_TRUE(d.PressOK());
    }));
    // Still two, so the local host raised no new question.
    EXPECT_EQ(prompter.Messages().size(), 2u);
}

TEST_F(DeliveryDialogs, FaxSettingsStoreTheDomainWithoutALeadingAtSign) {
    SetSetting("Fax", "Gateway", "old.example.net");
    EXPECT_TRUE(Run<FaxSettingsDialog>([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(FaxSettingsDialog::kGateway), "old.example.net");
        EXPECT_NE(
            d.Window().GetItemText(FaxSettingsDialog::kGatewaysLink).find("Click here to see recommended gateways"),
            std::string::npos);
        ASSERT_TRUE(SaveScreenshot(d.Window(), ScreenshotPath("fax-settings-dialog")));
        // An empty gateway, one bare name and a lone at sign are each refused with the same
        // balloon. The stored value stays as it was until OK succeeds.
        for (const char* refused : {"", "faxgateway", "@"}) {
            d.Type(FaxSettingsDialog::kGateway, refused);
            EXPECT_FALSE(d.PressOK()) << refused;
            ExpectBalloon(FaxSettingsDialog::kGateway, "", kFaxGatewayMessage);
        }
        EXPECT_EQ(GetSetting("Fax", "Gateway", ""), "old.example.net");
        // A leading @ is accepted and dropped before the value is stored.
        d.Type(FaxSettingsDialog::kGateway, "@fax.example.com");
        EXPECT_TRUE(d.PressOK());
    }));
    EXPECT_EQ(GetSetting("Fax", "Gateway", ""), "fax.example.com");
}

TEST_F(DeliveryDialogs, SettingsThatCannotBeSavedAreShownAndTheDialogStays) {
    SetSetting("Fax", "Gateway", "old.example.net");
    // A tmpfs mounted over the settings folder and then made read-only makes every save fail.
    // Where mounting is not possible, the test is skipped with the reason.
    TmpfsMount readOnly(SettingsFolder());
    if (!readOnly.Mounted()) GTEST_SKIP() << readOnly.Problem();
    ASSERT_TRUE(readOnly.MakeReadOnly());
    EXPECT_FALSE(Run<FaxSettingsDialog>([&](WindowDriver& d) {
        d.Type(FaxSettingsDialog::kGateway, "fax.example.com");
        // The failed save shows a message and keeps the dialog open. Cancel then makes Run return
        // false.
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().text, "The fax settings could not be saved: the folder is not writable.");
        EXPECT_TRUE(d.IsOpen());
        d.PressCancel();
    }));
    EXPECT_FALSE(Run<Dlg>([&](WindowDriver& d) {
        d.Click(Dlg::kSendDirect);
        d.Type(Dlg::kReply, "me@example.com");
        EXPECT_FALSE(d.PressOK());
        EXPECT_EQ(prompter.LastMessage().text, "The email settings could not be saved: the folder is not writable.");
        d.PressCancel();
    }));
}

TEST_F(DeliveryDialogs, TheEmailPromptChecksTheListAndRemembersItOnlyWhenAsked) {
    SetSetting("Settings", "ReportEmail", "ann@example.com");
    std::string addresses, comment;
    // Reads Addresses and Comment after DoModal returns, while the prompt object still exists, so
    // the test can check them afterwards.
    auto send = [&](const std::function<void(WindowDriver&)>& script) {
        prompter.OnNextModal(script);
        EmailPromptDialog prompt(nullptr);
        const bool sent = prompt.DoModal() == IDOK;
        addresses = prompt.Addresses();
        comment = prompt.Comment();
        return sent;
    };
    EXPECT_TRUE(send([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(EmailPromptDialog::kAddresses), "ann@example.com");
        EXPECT_TRUE(d.Window().IsItemChecked(EmailPromptDialog::kRemember));
        // An empty field, a list with one bad entry and two malformed single addresses are all
        // refused with the same balloon.
        for (const char* refused : {"", "ann@example.com,bob", "ann@example.c", "ann..lee@example.com"}) {
            d.Type(EmailPromptDialog::kAddresses, refused);
            EXPECT_FALSE(d.PressOK()) << refused;
            ExpectBalloon(EmailPromptDialog::kAddresses, "", "Please enter a valid email address");
        }
        // A list separated by "; " is accepted. With Remember ticked, it is stored exactly as
        // typed.
        d.Type(EmailPromptDialog::kAddresses, "ann@example.com; bob@example.org");
        d.Type(EmailPromptDialog::kComment, "Hi,\nthe March hours.");
        ASSERT_TRUE(SaveScreenshot(d.Window(), ScreenshotPath("email-prompt")));
        EXPECT_TRUE(d.PressOK());
    }));
    EXPECT_EQ(addresses, "ann@example.com; bob@example.org");
    EXPECT_EQ(comment, "Hi,\nthe March hours.");
    EXPECT_EQ(GetSetting("Settings", "ReportEmail", ""), "ann@example.com; bob@example.org");

    // Unticking Remember still returns carl's address. The next prompt then opens empty and
    // unticked.
    EXPECT_TRUE(send([](WindowDriver& d) {
        d.Type(EmailPromptDialog::kAddresses, "carl@example.net");
        d.Click(EmailPromptDialog::kRemember);
        EXPECT_TRUE(d.PressOK());
    }));
    EXPECT_EQ(addresses, "carl@example.net");
    EXPECT_FALSE(send([](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(EmailPromptDialog::kAddresses), "");
        EXPECT_FALSE(d.Window().IsItemChecked(EmailPromptDialog::kRemember));
        d.PressCancel();
    }));
}

TEST_F(DeliveryDialogs, TheFaxPromptTakesDigitsOnlyAndAsksForAGatewayWhenThereIsNone) {
    SetSetting("Settings", "ReportFax", "5550000");
    EXPECT_TRUE(Run<FaxNumberDialog>([&](WindowDriver& d) {
        EXPECT_EQ(d.Window().GetItemText(FaxNumberDialog::kNumber), "5550000");
        EXPECT_TRUE(d.Window().IsItemChecked(FaxNumberDialog::kRemember));
        // An empty number is refused with its own message. Brackets, spaces and dashes are refused
        // as non-digits.
        const std::pair<const char*, const char*> refused[] = {
            {"", "Please enter the fax number"},
            {"(555) 1234", "Please enter only numbers as the fax number."},
            {"555-1234", "Please enter only numbers as the fax number."},
        };
        for (const auto& [number, message] : refused) {
            d.Type(FaxNumberDialog::kNumber, number);
            EXPECT_FALSE(d.PressOK()) << number;
            ExpectBalloon(FaxNumberDialog::kNumber, "", message);
        }
        d.Type(FaxNumberDialog::kNumber, "5551234");
        // Unticks Remember, so the number is used but not stored.
        d.Click(FaxNumberDialog::kRemember);
        ASSERT_TRUE(SaveScreenshot(d.Window(), ScreenshotPath("fax-prompt")));
        // No gateway yet: the fax settings open; cancelling them keeps the prompt open.
        prompter.OnNextModal([](WindowDriver& settings) { settings.PressCancel(); });
        // With no gateway, OK opens the fax settings as a nested modal, driven by the script
        // queued just before. Cancelling it keeps the prompt open.
        EXPECT_FALSE(d.PressOK());
        prompter.OnNextModal([](WindowDriver& settings) {
            settings.Type(FaxSettingsDialog::kGateway, "fax.example.com");
            EXPECT_TRUE(settings.PressOK());
        });
        EXPECT_TRUE(d.PressOK());
        // Number is read through As while the dialog is still open.
        EXPECT_EQ(d.As<FaxNumberDialog>().Number(), "5551234");
    }));
    EXPECT_EQ(GetSetting("Fax", "Gateway", ""), "fax.example.com");
    EXPECT_EQ(GetSetting("Settings", "ReportFax", ""), "5550000") << "unticked: the earlier number stays";

    EXPECT_TRUE(Run<FaxNumberDialog>([](WindowDriver& d) {
        // With a gateway stored, OK closes without opening the settings, and the number is stored
        // because Remember is left as the dialog opens.
        d.Type(FaxNumberDialog::kNumber, "5559999");
        EXPECT_TRUE(d.PressOK()) << "a gateway is set: no settings dialog";
    }));
    EXPECT_EQ(GetSetting("Settings", "ReportFax", ""), "5559999");
}
