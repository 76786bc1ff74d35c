/*
 * Checks how a DNS answer is searched for its first mail exchanger or address, and how a domain or
 * host text becomes a host, address and port. DnsAnswer assembles answer packets in memory, so the
 * parsers can be fed well-formed, truncated, over-counted and self-pointing input. FirstExchange
 * and Quad turn parser results into strings for comparison. The lookup test must apply the
 * resolver settings, pointing at a local test server, before it calls LookupMailExchanger.
 */
#include "delivery/MailExchanger.h"
#include "delivery/SmtpConnection.h"

#include "TestPeers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Builds DNS answers byte by byte, as a server would send them.
class DnsAnswer {
public:
    DnsAnswer(const std::string& question, int answers) {
        // The answer count fills a single byte, so only counts up to 255 can be written.
        bytes_ = {0x12, 0x34, 0x81, 0x80, 0, 1, 0, static_cast<unsigned char>(answers), 0, 0, 0, 0};
        Name(question);
        Add({0, 15, 0, 1});
    }
    void Name(const std::string& name) {
        // Each dot-separated label is written as a length byte and its characters, then a closing
        // zero byte; "mx.example.com" becomes 2 m x 7 example 3 com 0, and an empty name is the
        // zero byte alone.
        size_t start = 0;
        while (start < name.size()) {
            size_t dot = name.find('.', start);
            if (dot == std::string::npos) dot = name.size();
            bytes_.push_back(static_cast<unsigned char>(dot - start));
            bytes_.insert(bytes_.end(), name.begin() + static_cast<long>(start), name.begin() + static_cast<long>(dot));
            start = dot + 1;
        }
        bytes_.push_back(0);
    }
    void Add(std::initializer_list<unsigned char> more) { bytes_.insert(bytes_.end(), more); }
    // An answer record for the question's name (a pointer to offset 12).
    void Record(int type, const std::vector<unsigned char>& data) {
        Add({0xC0, 12, 0, static_cast<unsigned char>(type), 0, 1, 0, 0, 0x0E, 0x10, 0,
             static_cast<unsigned char>(data.size())});
        bytes_.insert(bytes_.end(), data.begin(), data.end());
    }
    void MailExchange(int preference, const std::string& exchange) {
        DnsAnswer encoded("", 0);
        // The scratch answer exists only to reuse Name; clearing its header leaves just the
        // preference and the encoded exchange as record data.
        encoded.bytes_.clear();
        encoded.Add({0, static_cast<unsigned char>(preference)});
        encoded.Name(exchange);
        Record(15, encoded.bytes_);
    }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    std::vector<unsigned char> bytes_;
};

std::string FirstExchange(const std::vector<unsigned char>& bytes) {
    std::string exchange = "(none)";
    // On refusal the preset text is discarded and "(none)" is returned, so a failed parse always
    // reads as "(none)".
    if (!ParseFirstMailExchanger(bytes.data(), bytes.size(), &exchange)) return "(none)";
    return exchange;
}

