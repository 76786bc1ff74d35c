/*
 * Starts Xvfb in a forked child, reads the display number it writes into a pipe passed by
 * -displayfd, and points DISPLAY at ":N". The destructor stops the child and then restores the
 * saved DISPLAY, or unsets it when there was none. Stop sets pid_ to -1, so Running turns false
 * and a second Stop does nothing.
 */
#include "XvfbServer.h"

#include "ChildProcesses.h"
#include "TempHome.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    // The budget applies to each character: 20 seconds of silence, an error or a closed pipe
    // before the newline gives "", which the constructor treats as failure.
    constexpr int kStartBudgetMs = 20000;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, kStartBudgetMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "";
        char c = 0;
        ssize_t got = read(fd, &c, 1);
        if (got <= 0) return "";
        if (c == '\n') return number;
        number += c;
    }
}

}  // namespace

XvfbServer::XvfbServer() {
    const char* display = std::getenv("DISPLAY");
    hadDisplay_ = display != nullptr;
    if (display) savedDisplay_ = display;

    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        close(pipeFds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // The write end stays open across exec, so Xvfb can write the number into that descriptor.
        std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent closes its copy of the write end, so read sees end of file if Xvfb exits without
    // writing.
    close(pipeFds[1]);
    std::string number = pid_ > 0 ? ReadDisplayNumber(pipeFds[0]) : "";
    close(pipeFds[0]);
    // A failed fork leaves pid_ negative and number empty, so Stop returns at once.
    if (number.empty()) {
        Stop();
        return;
    }
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    Stop();
    if (hadDisplay_)
        setenv("DISPLAY", savedDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

void XvfbServer::Stop() {
    if (pid_ <= 0) return;
    // Xvfb can miss a SIGTERM that comes just before it goes to sleep waiting
    // for clients, and then sleeps on: after a grace time it is killed.
    kill(pid_, SIGTERM);
    WaitOrKill(pid_, std::chrono::seconds(5));
    pid_ = -1;
}

bool XvfbServer::Xdotool(const std::string& arguments) const {
    return Running() && RunCommand("DISPLAY=" + display_ + " xdotool " + arguments) == 0;
}
