#pragma once

#include "cli/CliCommand.h"
#include "store/Questioner.h"

// Answers the program's questions for a command: from --yes (the first
// button) or --no (the last), else on the terminal when stdin is one;
// otherwise the question is printed with a hint and counts as the refusing answer.
class TerminalQuestioner : public Questioner {
public:
    explicit TerminalQuestioner(const CliArgs& args);
    std::size_t Ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) override;

private:
    int preset_ = -1;  // 0 yes, 1 no
};

// Message texts break lines with CR LF; a terminal wants LF.
std::string TerminalText(const std::string& text);
// Refuse() with a message box's title and text.
int RefuseMessage(const std::string& title, const std::string& text);
