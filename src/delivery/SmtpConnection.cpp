/*
 * Handles the byte-level side of an SMTP connection: looking up names, a non-blocking IPv4
 * connect, timed sends and receives, and closing. Each wait polls for deadline.NextStepMs() at a
 * time, so the ProgressReporter's cancel flag is checked between steps and the time limit ends the
 * loop. Once StartTls has put a TLS channel on the connection, writes, reads and the pending-byte
 * count go through that channel instead of the raw socket. Closing shuts TLS down before closing
 * the socket and frees the context last. SendAll and Receive fail on a socket of -1, so
 * ConnectAddress has to succeed before either is called.
 */
#include "delivery/SmtpConnection.h"

#include "delivery/Deadline.h"
#include "delivery/MailExchanger.h"
#include "delivery/SmtpEnvironment.h"
#include "delivery/TlsLibrary.h"
#include "store/ProgressReporter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// Makes the socket non-blocking so that connect and send return at once and the loops below do the
// waiting. The send buffer size is only a request and its failure is ignored; only the change of
// flags can fail the setup.
bool PrepareSocket(int socket) {
    int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    int sendBuffer = 32768;
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    return true;
}

// Reads and clears the socket's pending error. After a non-blocking connect turns writable, 0
// means connected and anything else is the reason it failed. If getsockopt itself fails, its errno
// is returned, so the caller still sees a non-zero value.
int SocketError(int socket) {
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0) return errno;
    return error;
}

// Closes only the descriptor and leaves any TLS channel and context alone. Setting -1 marks the
// connection closed for every later check.
void CloseSocketOnly(SmtpConnection& connection) {
    if (connection.socket >= 0) close(connection.socket);
    connection.socket = -1;
}

// Waits for a connection in progress to be made.
OperationResult AwaitConnected(ProgressReporter& process, int socket, int timeLimitMs) {
    // Writability alone does not mean the connect succeeded, so SO_ERROR decides. The deadline is
    // checked before cancel, so an expired wait reports Failed even if a cancel is also pending.
    Deadline deadline(timeLimitMs);
    for (;;) {
        bool writable = false;
        if (!WaitForSocket(socket, true, deadline.NextStepMs(), &writable)) return OperationResult::Failed;
        if (writable) return SocketError(socket) == 0 ? OperationResult::Done : OperationResult::Failed;
        if (deadline.Expired()) return OperationResult::Failed;
        if (process.IsCancelled()) return OperationResult::Cancelled;
    }
}

// One write attempt: bytes written, 0 to wait for writability, -1 to wait
// after a pause (TLS wants to read first), -2 on an error.
long WriteOnce(SmtpConnection& connection, const char* bytes, size_t length) {
    // SSL_write takes an int count, so at most 2^30 bytes go in one call; SendAll loops for the
    // rest. WANT_READ means TLS needs incoming bytes, which a poll for writability would not wait
    // for.
    if (connection.tls) {
        int chunk = static_cast<int>(std::min<size_t>(length, 1 << 30));
        int written = TlsWrite(connection.tls, bytes, chunk);
        if (written > 0) return written;
        int error = TlsGetError(connection.tls, written);
        if (error == SSL_ERROR_WANT_WRITE) return 0;
        if (error == SSL_ERROR_WANT_READ) return -1;
        return -2;
    }
    // MSG_NOSIGNAL keeps a write to a closed peer from raising SIGPIPE; the write then fails with
    // EPIPE and gives -2. A send that returns 0 also gives -2.
    ssize_t written = send(connection.socket, bytes, length, MSG_NOSIGNAL);
    if (written > 0) return written;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return -2;
}

// Waits until the socket (or the TLS channel) has bytes.
OperationResult AwaitReadable(ProgressReporter& process, SmtpConnection& connection, Deadline& deadline) {
    for (;;) {
        if (connection.socket < 0) return OperationResult::Failed;
        // Bytes already decrypted inside the TLS channel do not show on the socket, so they are
        // checked before polling. Otherwise a reply held in the TLS buffer would sit there until
        // the deadline.
        if (connection.tls && TlsPending(connection.tls) > 0) return OperationResult::Done;
        if (process.IsCancelled()) return OperationResult::Cancelled;
        bool readable = false;
        if (!WaitForSocket(connection.socket, false, deadline.NextStepMs(), &readable)) return OperationResult::Failed;
        if (readable) return OperationResult::Done;
        if (deadline.Expired()) return OperationResult::Failed;
    }
}

