// stint mail settings and stint mail send, run as the real executable.
#include <gtest/gtest.h>

#include "StintRun.h"
#include "delivery/DeliverySettings.h"
#include "store/SettingsStore.h"
#include "support/StandInSendmail.h"
#include "support/TempHome.h"

namespace {
// Each test gets its own TempHome, so settings stored by one test are not seen by another.
struct Mail : ::testing::Test {
    TempHome home;
    // Puts "mail" in front of the arguments so tests give only the subcommand words; input goes to
    // RunStint unchanged and is empty unless a test passes one.
    StintResult Run(const std::vector<std::string>& arguments, const std::string& input = "") {
        std::vector<std::string> command = {"mail"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunStint(home, command, input);
    }
};
}  // namespace

TEST_F(Mail, SettingsRoundTripWithoutEverShowingThePassword) {
    // The password arrives only as the input line "s3cret\n" through --password-stdin, and is
    // never given as an argument.
    const StintResult set =
        Run({"settings", "--smtp", "mail.example.com:2525", "--auth", "ann", "--password-stdin", "--tls", "off",
             "--down-send", "off", "--reply-to", "ann@example.com", "--fax-gateway", "@fax.example.com"},
            "s3cret\n");
    ASSERT_EQ(set.status, 0) << set.err;
    // With --tls off and a password given, the run still succeeds, and the only stderr text is the
    // warning UnencryptedPasswordWarning builds for that host and port.
    EXPECT_EQ(set.err, UnencryptedPasswordWarning("mail.example.com:2525") + "\n");
    // Reads back what was stored with the Dialog defaults, rather than trusting what the command
    // printed.
    const EmailSendSettings stored = LoadEmailSendSettings(EmailSettingsDefaults::Dialog);
    EXPECT_EQ(ChoiceOfSettings(stored), EmailChoice::Smtp);
    EXPECT_EQ(stored.smtpHost, "mail.example.com:2525");
    EXPECT_EQ(stored.password, "s3cret");
    EXPECT_FALSE(stored.sendDirectIfDown);
    // A successful settings run sets the Email/SetViewed flag; the refusal test checks that the
    // same flag stays false.
    EXPECT_TRUE(GetFlagSetting("Email", "SetViewed", false));
    // The gateway was given as "@fax.example.com" and is stored without the leading "@".
    EXPECT_EQ(LoadFaxGateway(), "fax.example.com");

    // The plain listing reports only "password: set", and never the password itself.
    const StintResult shown = Run({"settings"});
    EXPECT_EQ(shown.out,
              "send method: smtp\nSMTP mail host: mail.example.com:2525\nauthentication: on\nuser name: ann\n"
              "password: set\nsecure connection: off\nsend directly if server is down: off\n"
              "reply-to: ann@example.com\nfax gateway: fax.example.com\n");
    // The JSON form has only the boolean password_set, so the password never appears here either.
    EXPECT_EQ(Run({"settings", "--json"}).out,
              "{\"method\":\"smtp\",\"smtp_host\":\"mail.example.com:2525\",\"authentication\":true,"
              "\"user_name\":\"ann\",\"password_set\":true,\"tls\":false,\"down_send\":false,"
              "\"reply_to\":\"ann@example.com\",\"fax_gateway\":\"fax.example.com\"}\n");

    // Changing one thing keeps the rest; --no-auth switches the login off.
    ASSERT_EQ(Run({"settings", "--no-auth"}).status, 0);
    // After --no-auth the user name ann is still kept, which shows that an option left out keeps
    // its stored value.
    EXPECT_NE(Run({"settings"}).out.find("authentication: off\nuser name: ann\n"), std::string::npos);
    ASSERT_EQ(Run({"settings", "--sendmail"}).status, 0);
    // rfind with position 0 tests whether the output starts with this line.
    EXPECT_EQ(Run({"settings"}).out.rfind("send method: sendmail\n", 0), 0u);
}

TEST_F(Mail, SettingsRefuseWithTheDialogsMessagesAndStoreNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string err;  // exact for refusals; the start for usage errors
    };
    // Status 1 cases are refusals with the dialog's exact messages; status 2 cases are usage
    // errors.
    const Case cases[] = {
        {{"--direct"},
         1,
         "If you choose SMTP you must enter a valid reply-to email address. Enter your email address.\n"},
        {{"--smtp", "", "--reply-to", "ann@example.com"},
         1,
         "If you choose SMTP you must enter an SMTP mail host.\nPlease contact your ISP if you don't know what your "
         "SMTP "
         "mail host is.\n"},
        {{"--smtp", "mail.example.com", "--reply-to", "ann@example.com", "--auth", "ann"},
         1,
         "If your SMTP server requires authentication,\nyou must enter a valid SMTP password to connect to your "
         "server.\n"},
        {{"--smtp", "mail.example.com", "--reply-to", "ann@example.com", "--auth", "", "--password-stdin"},
         1,
         "If your SMTP server requires authentication,\nyou must enter an SMTP username to connect to your server.\n"},
        {{"--sendmail", "--reply-to", "ann", "--fax-gateway", "fax.example.com"},
         1,
         "Please enter a valid reply-to email address.\n"},
        {{"--smtp", "mail.example.com", "--reply-to", "me@example.com;you@example.com"},
         1,
         "The reply-to address is the sender of every email: enter one address only, not a list.\n"},
        {{"--fax-gateway", "faxgateway"}, 1, kFaxGatewayMessage + std::string("\n")},
        {{"--sendmail", "--direct"}, 2, "stint mail settings: give only one of --sendmail, --smtp and --direct\n"},
        {{"--auth", "ann", "--no-auth"}, 2, "stint mail settings: --no-auth cannot be given with"},
        {{"--tls", "yes"}, 2, "stint mail settings: --tls takes on or off\n"},
        {{"--down-send", "1"}, 2, "stint mail settings: --down-send takes on or off\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"settings"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        // Every case gets "pw\n" as input. The "--auth ann" case is still refused for a missing
        // password, so that input counts only when --password-stdin is given.
        const StintResult result = Run(arguments, "pw\n");
        EXPECT_EQ(result.status, c.status) << c.err;
        // Refusals must match in full; usage errors are compared only by their start, so the text
        // after it is not pinned.
        if (c.status == 1)
            EXPECT_EQ(result.err, c.err);
        else
            EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
    }
    // After all eleven refused runs nothing was stored: the SetViewed flag still reads as its
    // default false, and no fax gateway is set.
    EXPECT_FALSE(GetFlagSetting("Email", "SetViewed", false));
    EXPECT_EQ(LoadFaxGateway(), "");
}

TEST_F(Mail, SendGoesThroughTheConfiguredMethodPrintingItsProgress) {
    // The sendmail object receives what stint sends; its Arguments, Input and Finished are checked
    // below.
    StandInSendmail sendmail(home);
    ASSERT_EQ(Run({"settings", "--sendmail", "--reply-to", "me@example.net"}).status, 0);
    ASSERT_TRUE(WriteFileBytes(home.Path() + "/hours.csv", "Task,Time\r\nDesign,1:00:00\r\n"));
    ASSERT_TRUE(WriteFileBytes(home.Path() + "/notes.txt", "notes"));
    // The recipients are separated by "; " with a space, and two files are attached.
    const StintResult sent =
        Run({"send", "--to", "ann@example.com; bob@example.org", "--subject", "March", "--body", "Hours attached.",
             "--attach", home.Path() + "/hours.csv", "--attach", home.Path() + "/notes.txt"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    // The To line shows the list joined by commas without spaces, followed by the progress lines.
    EXPECT_EQ(
        sent.out,
        "To: ann@example.com,bob@example.org\nPreparing message\nSending Email\nann@example.com,bob@example.org\n");
    // Arguments come back one per line: the reply-to address follows -f as the sender.
    EXPECT_EQ(sendmail.Arguments(), "-f\nme@example.net\n-oi\n-t\n");
    const std::string input = sendmail.Input();
    EXPECT_NE(input.find("To: ann@example.com,bob@example.org\nSubject: March\n"), std::string::npos);
    EXPECT_NE(input.find("filename=\"hours.csv\""), std::string::npos);
    EXPECT_NE(input.find("filename=\"notes.txt\""), std::string::npos);

    // setenv changes this test process's environment, so every stint run after it inherits
    // SW_SENDMAIL_STATUS=75; with it the send fails with exit 1 and text on stderr.
    setenv("SW_SENDMAIL_STATUS", "75", 1);
    const StintResult failed = Run({"send", "--to", "ann@example.com"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_FALSE(failed.err.empty());
}

TEST_F(Mail, SendRefusesBadAddressesAndMissingAttachments) {
    StandInSendmail sendmail(home);
    // One bad entry ("bob") refuses the whole list, even though the first address is valid.
    const StintResult badList = Run({"send", "--to", "ann@example.com,bob"});
    EXPECT_EQ(badList.status, 1);
    EXPECT_EQ(badList.err, "Please enter a valid email address\n");
    const StintResult missing = Run({"send", "--to", "ann@example.com", "--attach", home.Path() + "/none.pdf"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "Cannot read the file to attach: " + home.Path() + "/none.pdf\n");
    // Leaving out --to is a usage error, so it returns 2 and not 1.
    EXPECT_EQ(Run({"send", "--subject", "x"}).status, 2);
    // None of the three runs reached the mail tool.
    EXPECT_FALSE(sendmail.Finished()) << "nothing was sent";
}
