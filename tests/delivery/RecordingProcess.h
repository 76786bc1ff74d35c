/*
 * Stands in for the progress and cancel interface during tests, keeping every error, status line
 * and progress value for later checks. A cancel can be switched on at once through cancelled, or
 * set for later with CancelAfter; IsCancelled then turns it on at the first check past that
 * moment.
 */
#pragma once

#include "store/ProgressReporter.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A process interface that records what the user would see and can be told
// to report a cancel from a given moment on.
class RecordingProcess : public ProgressReporter {
public:
    bool IsCancelled() override {
        ++cancelChecks;
        // Once the deadline has passed the flag stays set, so later checks keep reporting a
        // cancel.
        if (cancelAt && std::chrono::steady_clock::now() >= *cancelAt) cancelled = true;
        return cancelled;
    }
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void SetStatusText(const std::string& text, int line) override { status[line == 0 ? 0 : 1] = text; }
    void SetProgress(double fraction) override { progress.push_back(fraction); }
    void BeginProgress() override {}
    void EndProgress() override {}

    void CancelAfter(int milliseconds) {
        cancelAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    std::string LastError() const { return errors.empty() ? "" : errors.back(); }

    std::vector<std::string> errors;
    std::string status[2];
    std::vector<double> progress;
    // Atomic, so that code on another thread may set or read it.
    std::atomic<bool> cancelled{false};
    long cancelChecks = 0;
    std::optional<std::chrono::steady_clock::time_point> cancelAt;
};
