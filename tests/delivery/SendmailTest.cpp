#include "delivery/EmailSender.h"
#include "delivery/Sendmail.h"

#include "RecordingProcess.h"
#include "ScriptedPeer.h"
#include "TestPeers.h"
#include "store/Base64.h"
#include "store/SettingsStore.h"
#include "support/StandInSendmail.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// This is the base message, which each test then adjusts. Its sender and recipient are single
// addresses.
EmailMessage Message() {
    EmailMessage message;
    message.recipients = "ann@example.com";
    message.sender = "me@example.net";
    message.subject = "Stintwise Time Sheet Report";
    message.body = "Report attached.";
    return message;
}

}  // namespace

TEST(Sendmail, TheToolGetsTheSenderAsOneArgumentAndTheWholeMessage) {
    TempHome home;
    StandInSendmail sendmail(home);
    EmailMessage message = Message();
    // The sender is full of quotes, command substitution and backticks. It must still reach the
    // tool as one argument after -f, and no shell may run the touch inside it.
    message.sender = "x\";touch pwned;\"$(id) `id` 'q'@example.com";
    WriteFileBytes(home.Path() + "/report.pdf", "%PDF-1.4 pages");
    message.attachments = {home.Path() + "/report.pdf"};
    RecordingProcess process;
    ASSERT_EQ(SendViaSendmail(process, message), OperationResult::Done) << process.LastError();
    EXPECT_EQ(sendmail.Arguments(), "-f\n" + message.sender + "\n-oi\n-t\n");
    // pwned is a relative path, so any file it made would land in the working directory.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::string input = sendmail.Input();
    // rfind with position 0 checks that the input starts with these headers, which end in plain
    // LF.
    EXPECT_EQ(input.rfind("Mime-Version: 1.0\nFrom: " + message.sender + "\nTo: ann@example.com\n", 0), 0u) << input;
    // The attachment's base64 text must appear followed by CR LF.
    EXPECT_NE(input.find(EncodeBase64("%PDF-1.4 pages") + "\r\n"), std::string::npos);
    EXPECT_EQ(process.status[0], "Sending Email");
    EXPECT_EQ(process.status[1], "ann@example.com");
}

TEST(Sendmail, WithoutASenderTheToolSuppliesTheUsersOwnAddress) {
    TempHome home;
    StandInSendmail sendmail(home);
    EmailMessage message = Message();
    message.sender.clear();
    RecordingProcess process;
    ASSERT_EQ(SendViaSendmail(process, message), OperationResult::Done) << process.LastError();
    // With no sender, the arguments have no -f pair.
    EXPECT_EQ(sendmail.Arguments(), "-oi\n-t\n");
    std::string input = sendmail.Input();
    EXPECT_EQ(input.rfind("Mime-Version: 1.0\nTo: ann@example.com\n", 0), 0u) << input;
    EXPECT_EQ(input.find("From:"), std::string::npos) << input;
}

TEST(Sendmail, AToolThatFailsOrCannotStartIsReported) {
    TempHome home;
    {
        StandInSendmail sendmail(home);
        setenv("SW_SENDMAIL_STATUS", "75", 1);
        RecordingProcess process;
        EXPECT_EQ(SendViaSendmail(process, Message()), OperationResult::Failed);
        EXPECT_NE(process.LastError().find("exit status 75"), std::string::npos) << process.LastError();
    }
    // The cannot-start case can only be shown on a machine with no sendmail at this path.
    if (access("/usr/sbin/sendmail", X_OK) == 0) GTEST_SKIP() << "this machine has a real sendmail";
    std::string oldPath = std::getenv("PATH");
    setenv("PATH", home.Path().c_str(), 1);
    RecordingProcess process;
    EXPECT_EQ(SendViaSendmail(process, Message()), OperationResult::Failed);
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_EQ(process.LastError(),
              "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP email "
              "option using Email Settings.");
}

