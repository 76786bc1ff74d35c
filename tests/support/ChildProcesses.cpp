/*
 * Forks and reaps child processes for tests: RunInChildProcesses starts every child before waiting
 * on any, so the bodies overlap, and WaitOrKill polls one child against a deadline.
 */
#include "ChildProcesses.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

bool RunInChildProcesses(int count, const std::function<int(int index)>& body) {
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t pid = fork();
        // _exit ends the child with body's result without returning into this loop or running exit
        // handlers.
        if (pid == 0) _exit(body(index));
        if (pid > 0) children.push_back(pid);
    }
    // A failed fork makes the result false even when every started child succeeds.
    bool allSucceeded = static_cast<int>(children.size()) == count;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        allSucceeded = allSucceeded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allSucceeded;
}

int WaitOrKill(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
