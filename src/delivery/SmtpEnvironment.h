#pragma once

#include <cstdint>
#include <string>

// Time limits of the SMTP dialogue, in milliseconds. Every wait inside these
// limits is polled in steps of kSmtpPollStepMs with a cancel check.
struct SmtpTimeLimits {
    int connectConfiguredHost = 15000;  // per address of the configured server
    int connectSecondPort = 5000;       // the retry on port 25
    int connectDirect = 20000;          // a mail exchanger in direct delivery
    int command = 20000;                // each command, header, boundary piece or base64 line
    int bodyLine = 30000;               // each line of the message body
    int replyChunk = 40000;             // each received chunk of a reply
    int tlsHandshake = 30000;           // the whole TLS handshake
};

constexpr int kSmtpPollStepMs = 200;

// Where and how the SMTP client reaches the network. The program always uses
// the defaults; tests point the well-known ports, the DNS server and the time
// limits at peers on the loopback interface.
struct SmtpEnvironment {
    SmtpTimeLimits limits;
    uint16_t submissionPort = 587;  // first try for a configured server without a port
    uint16_t smtpPort = 25;         // second try, and every mail exchanger
    // Empty: the system resolver as configured. Otherwise a dotted-quad DNS
    // server that answers both the mail-exchanger and the address queries.
    std::string dnsServer;
    uint16_t dnsPort = 53;
    // Empty: found from the network interfaces (GetLocalHostName).
    std::string localHostName;
};

const SmtpEnvironment& CurrentSmtpEnvironment();
void SetSmtpEnvironmentForTesting(const SmtpEnvironment& environment);
void ResetSmtpEnvironment();
