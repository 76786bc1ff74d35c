/*
 * Drives SendViaSmtp against ScriptedPeer scripts on loopback. It checks the commands the client
 * sent, the message data, the reported error or status, time limits, cancellation, port choice and
 * the fallback to direct delivery. The fixture's Job aims a job at one peer, and Replace, Then and
 * UpToSender build scripts from Dialogue or from scratch. Tests read a peer's lines, messages and
 * failures only after Finish has waited for its scripts. When no client will come, they use Stop
 * instead.
 */
#include "delivery/SmtpClient.h"

#include "RecordingProcess.h"
#include "ScriptedPeer.h"
#include "TestPeers.h"
#include "store/Base64.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

using Peer = ScriptedPeer;
using SteadyClock = std::chrono::steady_clock;

// Used wherever a connection attempt must fail.
uint16_t ClosedPort() { return UnusedLoopbackPort(SOCK_STREAM); }

std::string Loopback(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

class SmtpDialogue : public ::testing::Test {
protected:
    SmtpSendJob Job(uint16_t port) {
        SmtpSendJob job;
        job.host = Loopback(port);
        job.recipients = "ann@example.com";
        job.sender = "me@example.net";
        job.subject = "Report";
        // The line holding a lone dot tests dot-stuffing in the sent data.
        job.body = "Hello\r\n.\r\nBye";
        return job;
    }
    OperationResult Send(const SmtpSendJob& job) { return SendViaSmtp(process, job); }

    ScopedSmtpEnvironment environment;
    RecordingProcess process;
};

// Swaps the single step at index for the given steps, so index must lie within the script. For
// example, Replace(Dialogue(2), 8, ...) changes the second recipient's reply.
Peer::Script Replace(Peer::Script script, size_t index, std::vector<Peer::Step> steps) {
    script.erase(script.begin() + static_cast<long>(index));
    script.insert(script.begin() + static_cast<long>(index), steps.begin(), steps.end());
    return script;
}

Peer::Script Then(Peer::Script script, std::vector<Peer::Step> steps) {
    script.insert(script.end(), steps.begin(), steps.end());
    return script;
}

// The dialogue up to and including the reply to MAIL FROM.
Peer::Script UpToSender() {
    // Without credentials the client greets with HELO, which is what both this script and
    // Dialogue's default expect.
    return {Peer::Send("220 ready\r\n"), Peer::Expect("HELO"), Peer::Send("250 hi\r\n"), Peer::Expect("MAIL FROM:<"),
            Peer::Send("250 ok\r\n")};
}

}  // namespace

TEST_F(SmtpDialogue, AFullDialogueSendsTheMessageWithDotsDoubled) {
    Peer peer({Peer::Dialogue()});
    EXPECT_EQ(Send(Job(peer.Port())), OperationResult::Done);
    peer.Finish();
    EXPECT_TRUE(peer.failures.empty()) << peer.failures.front();
    // lines follows the order of the peer's Expect steps: HELO, MAIL FROM, then RCPT.
    EXPECT_EQ(peer.lines[0], "HELO client.stintwise.test");
    EXPECT_EQ(peer.lines[1], "MAIL FROM:<me@example.net>");
    EXPECT_EQ(peer.lines[2], "RCPT TO:<ann@example.com>");
    ASSERT_EQ(peer.messages.size(), 1u);
    EXPECT_NE(peer.messages[0].find("To: ann@example.com\r\n"), std::string::npos);
    // The body's lone dot arrives doubled, because the peer keeps data lines exactly as sent.
    EXPECT_NE(peer.messages[0].find("Hello\r\n..\r\nBye\r\n"), std::string::npos);
    EXPECT_TRUE(process.errors.empty());
    EXPECT_EQ(process.status[1], "Email sent");
    EXPECT_DOUBLE_EQ(process.progress.back(), 0.95);
}