std::string Quad(uint32_t address) {
    char text[INET_ADDRSTRLEN] = {};
    // The integer's four bytes are read in memory order, so the address is taken as already in
    // network order.
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

TEST(MailExchangerAnswer, TheFirstMxRecordWinsWhateverItsPreference) {
    DnsAnswer answer("example.com", 3);
    answer.Record(5, {0xC0, 12});  // a CNAME-like record of another type first
    answer.MailExchange(20, "mx20.example.com");
    answer.MailExchange(10, "mx10.example.com");
    // The type 5 record is skipped, and preference 20 is returned even though 10 is the lower
    // value.
    EXPECT_EQ(FirstExchange(answer.Bytes()), "mx20.example.com");
}

TEST(MailExchangerAnswer, MalformedOrMxLessAnswersGiveNothingAndNeverReadPastTheEnd) {
    DnsAnswer good("example.com", 1);
    good.MailExchange(10, "mx.example.com");
    const std::vector<unsigned char>& bytes = good.Bytes();
    // Every truncation of a good answer is refused, none is read beyond.
    for (size_t length = 0; length < bytes.size(); ++length) {
        // Lengths run from 0 to one short of the full answer, so every strict prefix is tried.
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + static_cast<long>(length));
        EXPECT_EQ(FirstExchange(cut), "(none)") << length;
    }
    DnsAnswer addressOnly("example.com", 1);
    addressOnly.Record(1, {127, 0, 0, 1});
    EXPECT_EQ(FirstExchange(addressOnly.Bytes()), "(none)");
    uint32_t address = 0;
    ASSERT_TRUE(ParseFirstAddress(addressOnly.Bytes().data(), addressOnly.Bytes().size(), &address));
    EXPECT_EQ(Quad(address), "127.0.0.1");

    DnsAnswer lying("example.com", 200);  // claims far more records than it holds
    lying.MailExchange(10, "");
    // An empty exchange name is one zero byte; dropping it leaves a record whose stated length of
    // 3 runs past the end, while the header claims 200 records.
    lying.bytes_.resize(lying.bytes_.size() - 1);
    EXPECT_EQ(FirstExchange(lying.Bytes()), "(none)");

    DnsAnswer loop("example.com", 1);  // a compression pointer to itself
    // Record writes 12 bytes before the data and the pointer sits 2 bytes into it, so size + 12 +
    // 2 is the pointer's own offset.
    loop.Record(15, {0, 10, 0xC0, static_cast<unsigned char>(loop.Bytes().size() + 12 + 2)});
    EXPECT_EQ(FirstExchange(loop.Bytes()), "(none)");
}

TEST(MailExchangerLookup, AskTheDnsServerForTheFirstMxAndFallBackToTheDomain) {
    ScopedSmtpEnvironment environment;
    DnsTestServer dns({"--mx-host=alpha.test,mx.alpha.test,10", "--host-record=mx.alpha.test,127.0.0.1",
                       "--host-record=gamma.test,127.0.0.1"});
    environment.Get().dnsServer = "127.0.0.1";
    environment.Get().dnsPort = dns.Port();
    environment.Get().smtpPort = 2525;
    // The server, port and SMTP port must be applied before any lookup reads them.
    environment.Apply();

    MailExchanger alpha = LookupMailExchanger("alpha.test");
    EXPECT_EQ(alpha.name, "mx.alpha.test");
    EXPECT_EQ(Quad(alpha.address), "127.0.0.1");
    EXPECT_EQ(alpha.port, 2525);

    MailExchanger gamma = LookupMailExchanger("gamma.test");  // no MX: the domain's own address
    EXPECT_EQ(gamma.name, "gamma.test");
    EXPECT_EQ(Quad(gamma.address), "127.0.0.1");

    MailExchanger unknown = LookupMailExchanger("nowhere.test");
    // A domain with neither an MX nor an address record gives the all-ones address.
    EXPECT_EQ(unknown.address, 0xffffffffu);

    MailExchanger explicitPort = LookupMailExchanger("127.0.0.1:2600");  // no MX query at all
    EXPECT_EQ(explicitPort.name, "127.0.0.1");
    EXPECT_EQ(explicitPort.port, 2600);
}

TEST(HostAddressText, NameAndOptionalPort) {
    HostAddress quad = MakeHostAddress("127.0.0.1:2525", 587);
    EXPECT_EQ(quad.port, 2525);
    ASSERT_EQ(quad.addresses.size(), 1u);
    EXPECT_EQ(Quad(quad.addresses[0]), "127.0.0.1");
    HostAddress named = MakeHostAddress("localhost", 587);
    EXPECT_EQ(named.port, 587);
    ASSERT_FALSE(named.addresses.empty());
    EXPECT_EQ(Quad(named.addresses[0]), "127.0.0.1");
    // 99999 does not fit a 16-bit port, so the port comes back as 0.
    EXPECT_EQ(MakeHostAddress("localhost:99999", 587).port, 0);
}
