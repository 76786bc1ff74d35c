/*
 * Replaces the current LPrompter for its lifetime and answers each prompt from queues filled in
 * advance, first in first out. Every prompt appends a PromptRecord to records_. Messages match the
 * queued label against the buttons with mnemonic marks stripped, and the three choosers share
 * Choose. Menus check that the chosen command is listed and enabled, and modal runs show the
 * window modelessly and pass it to a queued script through a WindowDriver. A missing or wrong
 * answer adds a gtest failure and falls back to a cancel-like result, and the destructor reports
 * answers left unused.
 */
#include "support/ui/ScriptedPrompter.h"

#include "toolkit/LMnemonic.h"
#include "toolkit/LWindow.h"

#include <algorithm>
#include <gtest/gtest.h>

// previous_ is taken before installing so the destructor can put it back; nested prompters must
// therefore be destroyed in reverse order of creation.
ScriptedPrompter::ScriptedPrompter() : previous_(&LPrompter::Current()) { LPrompter::Install(this); }

ScriptedPrompter::~ScriptedPrompter() {
    LPrompter::Install(previous_);
    EXPECT_TRUE(messageAnswers_.empty()) << messageAnswers_.size() << " message answer(s) left unused";
    EXPECT_TRUE(openFileAnswers_.empty() && saveFileAnswers_.empty() && folderAnswers_.empty())
        << "chooser answer(s) left unused";
    EXPECT_TRUE(menuAnswers_.empty()) << menuAnswers_.size() << " menu answer(s) left unused";
    EXPECT_TRUE(modalScripts_.empty()) << modalScripts_.size() << " modal script(s) left unused";
}

void ScriptedPrompter::AnswerMessage(const std::string& button) { messageAnswers_.push_back(button); }
void ScriptedPrompter::AnswerOpenFile(std::optional<std::string> path) { openFileAnswers_.push_back(path); }
void ScriptedPrompter::AnswerSaveFile(std::optional<std::string> path) { saveFileAnswers_.push_back(path); }
void ScriptedPrompter::AnswerFolder(std::optional<std::string> path) { folderAnswers_.push_back(path); }
void ScriptedPrompter::AnswerMenu(int command) { menuAnswers_.push_back(command); }
void ScriptedPrompter::OnNextModal(ModalScript script) { modalScripts_.push_back(std::move(script)); }

std::vector<PromptRecord> ScriptedPrompter::OfKind(PromptRecord::Kind kind) const {
    std::vector<PromptRecord> found;
    for (const PromptRecord& record : records_)
        if (record.kind == kind) found.push_back(record);
    return found;
}

PromptRecord ScriptedPrompter::Last(PromptRecord::Kind kind) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->kind == kind) return *it;
    ADD_FAILURE() << "no prompt of the asked kind was recorded";
    // The fallback record has only its kind set; every other field keeps its default.
    return PromptRecord{kind};
}

int ScriptedPrompter::Message(LWindow*, const std::string& title, const std::string& text,
                              const std::vector<std::string>& buttons, int defaultButton, int escapeButton,
                              LMessageIcon icon) {
    PromptRecord record{PromptRecord::Kind::Message, title, text, buttons, defaultButton, escapeButton};
    record.icon = icon;
    // The fallback is the escape button, or the default one when escapeButton is negative; when
    // both are -1 the result is -1 and no answer is recorded.
    int pressed = escapeButton >= 0 ? escapeButton : defaultButton;
    // A one-button message takes button 0 without using a queued answer, so queued answers go only
    // to questions.
    if (buttons.size() == 1) {
        pressed = 0;
    } else if (messageAnswers_.empty()) {
        ADD_FAILURE() << "unanswered question \"" << title << "\": " << text;
    } else {
        const std::string wanted = StripMnemonic(messageAnswers_.front());
        messageAnswers_.pop_front();
        pressed = -1;
        // The last matching button wins; for example, buttons {"Cancel", "&Delete"} answered
        // "Delete" give 1.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (StripMnemonic(buttons[i]) == wanted) pressed = int(i);
        if (pressed < 0) {
            ADD_FAILURE() << "question \"" << title << "\" has no button \"" << wanted << "\"";
            pressed = escapeButton >= 0 ? escapeButton : defaultButton;
        }
    }
    // A result outside the buttons leaves answer empty.
    if (pressed >= 0 && size_t(pressed) < buttons.size()) record.answer = buttons[pressed];
    records_.push_back(record);
    return pressed;
}

