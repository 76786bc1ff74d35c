#pragma once

#include <string>

#include "store/OperationResult.h"

class ProgressReporter;
struct SmtpConnection;
struct ssl_st;
struct ssl_ctx_st;

// The TLS channel of the SMTP client, over the system's OpenSSL loaded at run
// time (libcrypto.so.3 and libssl.so.3, else the 1.1 pair). Every function is
// looked up by name on its first call and is optional: a missing one makes its
// wrapper return a failure value instead of calling through an empty pointer.

// Whether the libraries can be loaded; *libraryName gets the libssl loaded.
bool FindTlsLibraries(std::string* libraryName);

// Loads, initialises and sets up the library's locking once per process.
// Safe to call from any thread.
bool InitTls();

// Client handshake on the connected socket of the connection. The server's
// certificate is verified against the system trust store (SSL_CERT_FILE and
// SSL_CERT_DIR are honoured) and must name serverName (a host name, or the
// dotted quad that was connected); the name is also sent as SNI. Waits in
// poll steps with a cancel check, bounded by the handshake time limit.
// Done when encrypted; Failed with *failureReason saying why;
// on failure the TLS objects are released and the connection stays plain.
OperationResult StartTls(ProgressReporter& process, SmtpConnection& connection, const std::string& serverName,
                         std::string* failureReason);

// Thin wrappers over the channel operations.
int TlsPending(ssl_st* channel);
int TlsRead(ssl_st* channel, void* buffer, int length);
int TlsWrite(ssl_st* channel, const void* bytes, int length);
int TlsGetError(ssl_st* channel, int returnCode);
int TlsShutdown(ssl_st* channel);
void TlsFreeChannel(ssl_st* channel);
void TlsFreeContext(ssl_ctx_st* context);
