#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/OperationResult.h"

class ProgressReporter;
struct ssl_st;
struct ssl_ctx_st;

// One connection to a mail server: a non-blocking IPv4 socket, and after
// STARTTLS the TLS channel over it. Closed on destruction.
struct SmtpConnection {
    ssl_st* tls = nullptr;             // the TLS channel; null while plain
    ssl_ctx_st* tlsContext = nullptr;  // null when none
    int socket = -1;

    SmtpConnection() = default;
    ~SmtpConnection();
    SmtpConnection(const SmtpConnection&) = delete;
    SmtpConnection& operator=(const SmtpConnection&) = delete;
};

// Shuts a TLS channel down (twice when the first call is not final), frees
// it, closes the socket and frees the context.
void CloseConnection(SmtpConnection& connection);

// A port and up to 4 IPv4 addresses (network byte order) of one host.
struct HostAddress {
    uint16_t port = 0;
    std::vector<uint32_t> addresses;
};

// "name" or "name:port"; a dotted quad is one address, a name is looked up
// and its first 4 addresses are taken. An unknown name gives no addresses.
HostAddress MakeHostAddress(const std::string& hostText, uint16_t defaultPort);
// The first IPv4 address of a dotted quad or a name, or INADDR_NONE. With a
// test DNS server set, names are asked of that server.
uint32_t ResolveFirstAddress(const std::string& name);

OperationResult ConnectAddressList(ProgressReporter& process, SmtpConnection& connection, const HostAddress& host,
                                   int timeLimitMs);
OperationResult ConnectAddress(ProgressReporter& process, SmtpConnection& connection, uint32_t address, uint16_t port,
                               int timeLimitMs);

OperationResult SendAll(ProgressReporter& process, SmtpConnection& connection, const char* bytes, size_t length,
                        int timeLimitMs);
OperationResult SendText(ProgressReporter& process, SmtpConnection& connection, const std::string& text,
                         int timeLimitMs);
// The longest command line a server must take, CR LF included (RFC 5321).
constexpr size_t kSmtpCommandLimit = 512;
// Whether prefix + argument + suffix fits in one command line.
bool FitsCommandLine(const std::string& prefix, const std::string& argument, const std::string& suffix);
// prefix + argument + suffix with the command time limit. CR and LF are
// removed from the argument so that it cannot end the command. A command
// longer than kSmtpCommandLimit is never cut (its line end would be lost):
// nothing is sent and the result is Failed.
OperationResult SendCommand(ProgressReporter& process, SmtpConnection& connection, const std::string& prefix,
                            const std::string& argument, const std::string& suffix);

// Reads what is waiting, at most capacity bytes, after waiting up to the time
// limit for it. A peer that closed the connection gives Failed.
OperationResult Receive(ProgressReporter& process, SmtpConnection& connection, char* buffer, size_t capacity,
                        size_t* received, int timeLimitMs);

// Waits up to waitMs for the socket to become readable (or writable).
// Returns false on an error condition or a failed wait.
bool WaitForSocket(int socket, bool forWriting, int waitMs, bool* ready);