void ScriptedPrompter::Balloon(LWindow&, int controlId, const std::string& title, const std::string& text) {
    PromptRecord record{PromptRecord::Kind::Balloon, title, text};
    record.controlId = controlId;
    records_.push_back(record);
}

bool ScriptedPrompter::Choose(PromptRecord record, std::deque<std::optional<std::string>>& answers, std::string* path) {
    std::optional<std::string> answer;
    if (answers.empty()) {
        ADD_FAILURE() << "unanswered chooser \"" << record.title << "\"";
    } else {
        answer = answers.front();
        answers.pop_front();
    }
    // A cancelled or unanswered chooser records an empty answer and returns false, leaving *path
    // untouched.
    record.answer = answer.value_or("");
    records_.push_back(record);
    if (!answer) return false;
    *path = *answer;
    return true;
}

bool ScriptedPrompter::ChooseOpenFile(LWindow*, const LFileChoice& choice, std::string* path) {
    PromptRecord record{PromptRecord::Kind::OpenFile, choice.title, choice.suggestedName};
    record.folder = choice.folder;
    return Choose(record, openFileAnswers_, path);
}

bool ScriptedPrompter::ChooseSaveFile(LWindow*, const LFileChoice& choice, std::string* path) {
    PromptRecord record{PromptRecord::Kind::SaveFile, choice.title, choice.suggestedName};
    record.folder = choice.folder;
    return Choose(record, saveFileAnswers_, path);
}

bool ScriptedPrompter::ChooseFolder(LWindow*, const std::string& title, const std::string& startFolder,
                                    std::string* path) {
    PromptRecord record{PromptRecord::Kind::Folder, title};
    record.folder = startFolder;
    return Choose(record, folderAnswers_, path);
}

int ScriptedPrompter::PopupMenu(LWindow& owner, const std::vector<LMenuItem>& items) {
    PromptRecord record{PromptRecord::Kind::Menu};
    lastMenu_.clear();
    for (const LMenuItem& item : items) {
        record.buttons.push_back(item.label);
        // Every label goes into the record, but only items with a positive command enter
        // lastMenu_, with their enabled and checked state read from the owner now.
        if (item.command > 0)
            lastMenu_.push_back(
                {item.command, item.label, owner.IsCommandEnabled(item.command), owner.IsCommandChecked(item.command)});
    }
    int chosen = 0;
    if (menuAnswers_.empty()) {
        ADD_FAILURE() << "unanswered popup menu";
    } else {
        chosen = menuAnswers_.front();
        menuAnswers_.pop_front();
    }
    // A queued 0 means dismissal and skips the check; a missing or disabled command fails the test
    // and becomes 0, so the caller sees a dismissal.
    if (chosen != 0) {
        auto item = std::find_if(lastMenu_.begin(), lastMenu_.end(), [chosen](auto& i) { return i.command == chosen; });
        if (item == lastMenu_.end() || !item->enabled) {
            ADD_FAILURE() << "menu item " << chosen << " is missing or disabled";
            chosen = 0;
        }
    }
    // The answer is the command number as text, for example "0" for a dismissed menu.
    record.answer = std::to_string(chosen);
    records_.push_back(record);
    return chosen;
}

int ScriptedPrompter::RunModal(LWindow& window) {
    PromptRecord record{PromptRecord::Kind::Modal, window.GetTitle()};
    // The record goes in before the script runs, so prompts raised inside the script come after it
    // in records_.
    records_.push_back(record);
    if (modalScripts_.empty()) {
        ADD_FAILURE() << "unscripted modal window \"" << window.GetTitle() << "\"";
        window.EndModal(IDCANCEL);
        return window.ModalResult();
    }
    ModalScript script = std::move(modalScripts_.front());
    modalScripts_.pop_front();
    // The script runs on this stack, so RunModal returns only after it; if the window is still
    // open afterwards, it is ended with IDCANCEL.
    window.ShowModeless();
    WindowDriver driver(window);
    script(driver);
    if (window.IsOpen()) {
        ADD_FAILURE() << "the script left \"" << window.GetTitle() << "\" open; cancelled";
        window.EndModal(IDCANCEL);
    }
    return window.ModalResult();
}