TEST(Sendmail, ACancelDuringAnAttachmentStopsTheToolBeforeTheMessageEnds) {
    TempHome home;
    StandInSendmail sendmail(home);
    EmailMessage message = Message();
    WriteFileBytes(home.Path() + "/report.pdf", std::string(57 * 100, 'p'));
    message.attachments = {home.Path() + "/report.pdf"};
    RecordingProcess process;
    // The cancel is set before the call, so the send stops while writing the attachment. The tool
    // never finishes, and a cancel records no error.
    process.cancelled = true;
    EXPECT_EQ(SendViaSendmail(process, message), OperationResult::Cancelled);
    EXPECT_FALSE(sendmail.Finished());
    EXPECT_TRUE(process.errors.empty());
}

class EmailSettings : public ::testing::Test {
protected:
    TempHome home;
    RecordingProcess process;
};

TEST_F(EmailSettings, TheSendMethodAndJobFollowTheKeys) {
    EmailMessage message = Message();
    // No settings at all: SMTP with no host, which is direct delivery.
    SmtpSendJob job = MakeSmtpSendJob(message, LoadEmailSendSettings());
    EXPECT_EQ(ChooseSendMethod(LoadEmailSendSettings()), SendMethod::SmtpServer);
    EXPECT_EQ(job.host, "");
    EXPECT_TRUE(job.sendDirectIfDown);

    // These keys set a host with a port, a user and password, TLS on and no direct fallback.
    SetSetting("Email", "MailSMTPHost", "mail.example.com:2525");
    SetSetting("Email", "SMTPUserName", "ann");
    SetHiddenSetting("Email", "SMTPPassword", "s3cret");
    SetFlagSetting("Email", "UseSSL", true);
    SetFlagSetting("Email", "SMTPDownSend", false);
    job = MakeSmtpSendJob(message, LoadEmailSendSettings());
    EXPECT_EQ(job.host, "mail.example.com:2525");
    EXPECT_EQ(job.userName, "");  // authentication is off
    EXPECT_TRUE(job.useTls);
    EXPECT_FALSE(job.sendDirectIfDown);
    // The user and the hidden password reach the job only once SMTPAuthOn is set.
    SetFlagSetting("Email", "SMTPAuthOn", true);
    job = MakeSmtpSendJob(message, LoadEmailSendSettings());
    EXPECT_EQ(job.userName, "ann");
    EXPECT_EQ(job.password, "s3cret");
    EXPECT_EQ(job.recipients, message.recipients);

    // With UseSMTPHost off, the job drops the host, user and TLS. sendDirectIfDown goes back to
    // true even though SMTPDownSend is still false.
    SetFlagSetting("Email", "UseSMTPHost", false);
    EXPECT_EQ(ChooseSendMethod(LoadEmailSendSettings()), SendMethod::Direct);
    job = MakeSmtpSendJob(message, LoadEmailSendSettings());
    EXPECT_EQ(job.host, "");
    EXPECT_EQ(job.userName, "");
    EXPECT_FALSE(job.useTls);
    EXPECT_TRUE(job.sendDirectIfDown);

    SetFlagSetting("Email", "UseSendMail", true);
    // UseSendMail takes priority over the SMTP keys.
    EXPECT_EQ(ChooseSendMethod(LoadEmailSendSettings()), SendMethod::LocalMailTool);
}

TEST_F(EmailSettings, TheDialogDefaultsDifferAndSavingStoresEveryKey) {
    EmailSendSettings dialog = LoadEmailSendSettings(EmailSettingsDefaults::Dialog);
    // With the Dialog defaults, both the server and the fallback start off. A job built with no
    // settings at all falls back directly.
    EXPECT_FALSE(dialog.useSmtpHost);
    EXPECT_FALSE(dialog.sendDirectIfDown);
    dialog.sendDirect = true;
    dialog.smtpHost = "smtp.example.com";
    dialog.password = "pw";
    dialog.replyTo = "me@example.net";
    SaveEmailSendSettings(dialog);
    EXPECT_TRUE(GetFlagSetting("Email", "SetViewed", false));
    EXPECT_TRUE(GetFlagSetting("Email", "SendDirect", false));
    // The password is stored under __SMTPPassword, never under the SMTPPassword key, yet loading
    // it gives back pw.
    EXPECT_EQ(GetSetting("Email", "__SMTPPassword", "").empty(), false);
    EXPECT_EQ(GetSetting("Email", "SMTPPassword", "absent"), "absent");
    EmailSendSettings again = LoadEmailSendSettings();
    EXPECT_EQ(again.password, "pw");
    EXPECT_EQ(again.replyTo, "me@example.net");
    // useSmtpHost stays false on a plain reload, because the save stored it.
    EXPECT_FALSE(again.useSmtpHost);
}