// Bytes waiting to be read; 0 when the peer closed the connection.
size_t BytesWaiting(SmtpConnection& connection) {
    if (connection.tls) {
        int pending = TlsPending(connection.tls);
        if (pending > 0) return static_cast<size_t>(pending);
    }
    int waiting = 0;
    // When poll has said readable, a FIONREAD count of 0 is how a peer that closed shows. With TLS
    // and nothing decrypted yet, this counts encrypted bytes on the socket; it only caps the read
    // that follows.
    if (ioctl(connection.socket, FIONREAD, &waiting) < 0 || waiting < 0) return 0;
    return static_cast<size_t>(waiting);
}

}  // namespace

SmtpConnection::~SmtpConnection() { CloseConnection(*this); }

void CloseConnection(SmtpConnection& connection) {
    if (connection.tls) {
        // A first SSL_shutdown result of 0 means our close notify went out but the peer's has not
        // yet arrived; the second call tries to take it. The channel is freed before the socket is
        // closed, and the context after that, because the channel was made from the context and
        // bound to the socket.
        if (TlsShutdown(connection.tls) == 0) TlsShutdown(connection.tls);
        TlsFreeChannel(connection.tls);
        connection.tls = nullptr;
    }
    CloseSocketOnly(connection);
    TlsFreeContext(connection.tlsContext);
    connection.tlsContext = nullptr;
}