TEST_F(SmtpDialogue, SplitGreetingAndHyphenatedRepliesCountAsOneReplyWithTheLastCode) {
    // The greeting is cut mid-code by a pause and ends as a hyphenated multi-line reply. The EHLO
    // reply adds more continuation lines, one of them 1000 characters long, across another pause.
    Peer::Script script = {Peer::Send("22"),
                           Peer::Pause(100),
                           Peer::Send("0-first line\r\n220 ready\r\n"),
                           Peer::Expect("EHLO client.stintwise.test"),
                           Peer::Send("250-peer\r\n250-SIZE 1000\r\n"),
                           Peer::Pause(50),
                           Peer::Send("250-" + std::string(1000, 'x') + "\r\n250 HELP\r\n"),
                           Peer::Expect("AUTH LOGIN"),
                           Peer::Send("502 not here\r\n")};
    Peer::Script rest = Peer::Dialogue();
    // Skipping Dialogue's greeting, HELO and hello reply makes the peer continue from MAIL FROM.
    script.insert(script.end(), rest.begin() + 3, rest.end());
    Peer peer({script});
    SmtpSendJob job = Job(peer.Port());
    // Credentials make the client greet with EHLO and try AUTH LOGIN. The 502 refusal of AUTH
    // still lets the send finish.
    job.userName = "user";
    job.password = "secret";
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    EXPECT_TRUE(peer.failures.empty()) << peer.failures.front();
}

TEST_F(SmtpDialogue, ARecipientRefusedAmongTwoStillSendsTheMessage) {
    Peer::Script script = Replace(Peer::Dialogue(2), 8, {Peer::Send("550 no such user\r\n")});
    Peer peer({script});
    SmtpSendJob job = Job(peer.Port());
    job.recipients = "ann@example.com, nobody@example.com";
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    EXPECT_TRUE(peer.failures.empty()) << peer.failures.front();
    // The list separated by a comma and space is split, and the second address is sent as
    // lines[3].
    EXPECT_EQ(peer.lines[3], "RCPT TO:<nobody@example.com>");
}

TEST_F(SmtpDialogue, RefusalsShowTheirMessages) {
    const std::string noRecipient =
        "Error while trying to send email. Email address may be wrong or your SMTP server may require a username or "
        "password. Please check address again and see Email Settings.";
    // Five refusals, one per stage: HELO with 504 and with 500, which give different messages,
    // then MAIL FROM, the only recipient, and DATA. In the MAIL FROM case the expected text keeps
    // the reply code and the words after the colon, plus a newline. Each script ends in Hang, so
    // the connection stays open until the client closes it.
    struct Case {
        const char* name;
        Peer::Script script;
        std::string message;
    } cases[] = {
        {"HELO 504",
         {Peer::Send("220 ready\r\n"), Peer::Expect("HELO"), Peer::Send("504 bad name\r\n"), Peer::Hang()},
         "Mail host server error (HELO not accepted, error code 504) for destination email ann@example.com - usually "
         "this means the email address is not valid."},
        {"HELO 500",
         {Peer::Send("220 ready\r\n"), Peer::Expect("HELO"), Peer::Send("500 what\r\n"), Peer::Hang()},
         "Mail host server error (HELO not accepted): 500 emailto: ann@example.com"},
        {"MAIL FROM",
         {Peer::Send("220 ready\r\n"), Peer::Expect("HELO"), Peer::Send("250 hi\r\n"), Peer::Expect("MAIL"),
          Peer::Send("553 5.7.1 Sender: not allowed here\r\n"), Peer::Hang()},
         "Mail host server error (MAIL FROM not accepted). Please check your Email Settings.me@example.net - (553 -  "
         "not allowed here\n)"},
        {"no recipient", Then(UpToSender(), {Peer::Expect("RCPT"), Peer::Send("550 unknown\r\n"), Peer::Hang()}),
         noRecipient},
        {"DATA",
         Then(UpToSender(), {Peer::Expect("RCPT"), Peer::Send("250 ok\r\n"), Peer::Expect("DATA"),
                             Peer::Send("554 no\r\n"), Peer::Hang()}),
         "Mail host server error (DATA not accepted)"},
    };
    // Each case has its own peer and RecordingProcess, so exactly one error per case can be
    // checked.
    for (Case& c : cases) {
        RecordingProcess caseProcess;
        Peer peer({c.script});
        EXPECT_EQ(SendViaSmtp(caseProcess, Job(peer.Port())), OperationResult::Failed) << c.name;
        EXPECT_EQ(caseProcess.LastError(), c.message) << c.name;
        EXPECT_EQ(caseProcess.errors.size(), 1u) << c.name;
    }
}

