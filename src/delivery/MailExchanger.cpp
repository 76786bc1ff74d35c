/*
 * Finds the host, address and port that mail for a domain is delivered to, and the name the local
 * host gives for itself. LookupMailExchanger takes an explicit "host:port" as it is; otherwise it
 * sends an MX query and uses the first MX record. If there is none, it uses the domain itself,
 * resolves the name and takes the port from the SMTP environment. DNS queries use a resolver state
 * of their own, pointed at the environment's DNS server when one is set, and the answer is parsed
 * by walking the header, the questions and the answer records. GetLocalHostName tries a configured
 * name, then a reverse lookup of a private interface, then the canonical host name.
 */
#include "delivery/MailExchanger.h"

#include "delivery/SmtpConnection.h"
#include "delivery/SmtpEnvironment.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Answers are held in this many bytes; QueryDns cuts longer ones to it.
constexpr size_t kAnswerCapacity = 512;

// Network byte order: the first byte is the high one.
uint16_t Read16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

struct ResourceData {
    const unsigned char* bytes = nullptr;
    uint16_t length = 0;
};

// The data of the first answer record of the given type; false when the
// answer is malformed or holds none.
bool FindFirstRecord(const unsigned char* answer, size_t length, uint16_t type, ResourceData* found) {
    // The fixed header is checked first; the question count is read at offset 4 and the answer
    // count at offset 6.
    if (length < NS_HFIXEDSZ) return false;
    const unsigned char* end = answer + length;
    const unsigned char* position = answer + NS_HFIXEDSZ;
    for (int question = Read16(answer + 4); question > 0; --question) {
        int nameLength = dn_skipname(position, end);
        // Every step is bounds-checked before the position moves, so a malformed count or name
        // ends the search with false.
        if (nameLength < 0 || end - position < nameLength + NS_QFIXEDSZ) return false;
        position += nameLength + NS_QFIXEDSZ;
    }
    for (int record = Read16(answer + 6); record > 0; --record) {
        int nameLength = dn_skipname(position, end);
        if (nameLength < 0 || end - position < nameLength + NS_RRFIXEDSZ) return false;
        position += nameLength;
        // The type is the first field after the name, and the data length is at offset 8 of the
        // fixed part.
        uint16_t recordType = Read16(position);
        uint16_t dataLength = Read16(position + 8);
        position += NS_RRFIXEDSZ;
        if (end - position < dataLength) return false;
        if (recordType == type) {
            *found = {position, dataLength};
            return true;
        }
        position += dataLength;
    }
    return false;
}

// Sends one query of class IN to the test DNS server, or through the system
// resolver; the length of the answer held in the buffer, or -1.
int QueryDns(const std::string& name, int type, unsigned char* answer, size_t capacity) {
    struct __res_state state;
    // A fresh, zeroed state for each call. res_ninit loads the system configuration, and
    // res_nclose releases it after the one query.
    std::memset(&state, 0, sizeof state);
    if (res_ninit(&state) != 0) return -1;
    const SmtpEnvironment& environment = CurrentSmtpEnvironment();
    if (!environment.dnsServer.empty()) {
        // The test server replaces every system server: one IPv4 address with its port, a 1-second
        // retransmit and two tries.
        state.nscount = 1;
        state.nsaddr_list[0].sin_family = AF_INET;
        state.nsaddr_list[0].sin_port = htons(environment.dnsPort);
        inet_pton(AF_INET, environment.dnsServer.c_str(), &state.nsaddr_list[0].sin_addr);
        state.retrans = 1;
        state.retry = 2;
    }
    int length = res_nquery(&state, name.c_str(), ns_c_in, type, answer, static_cast<int>(capacity));
    res_nclose(&state);
    // A truncated answer reports its full length; only the buffer is there.
    return length < 0 ? -1 : std::min(length, static_cast<int>(capacity));
}

bool IsPrivateAddress(uint32_t hostOrder) {
    return (hostOrder >> 24) == 10 || (hostOrder >> 20) == ((172u << 4) | 1) ||
           (hostOrder >> 16) == ((192u << 8) | 168) || (hostOrder >> 16) == ((169u << 8) | 254);
}

