#include "delivery/Sendmail.h"

#include "delivery/EmailMessage.h"
#include "store/ProgressReporter.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kCannotStart =
    "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP email option "
    "using Email Settings.";

// Starts the tool with its standard input on a new pipe; -1 when it cannot be started.
pid_t StartSendmail(const std::string& sender, int* input) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Without a sender the tool supplies the user's own address: "-f" with an
    // empty argument would make an empty envelope sender.
    std::vector<std::string> words = {"sendmail"};
    if (!sender.empty()) words.insert(words.end(), {"-f", sender});
    words.insert(words.end(), {"-oi", "-t"});
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, "sendmail", &actions, nullptr, arguments.data(), environ) != 0 &&
        posix_spawn(&child, "/usr/sbin/sendmail", &actions, nullptr, arguments.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return -1;
    }
    *input = ends[1];
    return child;
}

// Waits for the tool to end with a cancel check (which handles events) every
// 20 ms; a cancel stops it.
OperationResult AwaitExit(ProgressReporter& process, pid_t child, int* status) {
    for (;;) {
        pid_t ended = waitpid(child, status, WNOHANG);
        if (ended == child) return OperationResult::Done;
        if (ended < 0) return OperationResult::Failed;
        if (process.IsCancelled()) {
            kill(child, SIGTERM);
            waitpid(child, status, 0);
            return OperationResult::Cancelled;
        }
        usleep(20000);
    }
}

}  // namespace

OperationResult SendViaSendmail(ProgressReporter& process, const EmailMessage& message) {
    process.SetStatusText("Sending Email", 0);
    process.SetStatusText(message.recipients, 1);
    int input = -1;
    pid_t child = StartSendmail(message.sender, &input);
    if (child < 0) {
        process.ShowError(kCannotStart);
        return OperationResult::Failed;
    }
    OperationResult written = WriteMailToPipe(process, message, input);
    // A cancelled message must not go out cut short: the tool is stopped
    // before it can see the end of its input.
    if (written == OperationResult::Cancelled) kill(child, SIGTERM);
    close(input);
    int status = 0;
    OperationResult waited = AwaitExit(process, child, &status);
    if (written == OperationResult::Cancelled || waited == OperationResult::Cancelled)
        return OperationResult::Cancelled;
    if (written == OperationResult::Failed || waited == OperationResult::Failed || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "it was stopped";
        process.ShowError("The unix \"sendmail\" tool did not accept the email (" + how +
                          "). We suggest you try selecting the SMTP email option using Email Settings.");
        return OperationResult::Failed;
    }
    return OperationResult::Done;
}
