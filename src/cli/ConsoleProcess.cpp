#include "cli/ConsoleProcess.h"

#include <cstdio>
#include <ctime>

namespace {
volatile std::sig_atomic_t interrupted = 0;
void NoteInterrupt(int) { interrupted = 1; }
}  // namespace

ConsoleProcess::ConsoleProcess() {
    // Cleared so that a Ctrl+C during an earlier object's life does not cancel this one.
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
}

ConsoleProcess::~ConsoleProcess() { sigaction(SIGINT, &previous_, nullptr); }

bool ConsoleProcess::IsCancelled() { return interrupted != 0; }

void ConsoleProcess::Sleep(int milliseconds) {
    // Sleep counts whole 50 ms steps, so a 120 ms request sleeps three steps (150 ms), and an
    // interrupt ends it within one step.
    for (int waited = 0; waited < milliseconds && !interrupted; waited += 50) {
        const timespec step{0, 50'000'000};
        nanosleep(&step, nullptr);
    }
}

void ConsoleProcess::ShowError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

void ConsoleProcess::SetStatusText(const std::string& text, int line) {
    std::string& shown = shown_[line == 0 ? 0 : 1];
    if (text.empty() || text == shown) return;
    shown = text;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}
