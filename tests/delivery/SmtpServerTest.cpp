// The SMTP client against a real SMTP server (aiosmtpd) on 127.0.0.1 with
// STARTTLS on a certificate of a test CA and AUTH LOGIN, and direct delivery
// through dnsmasq serving MX records.
#include "delivery/SmtpClient.h"
#include "delivery/TlsLibrary.h"

#include "RecordingProcess.h"
#include "TestPeers.h"
#include "store/Base64.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

std::string RandomBytes(size_t size) {
    std::mt19937 generator(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// The decoded content of the attachment part with the given file name.
std::string AttachmentIn(const std::string& data, const std::string& fileName) {
    size_t header = data.find("filename=\"" + fileName + "\"");
    if (header == std::string::npos) return "(no such part)";
    size_t start = data.find("\r\n\r\n", header);
    size_t end = data.find("\r\n--", start);
    if (start == std::string::npos || end == std::string::npos) return "(unterminated part)";
    return DecodeBase64(std::string_view(data).substr(start + 4, end - start - 4));
}

class SmtpServer : public ::testing::Test {
protected:
    void SetUp() override { trustTestCa_ = std::make_unique<ScopedVariable>("SSL_CERT_FILE", Certificates().ca); }

    SmtpSendJob Job(uint16_t port) {
        SmtpSendJob job;
        job.host = "localhost:" + std::to_string(port);
        job.recipients = "ann@example.com";
        job.sender = "me@example.net";
        job.subject = "Time sheet f\xC3\xBCr M\xC3\xA4rz";
        job.body = "Report attached.\r\n.\r\nBye";
        return job;
    }

    TempHome home;
    ScopedSmtpEnvironment environment;
    RecordingProcess process;
    std::unique_ptr<ScopedVariable> trustTestCa_;
};

}  // namespace

TEST_F(SmtpServer, TheTlsLibraryIsFoundAndInitialisesOnce) {
    std::string name;
    ASSERT_TRUE(FindTlsLibraries(&name));
    EXPECT_EQ(name, "libssl.so.3");
    EXPECT_TRUE(InitTls());
    EXPECT_TRUE(InitTls());
}

TEST_F(SmtpServer, AMessageSentWithStartTlsAndLoginArrivesWholeWithItsAttachment) {
    SmtpTestServer server({"localhost", "user", "pa55 word"});
    ASSERT_NE(server.Port(), 0);
    std::string attachment = RandomBytes(300 * 1000 + 7);
    std::string path = home.Path() + "/SW-All-03-05-2026.pdf";
    WriteFileBytes(path, attachment);
    SmtpSendJob job = Job(server.Port());
    job.userName = "user";
    job.password = "pa55 word";
    job.useTls = true;
    job.attachments = {path};

    ASSERT_EQ(SendViaSmtp(process, job), 0) << process.LastError();

    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].envelope.find("\"authenticated\": true"), std::string::npos) << messages[0].envelope;
    EXPECT_NE(messages[0].envelope.find("\"tls\": true"), std::string::npos);
    EXPECT_NE(messages[0].envelope.find("\"rcpt_tos\": [\"ann@example.com\"]"), std::string::npos);
    const std::string& data = messages[0].data;
    EXPECT_NE(data.find("Subject: =?utf-8?q?Time=20sheet=20f=C3=BCr=20M=C3=A4rz?="), std::string::npos);
    EXPECT_NE(data.find("Report attached.\r\n.\r\nBye"), std::string::npos);
    EXPECT_TRUE(AttachmentIn(data, "SW-All-03-05-2026.pdf") == attachment);
    EXPECT_GT(process.progress.size(), 5000u);
}

TEST_F(SmtpServer, AWrongPasswordIsRefused) {
    SmtpTestServer server({"localhost", "user", "right"});
    SmtpSendJob job = Job(server.Port());
    job.userName = "user";
    job.password = "wrong";
    job.useTls = true;
    EXPECT_EQ(SendViaSmtp(process, job), 2);
    EXPECT_EQ(process.LastError(), "Email authentication username or password not accepted");
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(SmtpServer, WithoutALoginTheGreetingIsHeloAndTheMessageGoesPlain) {
    SmtpTestServer server({"localhost", "", ""});
    SmtpSendJob job = Job(server.Port());
    job.useTls = true;
    ASSERT_EQ(SendViaSmtp(process, job), 0) << process.LastError();
    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].envelope.find("\"tls\": false"), std::string::npos);
    EXPECT_NE(messages[0].envelope.find("\"helo\": \"client.stintwise.test\""), std::string::npos);
}

TEST_F(SmtpServer, ACertificateThatCannotBeTrustedEndsTheDeliveryNamingTheReason) {
    struct Case {
        const char* certificate;
        const char* trustFile;  // empty: the test CA
        const char* reason;
    } cases[] = {
        {"otherhost", "", "hostname mismatch"},
        {"expired", "", "certificate has expired"},
        {"localhost", "/dev/null", "unable to get local issuer certificate"},
    };
    for (const Case& c : cases) {
        SmtpTestServer server({c.certificate, "user", "secret"});
        ScopedVariable trust("SSL_CERT_FILE", *c.trustFile ? c.trustFile : Certificates().ca);
        ScopedVariable noFolder("SSL_CERT_DIR", "/nonexistent");
        SmtpSendJob job = Job(server.Port());
        job.userName = "user";
        job.password = "secret";
        job.useTls = true;
        RecordingProcess caseProcess;
        EXPECT_EQ(SendViaSmtp(caseProcess, job), 2) << c.certificate;
        ASSERT_EQ(caseProcess.errors.size(), 1u) << c.certificate;
        EXPECT_EQ(caseProcess.errors[0].rfind("Unable to make a secure connection to mail server \"localhost\": ", 0), 0u)
            << caseProcess.errors[0];
        EXPECT_NE(caseProcess.errors[0].find(c.reason), std::string::npos) << caseProcess.errors[0];
        EXPECT_TRUE(server.Messages().empty());
    }
}

TEST_F(SmtpServer, DirectDeliveryReachesEachDomainsFirstMailExchanger) {
    SmtpTestServer server({"", "", ""});
    DnsTestServer dns({"--mx-host=alpha.test,mx.alpha.test,10", "--host-record=mx.alpha.test,127.0.0.1",
                       "--mx-host=beta.test,mx.beta.test,10", "--host-record=mx.beta.test,127.0.0.1"});
    environment.Get().dnsServer = "127.0.0.1";
    environment.Get().dnsPort = dns.Port();
    environment.Get().smtpPort = server.Port();
    environment.Apply();
    SmtpSendJob job = Job(0);
    job.host.clear();
    job.sender.clear();
    job.recipients = "ann@alpha.test,bob@beta.test";

    ASSERT_EQ(SendViaSmtp(process, job), 0) << process.LastError();

    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].envelope.find("\"mail_from\": \"Stintwise@alpha.test\""), std::string::npos)
        << messages[0].envelope;
    EXPECT_NE(messages[0].envelope.find("\"rcpt_tos\": [\"ann@alpha.test\"]"), std::string::npos);
    EXPECT_NE(messages[0].data.find("\r\nTo: ann@alpha.test\r\n"), std::string::npos);
    EXPECT_NE(messages[1].envelope.find("\"rcpt_tos\": [\"bob@beta.test\"]"), std::string::npos);
    EXPECT_NE(messages[1].data.find("\r\nTo: bob@beta.test\r\n"), std::string::npos);
}
