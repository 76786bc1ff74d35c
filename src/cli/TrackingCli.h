#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "store/LQuestioner.h"

// What the tracking and entry commands of `stint` share: their options, their
// way of answering questions and their exit codes.

enum LExitCode { kExitDone = 0, kExitRefused = 1, kExitUsage = 2 };

// "--name value" / "--name=value" options, flags and positional words.
struct LCommandLine {
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> words;
    std::string error;  // set when the arguments do not fit

    bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
    std::string Value(const std::string& name) const {
        auto found = values.find(name);
        return found == values.end() ? std::string() : found->second;
    }
};
// Reads `args` knowing which options take a value and which are flags
// (--help, --json, --yes and --no are always flags).
LCommandLine ParseCommandLine(const std::vector<std::string>& args, const std::set<std::string>& valueOptions,
                              const std::set<std::string>& flagOptions = {});

// Answers questions: from --yes (the first button) or --no (the last), else on
// the terminal when stdin is one; otherwise the question stays unanswered,
// which counts as the refusing answer.
class LCommandQuestioner : public LQuestioner {
public:
    explicit LCommandQuestioner(const LCommandLine& commandLine);
    std::size_t Ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) override;
    bool Unanswered() const { return unanswered_; }

private:
    int preset_ = -1;  // 0 yes, 1 no
    bool unanswered_ = false;
};

// Message texts use CR LF line breaks; a terminal wants LF.
std::string TerminalText(const std::string& text);
// Prints a refusal (title and text) on stderr; returns kExitRefused.
int Refuse(const std::string& title, const std::string& text);
// Prints a usage error and the help text on stderr; returns kExitUsage.
int UsageError(const std::string& message, const char* help);

// A JSON string literal.
std::string JsonString(const std::string& text);
