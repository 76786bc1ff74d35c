/*
 * Starts and stops the outside peers the delivery tests talk to, and creates the test certificates
 * once per run. The peers are a Python SMTP server and dnsmasq, each run as a child through
 * ChildProcess. SmtpTestServer gives its child an output folder plus certificate and login
 * options, and learns the port from the first line the child prints. It later reads received
 * messages and the transcript from numbered files in that folder. DnsTestServer picks a free UDP
 * port, starts dnsmasq with the given records plus a probe name, and waits until the client's own
 * resolver answers that probe. ScopedSmtpEnvironment installs short time limits and a fixed local
 * host name, and puts the environment back on destruction.
 */
#include "TestPeers.h"

#include "delivery/MailExchanger.h"
#include "support/TempHome.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The scripts the peers run sit in the source tree named by SW_SOURCE_DIR.
std::string TestsFolder() { return std::string(SW_SOURCE_DIR) + "/tests/delivery"; }

}  // namespace

// Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The socket
// is then closed so that a peer can bind the port itself.
uint16_t UnusedLoopbackPort(int socketType) {
    int probe = socket(AF_INET, socketType | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

std::string MakeTempFolder() {
    // mkdtemp replaces the XXXXXX inside pattern's own buffer, so pattern then holds the created
    // path. On failure the result is an empty string.
    std::string pattern = (fs::temp_directory_path() / "swdelivery.XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : "";
}

std::string FileText(const std::string& path) { return ReadFileBytes(path); }

const TestCertificates& Certificates() {
    // The static pointer is initialised only on the first call. The object is never deleted, so
    // the atexit handler can still reach it through Certificates().
    static TestCertificates* made = [] {
        auto* certificates = new TestCertificates;
        certificates->folder = MakeTempFolder();
        certificates->ca = certificates->folder + "/ca.pem";
        // The script writes ca.pem and the .pem/.key pairs that Cert and Key name into the folder.
        RunCommand(TestsFolder() + "/make_test_certificates.sh " + certificates->folder);
        // Registered once the folder exists, so at exit it removes the folder and everything the
        // script wrote. Errors are ignored.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Certificates().folder, ignored);
        });
        return certificates;
    }();
    return *made;
}

ScopedSmtpEnvironment::ScopedSmtpEnvironment() {
    // Short limits keep the refused and broken sessions in the tests quick to fail.
    SmtpTimeLimits& limits = environment_.limits;
    limits.connectConfiguredHost = 1500;
    limits.connectSecondPort = 1000;
    limits.connectDirect = 1500;
    limits.command = 2000;
    limits.bodyLine = 2000;
    limits.replyChunk = 1500;
    limits.tlsHandshake = 3000;
    // The client greets with this fixed name, and the tests look for it in the server's helo
    // field.
    environment_.localHostName = "client.stintwise.test";
    // Applied at once, so the limits hold from construction. Later changes made through Get() need
    // another Apply.
    Apply();
}

ScopedSmtpEnvironment::~ScopedSmtpEnvironment() { ResetSmtpEnvironment(); }

void ScopedSmtpEnvironment::Apply() { SetSmtpEnvironmentForTesting(environment_); }

ChildProcess::ChildProcess(const std::vector<std::string>& arguments, bool withPipes, const std::string& errorLog) {
    int toChild[2] = {-1, -1}, fromChild[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Pipes are made only when asked for. O_CLOEXEC keeps the parent's ends out of the child,
    // while the dup2 copies onto standard input and output are created without that flag and
    // survive exec.
    if (withPipes && pipe2(toChild, O_CLOEXEC) == 0 && pipe2(fromChild, O_CLOEXEC) == 0) {
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    }
    // The child's standard error goes to this file, which is truncated at each start. Otherwise
    // the child shares the test's standard error.
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    // posix_spawn needs a null-terminated char* array, and the strings in arguments stay alive for
    // the call. argv[0] must be a full path, because posix_spawn does no PATH search.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // On failure pid_ is -1, so Stop and Terminate do nothing.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends. The child then sees end of input once input_ closes, and
    // ReadLine sees end of file once the child exits.
    if (withPipes) {
        close(toChild[0]);
        close(fromChild[1]);
        input_ = toChild[1];
        output_ = fromChild[0];
    }
}

ChildProcess::~ChildProcess() {
    Stop();
    if (output_ >= 0) close(output_);
}

// Reads one byte at a time up to a newline, which is dropped. It stops early and returns what it
// has on a poll timeout, on end of file or on a read error. The time limit applies to each byte,
// not to the whole line.
std::string ChildProcess::ReadLine(int timeoutMs) {
    std::string line;
    pollfd entry{output_, POLLIN, 0};
    char byte;
    while (output_ >= 0 && poll(&entry, 1, timeoutMs) > 0 && read(output_, &byte, 1) == 1 && byte != '\n') line += byte;
    return line;
}

void ChildProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

// Sends SIGTERM first, then Stop reaps the child, usually at its first waitpid check.
void ChildProcess::Terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    Stop();
}

// Closing the input first lets a child that ends on end of input exit by itself. Stop then checks
// every 20 ms, up to 150 times (3000 ms), before sending SIGTERM and waiting with blocking. pid_
// is -1 afterwards, so repeated calls do nothing, as when the destructor runs after Terminate.
void ChildProcess::Stop() {
    CloseInput();
    if (pid_ <= 0) return;
    int status = 0;
    for (int waited = 0; waited < 3000; waited += 20) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

SmtpTestServer::SmtpTestServer(const Options& options) : folder_(MakeTempFolder()) {
    std::vector<std::string> arguments = {"/usr/bin/python3", TestsFolder() + "/smtp_server.py", "--out", folder_};
    // Without a certificate the server is started with no --cert, so it offers no STARTTLS.
    // Without a user it asks for no login.
    if (!options.certificate.empty()) {
        const TestCertificates& certificates = Certificates();
        arguments.insert(arguments.end(), {"--cert", certificates.Cert(options.certificate), "--key",
                                           certificates.Key(options.certificate)});
    }
    if (!options.user.empty())
        arguments.insert(arguments.end(), {"--user", options.user, "--password", options.password});
    // The server's own log (sessions the tests break on purpose) stays out of the test output.
    process_ = new ChildProcess(arguments, true, folder_ + "/server.log");
    // The server prints its port as the first line of standard output, and each byte may take up
    // to 15 s. A missing or non-numeric line makes atoi return 0, which the tests check as a
    // failed start.
    port_ = static_cast<uint16_t>(std::atoi(process_->ReadLine(15000).c_str()));
}

SmtpTestServer::~SmtpTestServer() {
    // Deleting the process stops the server before its folder is removed.
    delete process_;
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<SmtpTestServer::Message> SmtpTestServer::Messages() const {
    std::vector<Message> messages;
    // Messages are numbered from 1 and read until the first number without a .json file, so a gap
    // ends the list. Each entry holds data, envelope and file path, in the order of Message's
    // fields.
    for (int number = 1; fs::exists(folder_ + "/" + std::to_string(number) + ".json"); ++number) {
        std::string base = folder_ + "/" + std::to_string(number);
        messages.push_back({FileText(base + ".eml"), FileText(base + ".json"), base + ".eml"});
    }
    return messages;
}

std::string SmtpTestServer::Transcript() const { return FileText(folder_ + "/transcript.log"); }

std::string ParsedByPython(const std::string& messageFile) {
    std::string output;
    // The script and message paths are put in single quotes for the shell that popen runs, and the
    // whole output is read until end of file.
    FILE* pipe =
        popen(("/usr/bin/python3 '" + TestsFolder() + "/parse_message.py' '" + messageFile + "'").c_str(), "r");
    if (!pipe) return "(python3 did not start)";
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    pclose(pipe);
    return output;
}

// port_ is set in the initialiser list, so the --port argument below can use it.
DnsTestServer::DnsTestServer(const std::vector<std::string>& records) : port_(UnusedLoopbackPort(SOCK_DGRAM)) {
    // --conf-file=/dev/null, --no-resolv and --no-hosts leave dnsmasq with only the records on its
    // command line. --keep-in-foreground keeps it as the process ChildProcess started and waits
    // for.
    std::vector<std::string> arguments = {"/usr/sbin/dnsmasq",
                                          "--keep-in-foreground",
                                          "--conf-file=/dev/null",
                                          "--no-resolv",
                                          "--no-hosts",
                                          "--no-poll",
                                          "--pid-file=",
                                          "--listen-address=127.0.0.1",
                                          "--bind-interfaces",
                                          "--port=" + std::to_string(port_),
                                          "--user=root",
                                          "--log-facility=/dev/null"};
    arguments.insert(arguments.end(), records.begin(), records.end());
    // The probe name is added to every record set, so readiness can be tested whatever the
    // caller's records are.
    arguments.push_back("--host-record=ready.probe,127.0.0.1");
    process_ = new ChildProcess(arguments, false);
    // Ready once it answers: every record set has an address to ask for.
    SmtpEnvironment environment = CurrentSmtpEnvironment();
    // Points the client's resolver at dnsmasq only for the probe, then sets the previous
    // environment back. It makes up to 50 tries 50 ms apart, about 2.5 s in all, and 0xffffffff
    // counts as no answer. The constructor returns even if no answer ever arrives.
    SmtpEnvironment probing = environment;
    probing.dnsServer = "127.0.0.1";
    probing.dnsPort = port_;
    SetSmtpEnvironmentForTesting(probing);
    for (int tries = 0; tries < 50; ++tries) {
        if (QueryFirstAddress("ready.probe") != 0xffffffffu) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    SetSmtpEnvironmentForTesting(environment);
}

DnsTestServer::~DnsTestServer() {
    // There is no input pipe whose closing could end dnsmasq, so Terminate sends SIGTERM at once
    // instead of waiting out Stop's 3 s.
    process_->Terminate();
    delete process_;
}
