#pragma once

#include <string>

#include "store/OperationResult.h"

// What a long operation (a "process": totals, exports, sending, folder copies)
// uses to talk to the progress dialog that runs it. The operation runs on the
// user-interface thread; IsCancelled and Sleep handle pending events.
// Processes end with an OperationResult; Failed means the message was
// already shown through ShowError.
class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    virtual bool IsCancelled() = 0;
    // Waits the given milliseconds while handling events; ends early on cancel.
    virtual void Sleep(int milliseconds) = 0;
    virtual void ShowError(const std::string& message) = 0;
    // line 0: upper status line, 1: lower status line.
    virtual void SetStatusText(const std::string& text, int line = 0) = 0;
    virtual void SetProgress(double fraction) = 0;  // 0.0 to 1.0
    // The bar shows activity without a fraction until EndProgress.
    virtual void BeginProgress() = 0;
    virtual void EndProgress() = 0;
};

// Does nothing and never cancels: for running a process without a dialog
// (the command line, tests).
class SilentProgress : public ProgressReporter {
public:
    bool IsCancelled() override { return false; }
    void Sleep(int) override {}
    void ShowError(const std::string&) override {}
    void SetStatusText(const std::string&, int) override {}
    void SetProgress(double) override {}
    void BeginProgress() override {}
    void EndProgress() override {}
};
