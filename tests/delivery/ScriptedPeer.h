#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A mail server on 127.0.0.1 that plays a fixed dialogue, one script per
// connection it accepts, and records every line the client sent.
class ScriptedPeer {
public:
    struct Step {
        enum Kind { Send, Expect, ReadData, Pause, Close, Hang } kind;
        std::string text;  // Send: bytes to send; Expect: the line must start with it
        int milliseconds = 0;
    };
    using Script = std::vector<Step>;

    static Step Send(std::string bytes) { return {Step::Send, std::move(bytes)}; }
    static Step Expect(std::string prefix) { return {Step::Expect, std::move(prefix)}; }
    static Step ReadData() { return {Step::ReadData, ""}; }
    static Step Pause(int milliseconds) { return {Step::Pause, "", milliseconds}; }
    static Step Close() { return {Step::Close, ""}; }
    // Reads and discards until the client closes (or the peer is destroyed).
    static Step Hang() { return {Step::Hang, ""}; }

    // A complete plain dialogue for a message to the given number of recipients.
    static Script Dialogue(int recipients = 1, const std::string& hello = "HELO");

    explicit ScriptedPeer(std::vector<Script> connections);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    uint16_t Port() const { return port_; }
    // Waits for the scripts to end, then gives the lines received (without
    // CR LF), the message data of each connection, the failures of the
    // scripts, and whether each connection was seen closed by the client.
    void Finish();
    // Stops waiting for connections that have not come, then as Finish.
    void Stop();
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    std::vector<std::string> failures;
    int connectionsAccepted = 0;
    int closedByClient = 0;

private:
    void Serve(std::vector<Script> connections);
    void Play(int socket, const Script& script);
    bool ReadLine(int socket, std::string* line);
    bool ReadByte(int socket, char* byte);
    void Fail(const std::string& what);

    int listener_ = -1;
    uint16_t port_ = 0;
    bool stop_ = false;
    std::mutex mutex_;
    std::thread thread_;
};