bool WaitForSocket(int socket, bool forWriting, int waitMs, bool* ready) {
    pollfd entry{socket, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    *ready = false;
    int polled = poll(&entry, 1, waitMs);
    // EINTR is treated like a timed-out step. Both return true with *ready false, so callers loop
    // on until their own deadline.
    if (polled < 0) return errno == EINTR;
    if (polled == 0) return true;
    if (entry.revents & POLLNVAL) return false;
    // A closed or failed socket reads as readable (the read then tells) but
    // never as writable.
    if (forWriting && (entry.revents & POLLERR)) return false;
    *ready = true;
    return true;
}

// The text is split at the first colon, so "relay:2525" gives the name "relay" and port 2525. A
// port that is not a number or is outside 1..65535, as in "relay:x" or "relay:70000", gives port
// 0.
HostAddress MakeHostAddress(const std::string& hostText, uint16_t defaultPort) {
    HostAddress host;
    size_t colon = hostText.find(':');
    std::string name = hostText.substr(0, colon);
    host.port = defaultPort;
    if (colon != std::string::npos) {
        long port = std::strtol(hostText.c_str() + colon + 1, nullptr, 10);
        host.port = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
    }
    in_addr quad;
    // A dotted quad needs no lookup and yields exactly one address.
    if (inet_pton(AF_INET, name.c_str(), &quad) == 1) {
        host.addresses.push_back(quad.s_addr);
        return host;
    }
    // With a test DNS server set, one address is taken, through ResolveFirstAddress, instead of up
    // to four.
    if (!CurrentSmtpEnvironment().dnsServer.empty()) {
        uint32_t address = ResolveFirstAddress(name);
        if (address != INADDR_NONE) host.addresses.push_back(address);
        return host;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return host;
    // Only IPv4 stream results are asked for, so each ai_addr is a sockaddr_in. At most four are
    // kept, in the resolver's order.
    for (addrinfo* entry = found; entry && host.addresses.size() < 4; entry = entry->ai_next)
        host.addresses.push_back(reinterpret_cast<sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return host;
}

uint32_t ResolveFirstAddress(const std::string& name) {
    in_addr quad;
    if (inet_pton(AF_INET, name.c_str(), &quad) == 1) return quad.s_addr;
    // With a test server set, this asks QueryFirstAddress directly and never comes back through
    // MakeHostAddress. Otherwise it takes the first address of MakeHostAddress with port 0.
    if (!CurrentSmtpEnvironment().dnsServer.empty()) return QueryFirstAddress(name);
    HostAddress host = MakeHostAddress(name, 0);
    return host.addresses.empty() ? INADDR_NONE : host.addresses.front();
}

OperationResult ConnectAddressList(ProgressReporter& process, SmtpConnection& connection, const HostAddress& host,
                                   int timeLimitMs) {
    OperationResult result = OperationResult::Failed;
    // Addresses are tried in order until one gives a result other than Failed, so Cancelled also
    // stops the list. An empty list gives Failed. Each address gets the full timeLimitMs, so with
    // four addresses the total wait can reach four times the limit.
    for (uint32_t address : host.addresses) {
        result = ConnectAddress(process, connection, address, host.port, timeLimitMs);
        if (result != OperationResult::Failed) break;
    }
    return result;
}

OperationResult ConnectAddress(ProgressReporter& process, SmtpConnection& connection, uint32_t address, uint16_t port,
                               int timeLimitMs) {
    // Drops any earlier socket and TLS state, so the same connection object can be used again for
    // the next address.
    CloseConnection(connection);
    connection.socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection.socket < 0) return OperationResult::Failed;
    // INADDR_NONE, the failed-lookup value of ResolveFirstAddress, is refused only after the
    // socket exists, so the socket is closed here.
    if (!PrepareSocket(connection.socket) || address == INADDR_NONE) {
        CloseSocketOnly(connection);
        return OperationResult::Failed;
    }
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(port);
    peer.sin_addr.s_addr = address;
    // An immediate 0 means connected. The usual result for a non-blocking socket is EINPROGRESS,
    // which is handled by waiting.
    if (connect(connection.socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return OperationResult::Done;
    OperationResult result =
        errno == EINPROGRESS ? AwaitConnected(process, connection.socket, timeLimitMs) : OperationResult::Failed;
    // After the socket has been made, any result other than Done leaves connection.socket at -1.
    if (result != OperationResult::Done) CloseSocketOnly(connection);
    return result;
}

OperationResult SendAll(ProgressReporter& process, SmtpConnection& connection, const char* bytes, size_t length,
                        int timeLimitMs) {
    Deadline deadline(timeLimitMs);
    size_t position = 0;
    for (;;) {
        // Cancel is checked before completion, so a cancel raised during the last write still
        // reports Cancelled. The deadline covers the whole buffer, not each write.
        if (process.IsCancelled()) return OperationResult::Cancelled;
        if (position >= length) return OperationResult::Done;
        if (connection.socket < 0) return OperationResult::Failed;
        long written = WriteOnce(connection, bytes + position, length - position);
        if (written > 0) {
            position += static_cast<size_t>(written);
            continue;
        }
        if (written == -2) return OperationResult::Failed;
        // -1 means TLS needs incoming bytes, which the writability poll below would not wait for,
        // so a 10 ms sleep paces the retry.
        if (written == -1) process.Sleep(10);
        if (deadline.Expired()) return OperationResult::Failed;
        bool writable = false;
        // The writable flag is not used here: the poll only spaces out the retries, and a
        // timed-out step loops back to write again.
        if (!WaitForSocket(connection.socket, true, deadline.NextStepMs(), &writable)) return OperationResult::Failed;
    }
}

OperationResult SendText(ProgressReporter& process, SmtpConnection& connection, const std::string& text,
                         int timeLimitMs) {
    return SendAll(process, connection, text.data(), text.size(), timeLimitMs);
}

// Example: "MAIL FROM:<" (11 bytes) + a 499-byte address + ">\r\n" (3 bytes) = 513, which is over
// 512 and is refused.
bool FitsCommandLine(const std::string& prefix, const std::string& argument, const std::string& suffix) {
    return prefix.size() + argument.size() + suffix.size() <= kSmtpCommandLimit;
}

OperationResult SendCommand(ProgressReporter& process, SmtpConnection& connection, const std::string& prefix,
                            const std::string& argument, const std::string& suffix) {
    std::string cleanArgument = argument;
    // Line breaks are removed before the length check, so the check measures exactly what is sent.
    std::erase_if(cleanArgument, [](char c) { return c == '\r' || c == '\n'; });
    if (!FitsCommandLine(prefix, cleanArgument, suffix)) return OperationResult::Failed;
    std::string command = prefix + cleanArgument + suffix;
    return SendText(process, connection, command, CurrentSmtpEnvironment().limits.command);
}

OperationResult Receive(ProgressReporter& process, SmtpConnection& connection, char* buffer, size_t capacity,
                        size_t* received, int timeLimitMs) {
    *received = 0;
    Deadline deadline(timeLimitMs);
    for (;;) {
        // Returns after one successful read, so a reply may arrive in several chunks that the
        // caller gathers.
        if (auto waited = AwaitReadable(process, connection, deadline); waited != OperationResult::Done) return waited;
        size_t waiting = BytesWaiting(connection);
        // Readable with nothing waiting means the peer has closed.
        if (waiting == 0) return OperationResult::Failed;
        size_t wanted = std::min(capacity, waiting);
        if (!connection.tls) {
            ssize_t read = recv(connection.socket, buffer, wanted, 0);
            if (read <= 0) return OperationResult::Failed;
            *received = static_cast<size_t>(read);
            return OperationResult::Done;
        }
        int read = TlsRead(connection.tls, buffer, static_cast<int>(std::min<size_t>(wanted, 1 << 30)));
        if (read > 0) {
            *received = static_cast<size_t>(read);
            return OperationResult::Done;
        }
        int error = TlsGetError(connection.tls, read);
        bool interrupted = error == SSL_ERROR_SYSCALL && errno == EINTR;
        // WANT_READ means the TLS record on the socket is still incomplete. An interrupted system
        // call is retried the same way. Both go back to waiting within the same deadline.
        if (error != SSL_ERROR_WANT_READ && !interrupted) return OperationResult::Failed;
        if (deadline.Expired()) return OperationResult::Failed;
    }
}