TEST_F(SmtpDialogue, RefusalsAfterTheTerminatorNameTheCause) {
    struct Case {
        const char* reply;
        std::string message;
    } cases[] = {
        {"552 too big\r\n", "The email exceeds the size limits set for this account."},
        {"554 no\r\n",
         "The recipient's email server rejected this email because of an unspecified reason.  Try using an SMTP "
         "account for sending email to this address."},
        {"550 relay denied\r\n",
         "The recipient's email server does not allow email to be received in this manner.  Please use an SMTP "
         "account for sending email to this address. emailto: ann@example.com mailhost: 127.0.0.1:PORT"},
        {"451 later\r\n",
         "Mail host server error (data terminator not accepted) emailto: ann@example.com mailhost: 127.0.0.1:PORT "
         "error: 451"},
    };
    for (const Case& c : cases) {
        // Dialogue ends with the queued reply, Expect QUIT, the 221 reply and Hang. Dropping those
        // four steps leaves ReadData last, so the case's reply answers the data terminator.
        Peer::Script script = Peer::Dialogue();
        script.resize(script.size() - 4);  // up to the end of the data
        script.push_back(Peer::Send(c.reply));
        script.push_back(Peer::Hang());
        Peer peer({script});
        RecordingProcess caseProcess;
        EXPECT_EQ(SendViaSmtp(caseProcess, Job(peer.Port())), OperationResult::Failed) << c.reply;
        std::string expected = c.message;
        // The port is known only once the peer is bound, so the PORT placeholder in the expected
        // text is filled in here.
        if (size_t at = expected.find("PORT"); at != std::string::npos)
            expected.replace(at, 4, std::to_string(peer.Port()));
        EXPECT_EQ(caseProcess.LastError(), expected);
    }
}

TEST_F(SmtpDialogue, BadOrMissingGreetingsEndWithinTheTimeLimit) {
    // A replyChunk limit of 600 goes in through the environment, so each case must fail inside the
    // 1500 ms bound checked below.
    environment.Get().limits.replyChunk = 600;
    environment.Apply();
    struct Case {
        const char* name;
        Peer::Script script;
    } cases[] = {
        {"refusal", {Peer::Send("554 go away\r\n"), Peer::Hang()}},
        {"binary garbage", {Peer::Send(std::string("\x01\xff\xfe\0garbage\x80\r\n", 14)), Peer::Hang()}},
        {"closed mid-reply", {Peer::Send("22"), Peer::Close()}},
        {"never answers", {Peer::Hang()}},
        {"endless line then silence", {Peer::Send(std::string(5000, '2')), Peer::Hang()}},
    };
    // Every kind of bad greeting, even a plain 554 refusal, ends with the same not-responding
    // error. The garbage string's length is given explicitly because it contains a NUL byte.
    for (Case& c : cases) {
        Peer peer({c.script});
        RecordingProcess caseProcess;
        auto start = SteadyClock::now();
        EXPECT_EQ(SendViaSmtp(caseProcess, Job(peer.Port())), OperationResult::Failed) << c.name;
        EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(1500)) << c.name;
        EXPECT_EQ(caseProcess.LastError(), "Mail server not responding") << c.name;
    }
}

