#pragma once

#include <string>
#include <vector>

#include "store/ProgressReporter.h"

// A process interface for tests: records what the process shows and cancels
// once IsCancelled has been asked `cancelAfter` times (never when negative).
class RecordingProcess : public ProgressReporter {
public:
    explicit RecordingProcess(int cancelAfter = -1) : cancelAfter_(cancelAfter) {}

    bool IsCancelled() override {
        ++cancelQuestions;
        return cancelAfter_ >= 0 && cancelQuestions > cancelAfter_;
    }
    void Sleep(int) override {}
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void SetStatusText(const std::string& text, int line) override {
        statusLines.push_back(std::to_string(line) + ":" + text);
    }
    void SetProgress(double) override {}
    void BeginProgress() override { ++progressDepth; }
    void EndProgress() override { --progressDepth; }

    int cancelQuestions = 0;
    int progressDepth = 0;  // 0 again once every BeginProgress was ended
    std::vector<std::string> errors;
    std::vector<std::string> statusLines;

private:
    int cancelAfter_;
};
