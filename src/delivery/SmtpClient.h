#pragma once

#include "delivery/EmailMessage.h"

#include <string>

class ProgressReporter;
struct SmtpConnection;

// A message with the server settings it is sent with.
struct SmtpSendJob : EmailMessage {
    std::string host;      // "name" or "name:port"; empty: deliver directly
    std::string userName;  // empty: no authentication
    std::string password;
    bool sendDirectIfDown = false;  // deliver directly when the server cannot be reached
    bool useTls = false;            // STARTTLS when the server offers it; no login without it
};

// Delivers the job through its server, or directly to each recipient
// domain's mail exchanger. Talks to the user only through the process: two
// status lines, progress, the cancel flag and error messages. An address that
// would make a command longer than an SMTP command line is refused before
// connecting; with useTls the password is sent only over TLS.
// Failed with the message shown.
OperationResult SendViaSmtp(ProgressReporter& process, const SmtpSendJob& job);

// Reads one reply (continuation lines "250-..." are passed over); *code is
// the number of its last line. With text, the reply text after the first ":"
// of each received chunk, CR removed, at most 259 bytes.
OperationResult ReadSmtpReply(ProgressReporter& process, SmtpConnection& connection, int* code,
                              std::string* text = nullptr);
// The same, telling whether a line of the reply offers STARTTLS.
OperationResult ReadEhloReply(ProgressReporter& process, SmtpConnection& connection, bool* startTlsOffered, int* code);