TEST_F(EmailSettings, TheOneTimeDefaultsAreMarkedDoneAndKeepWhatIsThere) {
    SetSetting("Email", "MailSMTPHost", "mail.example.com");
    // The existing host survives, and DefaultsSet records that the defaults were applied.
    ApplyEmailDefaultsOnce();
    EXPECT_TRUE(GetFlagSetting("Email", "DefaultsSet", false));
    EXPECT_EQ(GetSetting("Email", "MailSMTPHost", ""), "mail.example.com");
}

TEST_F(EmailSettings, SendEmailUsesTheConfiguredServerAndTheReplyAddress) {
    ScopedSmtpEnvironment environment;
    // A single connection carries both recipients.
    ScriptedPeer peer({ScriptedPeer::Dialogue(2)});
    SetSetting("Email", "MailSMTPHost", "127.0.0.1:" + std::to_string(peer.Port()));
    SetSetting("Email", "ReplyToEmail", "me@example.net");
    EmailMessage message = Message();
    // With no sender, the stored reply-to address becomes MAIL FROM.
    message.sender.clear();
    message.recipients = "ann@example.com; bob@example.org";
    ASSERT_EQ(SendEmail(process, message), OperationResult::Done) << process.LastError();
    peer.Finish();
    EXPECT_EQ(peer.lines[1], "MAIL FROM:<me@example.net>");
    // lines[0] is HELO and lines[2] is ann's RCPT. The list separated by a semicolon and space
    // becomes a comma list without spaces in the To header. The leading CR LF in the search ties
    // it to the start of a line.
    EXPECT_EQ(peer.lines[3], "RCPT TO:<bob@example.org>");
    EXPECT_NE(peer.messages[0].find("\r\nTo: ann@example.com,bob@example.org\r\n"), std::string::npos);
}

TEST_F(EmailSettings, AStoredReplyAddressListIsRefusedBeforeAnythingIsSent) {
    StandInSendmail sendmail(home);
    SetFlagSetting("Email", "UseSendMail", true);
    SetSetting("Email", "ReplyToEmail", "me@example.net;you@example.net");
    EmailMessage message = Message();
    message.sender.clear();
    // The send is refused before the tool runs, which the empty input below confirms.
    EXPECT_EQ(SendEmail(process, message), OperationResult::Failed);
    EXPECT_EQ(process.LastError(),
              "The reply-to address \"me@example.net;you@example.net\" is a list, but the sender "
              "of an email is one address. Please enter only your own address in Email Settings.");
    EXPECT_EQ(sendmail.Input(), "");
}

TEST_F(EmailSettings, AFaxIsAnEmailToTheCleanedNumberAtTheGateway) {
    StandInSendmail sendmail(home);
    SetFlagSetting("Email", "UseSendMail", true);
    SetSetting("Email", "ReplyToEmail", "me@example.net");
    WriteFileBytes(home.Path() + "/fax.pdf", "%PDF fax");
    // With no Fax Gateway setting, the fax fails with this message.
    EXPECT_EQ(SendFaxViaGateway(process, "(555) 123.45,67", home.Path() + "/fax.pdf"), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Fax gateway server has not been set.");

    SetSetting("Fax", "Gateway", "fax.example.com");
    ASSERT_EQ(SendFaxViaGateway(process, "(555) 123.45,67", home.Path() + "/fax.pdf"), OperationResult::Done)
        << process.LastError();
    std::string input = sendmail.Input();
    // The number loses its brackets, space, dots and comma to become 5551234567 at the gateway.
    // The reply-to address is the sender.
    EXPECT_NE(
        input.find("From: me@example.net\nTo: 5551234567@fax.example.com\nSubject: Stintwise Time Sheet AutoFax\n"),
        std::string::npos)
        << input;
    EXPECT_NE(input.find("Automated fax by: Stintwise Time Sheet"), std::string::npos);
    EXPECT_NE(input.find("filename=\"fax.pdf\""), std::string::npos);
}