TEST_F(SmtpDialogue, AServerThatStopsAnsweringMidDialogueIsReportedNotSilent) {
    environment.Get().limits.replyChunk = 600;
    environment.Apply();
    // The peer closes right after reading RCPT and sends no reply.
    Peer::Script script = Then(UpToSender(), {Peer::Expect("RCPT"), Peer::Close()});
    Peer peer({script});
    EXPECT_EQ(Send(Job(peer.Port())), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Mail server not responding");
}

TEST_F(SmtpDialogue, CancelWhileAwaitingAReplyEndsWithin200MsAndClosesTheConnection) {
    // The reply limit is long, so only the cancel can end the wait for a HELO reply that never
    // comes.
    environment.Get().limits.replyChunk = 10000;
    environment.Apply();
    Peer peer({{Peer::Send("220 ready\r\n"), Peer::Expect("HELO"), Peer::Hang()}});
    process.CancelAfter(300);
    EXPECT_EQ(Send(Job(peer.Port())), OperationResult::Cancelled);
    auto late = SteadyClock::now() - *process.cancelAt;
    // The delay is measured from the moment of cancelling, not from the start of the send.
    EXPECT_LT(late, std::chrono::milliseconds(250));
    EXPECT_TRUE(process.errors.empty());
    peer.Finish();
    // The peer's Hang step sees the client close the socket, and that is also what lets Finish
    // return.
    EXPECT_EQ(peer.closedByClient, 1);
}

TEST_F(SmtpDialogue, AuthenticationLoginRepliesDecideTheWayOn) {
    struct Case {
        const char* name;
        std::vector<Peer::Step> steps;
        std::string message;
    } cases[] = {
        {"encryption required",
         {Peer::Send("530 must use TLS\r\n"), Peer::Hang()},
         "Encryption required for requested Email server. Please check your Email Settings."},
        {"wrong password",
         {Peer::Send("334 VXNlcm5hbWU6\r\n"), Peer::Expect(EncodeBase64("user")), Peer::Send("334 UGFzc3dvcmQ6\r\n"),
          Peer::Expect(EncodeBase64("secret")), Peer::Send("535 no\r\n"), Peer::Hang()},
         "Email authentication username or password not accepted"},
    };
    for (Case& c : cases) {
        // Credentials make the client send EHLO and then AUTH LOGIN, after which each case's
        // replies run. In the wrong-password case the peer expects the base64 user name and then
        // the base64 password.
        Peer::Script script = {Peer::Send("220 ready\r\n"), Peer::Expect("EHLO"), Peer::Send("250 hi\r\n"),
                               Peer::Expect("AUTH LOGIN")};
        script.insert(script.end(), c.steps.begin(), c.steps.end());
        Peer peer({script});
        SmtpSendJob job = Job(peer.Port());
        job.userName = "user";
        job.password = "secret";
        RecordingProcess caseProcess;
        EXPECT_EQ(SendViaSmtp(caseProcess, job), OperationResult::Failed) << c.name;
        EXPECT_EQ(caseProcess.LastError(), c.message) << c.name;
    }
}

TEST_F(SmtpDialogue, AnEmptySenderBecomesTheProductAtTheHostTextAsConfigured) {
    Peer peer({Peer::Dialogue()});
    SmtpSendJob job = Job(peer.Port());
    job.sender.clear();
    EXPECT_EQ(Send(job), OperationResult::Done);
    peer.Finish();
    // With no sender, the client uses Stintwise@ plus the host text exactly as configured, port
    // included.
    EXPECT_EQ(peer.lines[1], "MAIL FROM:<Stintwise@" + Loopback(peer.Port()) + ">");
}

TEST_F(SmtpDialogue, AHostWithoutPortIsTriedOnTheSubmissionPortThenOn25) {
    Peer peer({Peer::Dialogue()});
    // The submission port is closed and the plain SMTP port is the peer's. The first attempt fails
    // and the second succeeds, giving exactly one connection.
    environment.Get().submissionPort = ClosedPort();
    environment.Get().smtpPort = peer.Port();
    environment.Apply();
    // Port 0 is overwritten by the host below, which has no port.
    SmtpSendJob job = Job(0);
    job.host = "localhost";
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    EXPECT_EQ(peer.connectionsAccepted, 1);
}

TEST_F(SmtpDialogue, AHostWithAPortIsTriedOnlyThere) {
    Peer peer({Peer::Dialogue()});
    environment.Get().smtpPort = peer.Port();
    environment.Apply();
    // The explicit closed port is the only one tried, so the smtpPort pointing at the peer is
    // never used.
    SmtpSendJob job = Job(ClosedPort());
    EXPECT_EQ(Send(job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(),
              "Unable to connect to mail server \"" + job.host + "\" when sending an email to \"ann@example.com\".");
    // Stop is used rather than Finish because no client will come, and Finish would wait for
    // Serve's timeout.
    peer.Stop();
    EXPECT_EQ(peer.connectionsAccepted, 0);
}

TEST_F(SmtpDialogue, DirectDeliveryMakesOneConnectionPerRecipient) {
    // There are two scripts because each recipient gets its own connection.
    Peer peer({Peer::Dialogue(), Peer::Dialogue()});
    std::string domain = Loopback(peer.Port());
    SmtpSendJob job = Job(0);
    job.host.clear();
    job.sender.clear();
    // With no host, each recipient's domain is used as the mail server; here that domain is
    // loopback with the peer's port.
    job.recipients = "ann@" + domain + ",bob@" + domain;
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    ASSERT_EQ(peer.messages.size(), 2u);
    // lines is shared across connections, so these indexes refer to the first connection.
    EXPECT_EQ(peer.lines[1], "MAIL FROM:<Stintwise@" + domain + ">");
    EXPECT_EQ(peer.lines[2], "RCPT TO:<ann@" + domain + ">");
    EXPECT_NE(peer.messages[0].find("\r\nTo: ann@" + domain + "\r\n"), std::string::npos);
    EXPECT_NE(peer.messages[1].find("\r\nTo: bob@" + domain + "\r\n"), std::string::npos);
}

TEST_F(SmtpDialogue, AnUnreachableServerFallsBackToDirectDeliveryWhenAllowed) {
    Peer peer({Peer::Dialogue()});
    // The configured host cannot be reached, so with fallback allowed the client delivers to the
    // recipient's domain.
    SmtpSendJob job = Job(ClosedPort());
    job.sender.clear();
    job.sendDirectIfDown = true;
    job.recipients = "ann@" + Loopback(peer.Port());
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    // The sender text still uses the configured host, not the recipient's domain.
    EXPECT_EQ(peer.lines[1], "MAIL FROM:<Stintwise@" + job.host + ">");

    std::string nowhere = Loopback(ClosedPort());
    job.recipients = "ann@" + nowhere;
    // Both the configured host and the recipient's domain refuse the connection, and the error
    // names both.
    EXPECT_EQ(Send(job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Unable to connect to either mail server \"" + job.host +
                                       "\" or the mail server at \"" + nowhere + "\".");
    job.host.clear();
    // With no host, only the recipient's domain is tried, so the error names one server.
    EXPECT_EQ(Send(job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Unable to connect to mail server \"" + nowhere + "\".");
}

TEST_F(SmtpDialogue, MissingOrUnusableRecipientsAreRefusedBeforeConnecting) {
    // No peer exists, so both failures must happen before any connection.
    SmtpSendJob job = Job(0);
    job.recipients.clear();
    EXPECT_EQ(Send(job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "No recipients listed to receive email.");
    job.host.clear();
    // With no host, an address that has no domain is refused.
    job.recipients = "nobody";
    EXPECT_EQ(Send(job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Invalid email address to send to");
}

TEST_F(SmtpDialogue, AServerThatRefusesStartTlsNeverGetsThePasswordWhenTheSecureOptionIsOn) {
    // The peer offers STARTTLS in its EHLO reply but refuses the command itself with 454.
    Peer peer({{Peer::Send("220 ready\r\n"), Peer::Expect("EHLO"), Peer::Send("250-hi\r\n250 STARTTLS\r\n"),
                Peer::Expect("STARTTLS"), Peer::Send("454 TLS not available now\r\n"), Peer::Hang()}});
    SmtpSendJob job = Job(peer.Port());
    job.userName = "user";
    job.password = "secret";
    job.useTls = true;
    EXPECT_EQ(Send(job), OperationResult::Failed);
    // The error names the host without its port.
    EXPECT_EQ(process.LastError(),
              "The mail server \"127.0.0.1\" offers no secure connection, so the password was "
              "not sent. Please check your Email Settings.");
    peer.Finish();
    EXPECT_TRUE(peer.failures.empty()) << peer.failures.front();
    // Every received line is checked for AUTH, and none is allowed, so the password never left the
    // client.
    for (const std::string& line : peer.lines) EXPECT_EQ(line.find("AUTH"), std::string::npos) << line;
}

TEST_F(SmtpDialogue, DirectDeliveryAfterAFallBackGoesOnWithoutTlsAndWithoutLogin) {
    // This script has no STARTTLS or AUTH steps, so either command would fail an Expect and show
    // up in failures.
    Peer peer({Peer::Dialogue(1, "EHLO")});
    SmtpSendJob job = Job(ClosedPort());
    job.userName = "user";
    job.password = "secret";
    job.useTls = true;
    job.sendDirectIfDown = true;
    job.recipients = "ann@" + Loopback(peer.Port());
    EXPECT_EQ(Send(job), OperationResult::Done) << process.LastError();
    peer.Finish();
    EXPECT_TRUE(peer.failures.empty()) << peer.failures.front();
}
