#pragma once

#include "delivery/SmtpEnvironment.h"

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Test certificates made once per run by make_test_certificates.sh with the
// openssl command: a CA and server certificates it signed.
struct TestCertificates {
    std::string folder;
    std::string ca;
    std::string Cert(const std::string& name) const { return folder + "/" + name + ".pem"; }
    std::string Key(const std::string& name) const { return folder + "/" + name + ".key"; }
};
const TestCertificates& Certificates();

// Short time limits and a fixed HELO name for the duration of a test; the
// environment is put back on destruction.
class ScopedSmtpEnvironment {
public:
    ScopedSmtpEnvironment();
    ~ScopedSmtpEnvironment();
    SmtpEnvironment& Get() { return environment_; }
    void Apply();

private:
    SmtpEnvironment environment_;
};

// A second process with pipes to its standard input and output.
class ChildProcess {
public:
    // errorLog: a file for its standard error; empty keeps the test's.
    ChildProcess(const std::vector<std::string>& arguments, bool withPipes, const std::string& errorLog = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Running() const { return pid_ > 0; }
    std::string ReadLine(int timeoutMs);  // from its standard output
    void CloseInput();
    void Stop();       // closes its input, then ends it with SIGTERM when still running after a while
    void Terminate();  // SIGTERM at once

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

// The real SMTP server (tests/delivery/smtp_server.py under /usr/bin/python3).
class SmtpTestServer {
public:
    struct Options {
        std::string certificate;  // name in Certificates(); empty: no STARTTLS
        std::string user;
        std::string password;
    };
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    uint16_t Port() const { return port_; }

    struct Message {
        std::string data;      // as received, dots removed
        std::string envelope;  // JSON: mail_from, rcpt_tos, authenticated, tls, helo
        std::string file;      // where data is kept while the server lives
    };
    std::vector<Message> Messages() const;
    // The server's log of every line it read from clients and its replies.
    std::string Transcript() const;

private:
    std::string folder_;
    ChildProcess* process_ = nullptr;
    uint16_t port_ = 0;
};

// dnsmasq on 127.0.0.1 serving only the records given as its options
// (--mx-host=..., --host-record=...).
class DnsTestServer {
public:
    explicit DnsTestServer(const std::vector<std::string>& records);
    ~DnsTestServer();
    uint16_t Port() const { return port_; }

private:
    ChildProcess* process_ = nullptr;
    uint16_t port_ = 0;
};

// A message file as Python's email parser reads it (parse_message.py):
// "subject=...", "to=..." per address and "file=..." per attachment, one a line.
std::string ParsedByPython(const std::string& messageFile);

std::string MakeTempFolder();
// A port on 127.0.0.1 that nobody listens on (SOCK_STREAM or SOCK_DGRAM).
uint16_t UnusedLoopbackPort(int socketType);
std::string FileText(const std::string& path);
