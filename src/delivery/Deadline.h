/*
 * Measures a time budget on the steady clock from construction. The remaining time never drops
 * below zero, and each wait step is the poll step or what is left, whichever is smaller.
 */
#pragma once

#include "delivery/SmtpEnvironment.h"

#include <algorithm>
#include <chrono>

// A time budget that waits use up in poll steps of kSmtpPollStepMs.
class Deadline {
public:
    explicit Deadline(int limitMs) : end_(Clock::now() + std::chrono::milliseconds(limitMs)) {}
    int RemainingMs() const {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }
    int NextStepMs() const { return std::min(kSmtpPollStepMs, RemainingMs()); }
    bool Expired() const { return RemainingMs() == 0; }

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point end_;
};
