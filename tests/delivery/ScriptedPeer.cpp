#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

// The steps run as greeting, hello, MAIL FROM, then one RCPT and reply pair per recipient, then
// the fixed tail. Dialogue(2) therefore puts the second recipient's reply at index 8.
ScriptedPeer::Script ScriptedPeer::Dialogue(int recipients, const std::string& hello) {
    Script script = {Send("220 peer ready\r\n"), Expect(hello), Send("250 hello\r\n"), Expect("MAIL FROM:<"),
                     Send("250 sender ok\r\n")};
    for (int index = 0; index < recipients; ++index) {
        script.push_back(Expect("RCPT TO:<"));
        script.push_back(Send("250 recipient ok\r\n"));
    }
    for (Step step : {Expect("DATA"), Send("354 go on\r\n"), ReadData(), Send("250 queued\r\n"), Expect("QUIT"),
                      Send("221 bye\r\n"), Hang()})
        script.push_back(step);
    return script;
}

ScriptedPeer::ScriptedPeer(std::vector<Script> connections) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is zero in the value-initialised address, so the kernel picks a free port, which
    // getsockname reads back.
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 8);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The thread starts last, so listener_ and port_ are already set when Serve uses them.
    thread_ = std::thread(&ScriptedPeer::Serve, this, std::move(connections));
}

ScriptedPeer::~ScriptedPeer() {
    // The thread must end before the listener it polls is closed.
    Stop();
    close(listener_);
}

void ScriptedPeer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    if (thread_.joinable()) thread_.join();
}

void ScriptedPeer::Finish() {
    if (thread_.joinable()) thread_.join();
}

void ScriptedPeer::Fail(const std::string& what) { failures.push_back(what); }

// A timeout or a failed accept ends Serve, so any later scripts are never played.
void ScriptedPeer::Serve(std::vector<Script> connections) {
    for (const Script& script : connections) {
        // A client that never comes is given up after a few seconds.
        pollfd entry{listener_, POLLIN, 0};
        for (int waited = 0;; waited += 50) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_ || waited > 5000) return;
            }
            if (poll(&entry, 1, 50) > 0) break;
        }
        int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        ++connectionsAccepted;
        // The entry is added before Play so that ReadData can append to messages.back(), giving
        // one entry per accepted connection.
        messages.emplace_back();
        Play(client, script);
        close(client);
    }
}

bool ScriptedPeer::ReadByte(int socket, char* byte) {
    pollfd entry{socket, POLLIN, 0};
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) return false;
        }
        if (poll(&entry, 1, 50) <= 0) continue;
        // A recv that does not return one byte, whether an orderly close or an error, counts as
        // the client closing.
        if (recv(socket, byte, 1, 0) == 1) return true;
        ++closedByClient;
        return false;
    }
}

bool ScriptedPeer::ReadLine(int socket, std::string* line) {
    line->clear();
    char byte;
    while (ReadByte(socket, &byte)) {
        if (byte == '\n') {
            // Only a CR at the very end is stripped. If input ends first, false is returned with
            // the partial line left in line.
            if (!line->empty() && line->back() == '\r') line->pop_back();
            return true;
        }
        *line += byte;
    }
    return false;
}

void ScriptedPeer::Play(int socket, const Script& script) {
    std::string line;
    for (const Step& step : script) {
        switch (step.kind) {
            // MSG_NOSIGNAL stops a client that has already closed from raising SIGPIPE. The send
            // result is ignored.
            case Step::Send: send(socket, step.text.data(), step.text.size(), MSG_NOSIGNAL); break;
            case Step::Expect:
                if (!ReadLine(socket, &line)) return Fail("connection ended while expecting " + step.text);
                // The line is recorded before the prefix check, so a mismatched line still appears
                // in lines.
                lines.push_back(line);
                if (line.rfind(step.text, 0) != 0) return Fail("expected " + step.text + ", got " + line);
                break;
            case Step::ReadData:
                while (ReadLine(socket, &line) && line != ".") messages.back() += line + "\r\n";
                break;
            case Step::Pause: std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds)); break;
            case Step::Close: return;
            case Step::Hang: {
                char byte;
                while (ReadByte(socket, &byte)) {
                }
                return;
            }
        }
    }
}
