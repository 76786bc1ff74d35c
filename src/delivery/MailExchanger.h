#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where direct delivery connects for one recipient domain.
struct MailExchanger {
    std::string name;                // the host the certificate must name
    uint32_t address = 0xffffffffu;  // IPv4, network byte order; INADDR_NONE when unresolved
    uint16_t port = 0;
};

// "domain:port" (a non-zero port) is resolved directly on that port.
// Otherwise the first MX record of the domain names the host (preferences
// are not compared), the domain itself when there is none; port 25.
MailExchanger LookupMailExchanger(const std::string& domain);

// Walks a DNS answer (header, questions, answers) and gives the exchange
// name of its first MX record. False for a malformed answer or none.
bool ParseFirstMailExchanger(const unsigned char* answer, size_t length, std::string* exchange);
// The address of the first A record of an answer; false when there is none.
bool ParseFirstAddress(const unsigned char* answer, size_t length, uint32_t* address);

// Asks the test DNS server (or the system resolver) for the first A record.
uint32_t QueryFirstAddress(const std::string& name);

// The name this host gives after HELO or EHLO.
std::string GetLocalHostName();
