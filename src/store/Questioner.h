#pragma once

#include <string>
#include <vector>

// Asks the user a question with named buttons and tells which one was chosen
// (its index in `buttons`). The main window answers with a message box (and
// brings itself to the front first), the command line on the terminal or from
// --yes/--no, tests from a script.
class Questioner {
public:
    virtual ~Questioner() = default;
    virtual std::size_t Ask(const std::string& title, const std::string& text,
                            const std::vector<std::string>& buttons) = 0;
};
