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

#include <chrono>
#include <cstdlib>
#include <random>

namespace {

// Sets an environment variable for the object's lifetime, then restores the earlier value, or
// removes the variable if it had none, so one test's trust settings do not carry over into the
// next.
class ScopedVariable {
public:
    // name is kept as a pointer, not copied, so it must outlive the object; every use here passes
    // a string literal.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into old_ before setenv runs, because the pointer getenv returns
        // may not stay valid once the variable changes.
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

// Returns size pseudo-random bytes. The fixed seed gives the same bytes on every call, so a failed
// comparison can be repeated. Each byte keeps only the low 8 bits of a 32-bit draw.
std::string RandomBytes(size_t size) {
    std::mt19937 generator(1234);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

// The decoded content of the attachment part with the given file name.
std::string AttachmentIn(const std::string& data, const std::string& fileName) {
    // Finds the part by its filename parameter, then the blank line that ends that part's headers,
    // then the next CRLF followed by "--", which starts the boundary line. If a piece is missing
    // it returns a marker text instead, so a failed comparison shows a readable value.
    size_t header = data.find("filename=\"" + fileName + "\"");
    if (header == std::string::npos) return "(no such part)";
    size_t start = data.find("\r\n\r\n", header);
    size_t end = data.find("\r\n--", start);
    if (start == std::string::npos || end == std::string::npos) return "(unterminated part)";
    // start + 4 skips the CRLFCRLF, and the length stops before the CRLF that comes before the
    // boundary. With start 100 and end 500, bytes 104 to 499 are decoded.
    return DecodeBase64(std::string_view(data).substr(start + 4, end - start - 4));
}

// Members are destroyed in reverse order, so trustTestCa_ restores SSL_CERT_FILE before the others
// are torn down.
class SmtpServer : public ::testing::Test {
protected:
    // Points the TLS library at the test CA so the server certificates it signed are trusted.
    // Certificates() creates them on first use.
    void SetUp() override { trustTestCa_ = std::make_unique<ScopedVariable>("SSL_CERT_FILE", Certificates().ca); }

    // A job to a server on this machine. The subject is UTF-8, and the body has a middle line that
    // is a lone dot. The client must dot-stuff that line, or the server would read it as the end
    // of the data.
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
    // FindTlsLibraries reports the library name it found. The second InitTls call must also
    // succeed, so initialising twice does no harm.
    ASSERT_TRUE(FindTlsLibraries(&name));
    EXPECT_EQ(name, "libssl.so.3");
    EXPECT_TRUE(InitTls());
    EXPECT_TRUE(InitTls());
}

TEST_F(SmtpServer, AMessageSentWithStartTlsAndLoginArrivesWholeWithItsAttachment) {
    SmtpTestServer server({"localhost", "user", "pa55 word"});
    // Port 0 means the server printed no usable port when it started.
    ASSERT_NE(server.Port(), 0);
    // 300007 leaves a remainder of 1 when divided by 3, so the encoded attachment ends in two
    // padding characters. Its base64 form is 400012 characters spread over many body lines, and
    // the decoded bytes must still match exactly.
    std::string attachment = RandomBytes(300 * 1000 + 7);
    std::string path = home.Path() + "/SW-All-03-05-2026.pdf";
    WriteFileBytes(path, attachment);
    SmtpSendJob job = Job(server.Port());
    job.userName = "user";
    job.password = "pa55 word";
    job.useTls = true;
    job.attachments = {path};

    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();

    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The envelope is the server's JSON summary. These substring checks depend on its exact
    // spacing and quoting.
    EXPECT_NE(messages[0].envelope.find("\"authenticated\": true"), std::string::npos) << messages[0].envelope;
    EXPECT_NE(messages[0].envelope.find("\"tls\": true"), std::string::npos);
    EXPECT_NE(messages[0].envelope.find("\"rcpt_tos\": [\"ann@example.com\"]"), std::string::npos);
    const std::string& data = messages[0].data;
    // The subject must arrive as a Q-encoded word, with spaces as =20 and each UTF-8 byte of the
    // umlauts as =XX.
    EXPECT_NE(data.find("Subject: =?utf-8?q?Time=20sheet=20f=C3=BCr=20M=C3=A4rz?="), std::string::npos);
    // This matches only if the lone dot line was stuffed on the way out and unstuffed by the
    // server.
    EXPECT_NE(data.find("Report attached.\r\n.\r\nBye"), std::string::npos);
    // EXPECT_TRUE is used instead of EXPECT_EQ so that 300 KB of bytes stay out of the failure
    // output.
    EXPECT_TRUE(AttachmentIn(data, "SW-All-03-05-2026.pdf") == attachment);
    // The recorded progress must hold more than 5000 elements after this large send.
    EXPECT_GT(process.progress.size(), 5000u);
}

TEST_F(SmtpServer, AWrongPasswordIsRefused) {
    // The server requires this login. A wrong password must end in Failed with the fixed text, and
    // no message may be stored.
    SmtpTestServer server({"localhost", "user", "right"});
    SmtpSendJob job = Job(server.Port());
    job.userName = "user";
    job.password = "wrong";
    job.useTls = true;
    EXPECT_EQ(SendViaSmtp(process, job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(), "Email authentication username or password not accepted");
    EXPECT_TRUE(server.Messages().empty());
}

TEST_F(SmtpServer, WithoutALoginTheGreetingIsHeloAndTheMessageGoesPlain) {
    // The server offers STARTTLS with the localhost certificate but asks for no login. Even with
    // useTls set, a job without a user name must skip STARTTLS and greet with HELO, using the host
    // name set by ScopedSmtpEnvironment.
    SmtpTestServer server({"localhost", "", ""});
    SmtpSendJob job = Job(server.Port());
    job.useTls = true;
    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();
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
    // Each case gets its own server, trust variables and RecordingProcess, so errors holds only
    // that case's messages. Both ScopedVariable objects are destroyed at the end of each pass,
    // which puts the fixture's SSL_CERT_FILE back for the next case.
    for (const Case& c : cases) {
        SmtpTestServer server({c.certificate, "user", "secret"});
        // An empty trustFile means the test CA. /dev/null leaves no trusted CA, so even the valid
        // localhost certificate fails with the missing-issuer reason.
        ScopedVariable trust("SSL_CERT_FILE", *c.trustFile ? c.trustFile : Certificates().ca);
        // A folder that does not exist keeps the system's CA folder out of the lookup, so only
        // SSL_CERT_FILE decides trust.
        ScopedVariable noFolder("SSL_CERT_DIR", "/nonexistent");
        SmtpSendJob job = Job(server.Port());
        job.userName = "user";
        job.password = "secret";
        job.useTls = true;
        RecordingProcess caseProcess;
        EXPECT_EQ(SendViaSmtp(caseProcess, job), OperationResult::Failed) << c.certificate;
        ASSERT_EQ(caseProcess.errors.size(), 1u) << c.certificate;
        // rfind from position 0 can only match at the start, which makes this a prefix check.
        EXPECT_EQ(caseProcess.errors[0].rfind("Unable to make a secure connection to mail server \"localhost\": ", 0),
                  0u)
            << caseProcess.errors[0];
        EXPECT_NE(caseProcess.errors[0].find(c.reason), std::string::npos) << caseProcess.errors[0];
        // Each refusal happens during the handshake, before AUTH, so the message must say the
        // password stayed back.
        EXPECT_TRUE(caseProcess.errors[0].ends_with(". The password was not sent.")) << caseProcess.errors[0];
        EXPECT_TRUE(server.Messages().empty());
    }
}

TEST_F(SmtpServer, DirectDeliveryReachesEachDomainsFirstMailExchanger) {
    // With no certificate and no login, this is a plain server that direct delivery can hand mail
    // to.
    SmtpTestServer server({"", "", ""});
    // dnsmasq answers the MX query for each domain with a host that resolves to 127.0.0.1.
    DnsTestServer dns({"--mx-host=alpha.test,mx.alpha.test,10", "--host-record=mx.alpha.test,127.0.0.1",
                       "--mx-host=beta.test,mx.beta.test,10", "--host-record=mx.beta.test,127.0.0.1"});
    // The resolver is pointed at dnsmasq, and the port direct delivery connects to is set to the
    // test server's. These changes to Get() take effect only after Apply.
    environment.Get().dnsServer = "127.0.0.1";
    environment.Get().dnsPort = dns.Port();
    environment.Get().smtpPort = server.Port();
    environment.Apply();
    // Clearing the host selects direct delivery. Clearing the sender makes the client build one
    // from the recipient's domain, as the mail_from check below shows.
    SmtpSendJob job = Job(0);
    job.host.clear();
    job.sender.clear();
    job.recipients = "ann@alpha.test,bob@beta.test";

    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();

    std::vector<SmtpTestServer::Message> messages = server.Messages();
    // Expects one delivery per domain, in the order Messages numbers them. Each carries only its
    // own recipient, in both the envelope and the To header.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].envelope.find("\"mail_from\": \"Stintwise@alpha.test\""), std::string::npos)
        << messages[0].envelope;
    EXPECT_NE(messages[0].envelope.find("\"rcpt_tos\": [\"ann@alpha.test\"]"), std::string::npos);
    EXPECT_NE(messages[0].data.find("\r\nTo: ann@alpha.test\r\n"), std::string::npos);
    EXPECT_NE(messages[1].envelope.find("\"rcpt_tos\": [\"bob@beta.test\"]"), std::string::npos);
    EXPECT_NE(messages[1].data.find("\r\nTo: bob@beta.test\r\n"), std::string::npos);
}

namespace {

// The lines the server read from its clients, in order.
std::vector<std::string> ClientLines(const std::string& transcript) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final piece without a newline is never taken as a line.
    for (size_t end; (end = transcript.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = transcript.substr(start, end - start);
        if (line.find(" >> ") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST_F(SmtpServer, CredentialsLongerThanOneBase64LineLogIn) {
    // The user is 60 bytes and the password 69, which encode to 80 and 92 base64 characters. An
    // encoder that wrapped at 76 characters would split each AUTH LOGIN reply over two lines.
    const std::string user = "apikey-" + std::string(53, 'u');
    const std::string password = "SG." + std::string(33, 'k') + "." + std::string(32, 'p');
    ASSERT_EQ(password.size(), 69u);
    SmtpTestServer server({"localhost", user, password});
    SmtpSendJob job = Job(server.Port());
    job.userName = user;
    job.password = password;
    job.useTls = true;
    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();
    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].envelope.find("\"authenticated\": true"), std::string::npos) << messages[0].envelope;
}

TEST_F(SmtpServer, WithTheSecureOptionOnAServerWithoutStartTlsNeverSeesTheLogin) {
    SmtpTestServer server({"", "user", "secret"});  // offers AUTH LOGIN on the plain connection
    SmtpSendJob job = Job(server.Port());
    job.userName = "user";
    job.password = "secret";
    job.useTls = true;
    // With useTls set and no STARTTLS offered, the send must stop after EHLO with the fixed text.
    EXPECT_EQ(SendViaSmtp(process, job), OperationResult::Failed);
    EXPECT_EQ(process.LastError(),
              "The mail server \"localhost\" offers no secure connection, so the password was "
              "not sent. Please check your Email Settings.");
    // The transcript shows that the first client line was EHLO and that no line held AUTH or the
    // encoded password.
    std::vector<std::string> lines = ClientLines(server.Transcript());
    ASSERT_FALSE(lines.empty()) << server.Transcript();
    EXPECT_NE(lines.front().find("EHLO"), std::string::npos) << lines.front();
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("AUTH"), std::string::npos) << line;
        EXPECT_EQ(line.find(EncodeBase64("secret")), std::string::npos) << line;
    }
    EXPECT_TRUE(server.Messages().empty());

    // With the option off a server on this machine still takes the login without TLS.
    job.useTls = false;
    // The same server is reused, so exactly one message exists after this send.
    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();
    ASSERT_EQ(server.Messages().size(), 1u);
    EXPECT_NE(server.Messages()[0].envelope.find("\"authenticated\": true"), std::string::npos);
}

TEST_F(SmtpServer, ManyRecipientsAndNonAsciiNamesArriveWholeAsTyped) {
    SmtpTestServer server({"", "", ""});
    SmtpSendJob job = Job(server.Port());
    std::vector<std::string> recipients;
    // Twenty addresses of about forty bytes each make a To header far longer than one line, which
    // forces folding.
    for (int index = 1; index <= 20; ++index)
        recipients.push_back("recipient-" + std::to_string(index) + "@branch-office.example.com");
    job.recipients.clear();
    // Builds a comma-separated list with no leading comma.
    for (const std::string& address : recipients) job.recipients += (job.recipients.empty() ? "" : ",") + address;
    job.subject =
        "Stundenbericht M\xC3\xA4rz f\xC3\xBCr J\xC3\xBCrgen M\xC3\xBCller \xE2\x80\x93 \xC3\x96lwerke "
        "S\xC3\xBC"
        "d GmbH & Co. KG, Zweigstelle \xC3\x9C"
        "berlingen";
    // One short and one long non-ASCII file name. Each file holds only a few bytes, because only
    // the names are checked.
    const std::vector<std::string> names = {
        "Bericht-M\xC3\xBCller.pdf",
        "Jahres\xC3\xBC"
        "bersicht der Arbeitsstunden f\xC3\xBCr J\xC3\xBCrgen M\xC3\xBCller und das Team.pdf"};
    for (const std::string& name : names) {
        WriteFileBytes(home.Path() + "/" + name, "%PDF-1.4");
        job.attachments.push_back(home.Path() + "/" + name);
    }

    ASSERT_EQ(SendViaSmtp(process, job), OperationResult::Done) << process.LastError();

    std::vector<SmtpTestServer::Message> messages = server.Messages();
    ASSERT_EQ(messages.size(), 1u);
    std::string expected = "subject=" + job.subject + "\n";
    for (const std::string& address : recipients) expected += "to=" + address + "\n";
    for (const std::string& name : names) expected += "file=" + name + "\n";
    // Python's parser must read back the exact subject, every recipient and both file names, which
    // proves that encoding and folding survive a round trip.
    EXPECT_EQ(ParsedByPython(messages[0].file), expected);
    const std::string& data = messages[0].data;
    // The header block is everything before the first blank line.
    const std::string header = data.substr(0, data.find("\r\n\r\n"));
    // The To list must be folded after a comma, with a space starting the continuation line.
    EXPECT_NE(header.find(",\r\n recipient-"), std::string::npos) << header;
    // Walks the header one line at a time. On the last line find returns npos, which min turns
    // into header.size(). Then start = end + 2 passes the end and the loop stops. Each line may
    // hold at most 78 characters.
    for (size_t start = 0, end; start < header.size(); start = end + 2) {
        end = std::min(header.find("\r\n", start), header.size());
        EXPECT_LE(end - start, 78u) << header.substr(start, end - start);
    }
}

TEST_F(SmtpServer, AnAddressThatFitsACommandIsDeliveredAndALongerOneRefusedBeforeConnecting) {
    SmtpTestServer server({"", "", ""});
    const std::string domain = "@example.com";
    struct Case {
        size_t length;
        bool sent;
    } cases[] = {{255, true}, {500, true}, {501, false}, {600, false}};  // "RCPT TO:<500 bytes>\r\n" is 512
    for (const Case& c : cases) {
        SmtpSendJob job = Job(server.Port());
        // Pads with 'a' so the address is exactly c.length long. For 255, that is 243 letters plus
        // the 12 of "@example.com".
        job.recipients = std::string(c.length - domain.size(), 'a') + domain;
        // All cases share one server, so the counts and the transcript are compared with their
        // values from before this case.
        const size_t messagesBefore = server.Messages().size();
        const std::string transcriptBefore = server.Transcript();
        RecordingProcess caseProcess;
        const auto start = std::chrono::steady_clock::now();
        const OperationResult result = SendViaSmtp(caseProcess, job);
        // Each attempt must finish within one second, whether it sends or refuses.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000)) << c.length;
        if (c.sent) {
            EXPECT_EQ(result, OperationResult::Done) << c.length << caseProcess.LastError();
            ASSERT_EQ(server.Messages().size(), messagesBefore + 1) << c.length;
            // The envelope's recipient list must hold the whole address unchanged.
            EXPECT_NE(server.Messages().back().envelope.find("[\"" + job.recipients + "\"]"), std::string::npos);
            continue;
        }
        EXPECT_EQ(result, OperationResult::Failed) << c.length;
        EXPECT_EQ(caseProcess.LastError(), "The email address \"" + job.recipients + "\" is too long to be sent (" +
                                               std::to_string(c.length) +
                                               " bytes): it does not fit in a command to the mail server.");
        // An unchanged transcript shows that the refused address never led to a connection.
        EXPECT_EQ(server.Transcript(), transcriptBefore) << "nothing reached the server";
        EXPECT_EQ(server.Messages().size(), messagesBefore);
    }
}
