#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_eventLoopRunning = 0;

void OnTerminationSignal(int signalNumber) {
    if (!g_eventLoopRunning) _exit(0);
    int saved = errno;
    char byte = static_cast<char>(signalNumber);
    (void)!write(g_signalPipe[1], &byte, 1);
    errno = saved;
}
}  // namespace

void InstallTerminationHandlers() {
    std::signal(SIGPIPE, SIG_IGN);
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) g_signalPipe[0] = g_signalPipe[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void QuitEventLoopOnTermination() {
    if (g_signalPipe[0] < 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        // exit() ends every running event loop, a modal dialog's too, and
        // unlike quit() does not ask the windows whether they may close.
        QCoreApplication::exit(0);
    });
    // quit() does nothing before exec() runs, so the flag is raised from inside the loop.
    QTimer::singleShot(0, [] { g_eventLoopRunning = 1; });
}
