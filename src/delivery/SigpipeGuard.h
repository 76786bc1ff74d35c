#pragma once

#include <csignal>
#include <ctime>
#include <pthread.h>

// Keeps a write to a peer that has gone away (a closed socket under TLS, the
// pipe of a mail tool that has ended) from killing the process with SIGPIPE:
// the signal is blocked on this thread for the guard's life and a SIGPIPE
// raised meanwhile is consumed, so the write just fails with EPIPE.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipeOnly_);
        sigaddset(&pipeOnly_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeOnly_, &previous_);
    }
    ~SigpipeGuard() {
        if (!wasPending_) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                timespec noWait{0, 0};
                sigtimedwait(&pipeOnly_, nullptr, &noWait);
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipeOnly_;
    sigset_t previous_;
    bool wasPending_ = false;
};
