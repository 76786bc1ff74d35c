#pragma once

// Core operations that ask the user something (Questioner, store/Questioner.h)
// ask through a window's message box, so the installed prompter answers in tests.
//
//     LWindowQuestioner questioner(dialog);
//     EntryVerdict verdict = CheckEntryFormAsking(form, opened, data, questioner);
#include "store/Questioner.h"
#include "toolkit/LWindow.h"

class LWindowQuestioner : public Questioner {
public:
    explicit LWindowQuestioner(LWindow& window) : window_(window) {}
    std::size_t Ask(const std::string& title, const std::string& text,
                    const std::vector<std::string>& buttons) override {
        const int pressed = window_.MessageBox(title, text, buttons);
        return pressed < 0 ? buttons.size() : std::size_t(pressed);  // nothing pressed: no button
    }

private:
    LWindow& window_;
};