// The first up, running, broadcast-style interface with a private IPv4 address.
bool FindPrivateInterfaceAddress(sockaddr_in* found) {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return false;
    bool have = false;
    // The loop ends at the first match, so the interface order decides which address is used.
    for (ifaddrs* entry = interfaces; entry && !have; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_POINTOPOINT) || (flags & IFF_LOOPBACK))
            continue;
        auto* address = reinterpret_cast<sockaddr_in*>(entry->ifa_addr);
        if (!IsPrivateAddress(ntohl(address->sin_addr.s_addr))) continue;
        *found = *address;
        have = true;
    }
    freeifaddrs(interfaces);
    return have;
}

bool ReverseLookup(const sockaddr_in& address, std::string* name) {
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes the call fail when there is no name, instead of returning the address as
    // digits.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, nullptr, 0,
                    NI_NAMEREQD) != 0)
        return false;
    *name = host;
    return true;
}

bool OfficialHostName(std::string* name) {
    // The zeroed array and the size minus one keep a terminator even when the name fills the
    // buffer.
    char own[256] = {};
    if (gethostname(own, sizeof own - 1) != 0) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (getaddrinfo(own, nullptr, &hints, &found) != 0) return false;
    bool have = found && found->ai_canonname && *found->ai_canonname;
    if (have) *name = found->ai_canonname;
    freeaddrinfo(found);
    return have;
}

}  // namespace

bool ParseFirstMailExchanger(const unsigned char* answer, size_t length, std::string* exchange) {
    ResourceData record;
    // The data holds a 2-byte preference and then the name, hence at least 3 bytes. The first MX
    // record in the answer is taken, whatever its preference.
    if (!FindFirstRecord(answer, length, ns_t_mx, &record) || record.length < 3) return false;
    char name[260];
    // The name may be compressed, so it is expanded against the whole answer.
    if (dn_expand(answer, answer + length, record.bytes + 2, name, sizeof name) < 0) return false;
    *exchange = name;
    return true;
}

bool ParseFirstAddress(const unsigned char* answer, size_t length, uint32_t* address) {
    ResourceData record;
    // An A record must hold exactly 4 bytes; they are copied in network order.
    if (!FindFirstRecord(answer, length, ns_t_a, &record) || record.length != 4) return false;
    std::memcpy(address, record.bytes, 4);
    return true;
}

uint32_t QueryFirstAddress(const std::string& name) {
    unsigned char answer[kAnswerCapacity];
    int length = QueryDns(name, ns_t_a, answer, sizeof answer);
    uint32_t address = INADDR_NONE;
    if (length <= 0 || !ParseFirstAddress(answer, static_cast<size_t>(length), &address)) return INADDR_NONE;
    return address;
}

MailExchanger LookupMailExchanger(const std::string& domain) {
    MailExchanger exchanger;
    // Only a port from 1 to 65535 skips the MX query. strtol stops at the first non-digit, so
    // "host:25x" uses port 25, while "host:0" sends the whole string, colon included, as the MX
    // query name.
    size_t colon = domain.find(':');
    if (colon != std::string::npos) {
        long port = std::strtol(domain.c_str() + colon + 1, nullptr, 10);
        if (port > 0 && port <= 65535) {
            exchanger.name = domain.substr(0, colon);
            exchanger.address = ResolveFirstAddress(exchanger.name);
            exchanger.port = static_cast<uint16_t>(port);
            return exchanger;
        }
    }
    exchanger.name = domain;
    unsigned char answer[kAnswerCapacity];
    int length = QueryDns(domain, ns_t_mx, answer, sizeof answer);
    std::string exchange;
    // With no MX record the domain itself is resolved.
    if (length > 0 && ParseFirstMailExchanger(answer, static_cast<size_t>(length), &exchange))
        exchanger.name = exchange;
    exchanger.address = ResolveFirstAddress(exchanger.name);
    exchanger.port = CurrentSmtpEnvironment().smtpPort;
    return exchanger;
}

std::string GetLocalHostName() {
    const std::string& configured = CurrentSmtpEnvironment().localHostName;
    // A configured name wins over every lookup.
    if (!configured.empty()) return configured;
    std::string name;
    sockaddr_in address{};
    if (FindPrivateInterfaceAddress(&address) && ReverseLookup(address, &name)) return name;
    if (OfficialHostName(&name)) return name;
    // When every lookup fails, the loopback address is given as the name.
    return "127.0.0.1";
}
