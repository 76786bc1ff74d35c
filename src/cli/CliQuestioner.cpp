/*
 * Answers the program's questions on the terminal. A --yes or --no preset answers every question
 * with the first or the last button; otherwise the question is shown on stderr and the answer is
 * read from stdin.
 */
#include "cli/CliQuestioner.h"

#include <iostream>
#include <strings.h>
#include <unistd.h>

TerminalQuestioner::TerminalQuestioner(const CliArgs& args) {
    // When both --yes and --no are given, --no wins because it is set last.
    if (args.Has("yes")) preset_ = 0;
    if (args.Has("no")) preset_ = 1;
}

std::size_t TerminalQuestioner::Ask(const std::string& title, const std::string& text,
                                    const std::vector<std::string>& buttons) {
    // The last button is the refusing answer; with no buttons it is 0.
    const std::size_t refuse = buttons.empty() ? 0 : buttons.size() - 1;
    if (preset_ == 0) return 0;
    if (preset_ == 1) return refuse;
    // With no terminal, nobody can answer, so the refusal is returned after the hint is printed.
    if (!isatty(STDIN_FILENO)) {
        std::cerr << title << ": " << TerminalText(text) << "\n(answer with --yes or --no)\n";
        return refuse;
    }
    for (;;) {
        std::cerr << title << ": " << TerminalText(text) << " [";
        for (std::size_t i = 0; i < buttons.size(); ++i) std::cerr << (i ? "/" : "") << buttons[i];
        std::cerr << "] " << std::flush;
        std::string answer;
        // End of input counts as the refusal.
        if (!std::getline(std::cin, answer)) return refuse;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // An answer picks the first button it is a prefix of, letter case ignored, so "y"
            // picks "Yes". An empty or unmatched answer asks again.
            if (!answer.empty() && strncasecmp(answer.c_str(), buttons[i].c_str(), answer.size()) == 0) return i;
        }
    }
}

std::string TerminalText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The '\r' of a "\r\n" pair is dropped, leaving only '\n'.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

int RefuseMessage(const std::string& title, const std::string& text) {
    return Refuse((title.empty() ? "" : title + ": ") + TerminalText(text));
}
