#include "XvfbServer.h"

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

// Whether the child ended within budgetMs (reaped); a negative budget waits without end.
bool WaitForExit(pid_t pid, int budgetMs) {
    constexpr int kStepMs = 10;
    for (int waited = 0; budgetMs < 0 || waited <= budgetMs; waited += kStepMs) {
        int status = 0;
        pid_t done = waitpid(pid, &status, budgetMs < 0 ? 0 : WNOHANG);
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        if (done < 0 && errno != EINTR) return false;
        if (done == 0) usleep(kStepMs * 1000);
    }
    return false;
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
        std::string fd = std::to_string(pipeFds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    std::string number = pid_ > 0 ? ReadDisplayNumber(pipeFds[0]) : "";
    close(pipeFds[0]);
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
    constexpr int kTerminateGraceMs = 5000;
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, kTerminateGraceMs)) {
        kill(pid_, SIGKILL);
        WaitForExit(pid_, -1);
    }
    pid_ = -1;
}

bool XvfbServer::Xdotool(const std::string& arguments) const {
    return Running() && RunCommand("DISPLAY=" + display_ + " xdotool " + arguments) == 0;
}
