#pragma once

#include "store/ProgressReporter.h"

#include <csignal>
#include <string>

// Runs a process (sending, exports) on the terminal: each new status line is
// printed on stdout as it is set, errors go to stderr, and Ctrl+C (SIGINT)
// is the Cancel button while the object lives.
class ConsoleProcess : public ProgressReporter {
public:
    ConsoleProcess();
    ~ConsoleProcess() override;
    ConsoleProcess(const ConsoleProcess&) = delete;
    ConsoleProcess& operator=(const ConsoleProcess&) = delete;

    bool IsCancelled() override;
    void Sleep(int milliseconds) override;
    void ShowError(const std::string& message) override;
    void SetStatusText(const std::string& text, int line = 0) override;
    void SetProgress(double) override {}
    void BeginProgress() override {}
    void EndProgress() override {}

private:
    std::string shown_[2];
    struct sigaction previous_ {};
};
