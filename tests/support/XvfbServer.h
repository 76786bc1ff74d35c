#pragma once

#include <string>
#include <sys/types.h>

// A real X server (Xvfb) for one test, on a display number that Xvfb picks
// itself among the free ones (-displayfd), reachable only through its local
// socket (-nolisten tcp). While it runs, DISPLAY names it; the previous value
// comes back when it is stopped.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }  // ":N"
    // Ends the server now (a test of a server going away).
    void Stop();

    // Runs xdotool with the given arguments against this server; true when it
    // exits with status 0.
    bool Xdotool(const std::string& arguments) const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string savedDisplay_;
    bool hadDisplay_ = false;
};
