#include "ChildProcesses.h"

#include <sys/wait.h>
#include <unistd.h>
#include <vector>

bool RunInChildProcesses(int count, const std::function<int(int index)>& body) {
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        pid_t pid = fork();
        if (pid == 0) _exit(body(index));
        if (pid > 0) children.push_back(pid);
    }
    bool allSucceeded = static_cast<int>(children.size()) == count;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        allSucceeded = allSucceeded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allSucceeded;
}
