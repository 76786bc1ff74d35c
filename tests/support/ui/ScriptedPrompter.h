#pragma once

// ScriptedPrompter: the prompter of widget tests. Constructing it installs it
// (destroying it puts the previous one back). It records every message,
// question, balloon, file or folder chooser, popup menu and modal run, and
// answers from queues:
//
//     ScriptedPrompter prompter;
//     prompter.AnswerMessage("Delete");            // the next question with several buttons
//     prompter.AnswerSaveFile("/tmp/x/report.pdf");
//     prompter.OnNextModal([](WindowDriver& d) {   // the next DoModal: fill and press
//         d.Type(102, "Acme");
//         d.PressOK();
//     });
//     ... run the code under test ...
//     EXPECT_EQ(prompter.LastBalloon().text, "Please enter a name for this account.");
//
// A message with a single button is answered with it without a queued answer.
// A question, chooser, menu or modal run with nothing queued fails the test
// (and is answered as Escape / Cancel would), as does an answer left unused.
#include "support/ui/WindowDriver.h"
#include "toolkit/LPrompter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct PromptRecord {
    enum class Kind { Message, Balloon, OpenFile, SaveFile, Folder, Menu, Modal };
    Kind kind;
    std::string title;                 // window title for Modal
    std::string text;                  // message or balloon text; chooser: suggested name
    std::vector<std::string> buttons;  // Message: button labels; Menu: item labels as given
    int defaultButton = -1;
    int escapeButton = -1;
    int controlId = 0;                              // Balloon: the control it points at
    std::string folder;                             // choosers: the starting folder
    std::string answer;                             // the button label, path or command that was answered
    LMessageIcon icon = LMessageIcon::Information;  // Message: the picture beside it
};

struct MenuItemState {
    int command;
    std::string label;
    bool enabled;
    bool checked;
};

class ScriptedPrompter : public LPrompter {
public:
    using ModalScript = std::function<void(WindowDriver&)>;

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    void AnswerMessage(const std::string& button);         // by label, mnemonic marks ignored
    void AnswerOpenFile(std::optional<std::string> path);  // nullopt: the user cancels
    void AnswerSaveFile(std::optional<std::string> path);
    void AnswerFolder(std::optional<std::string> path);
    void AnswerMenu(int command);  // 0: the menu is dismissed
    void OnNextModal(ModalScript script);

    const std::vector<PromptRecord>& Records() const { return records_; }
    std::vector<PromptRecord> Messages() const { return OfKind(PromptRecord::Kind::Message); }
    std::vector<PromptRecord> Balloons() const { return OfKind(PromptRecord::Kind::Balloon); }
    // The last record of the kind; an empty record (and a test failure) when there is none.
    PromptRecord LastMessage() const { return Last(PromptRecord::Kind::Message); }
    PromptRecord LastBalloon() const { return Last(PromptRecord::Kind::Balloon); }
    PromptRecord Last(PromptRecord::Kind kind) const;
    // The items of the last popup menu with their state at the time.
    const std::vector<MenuItemState>& LastMenu() const { return lastMenu_; }
    void ClearRecords() { records_.clear(); }

    int Message(LWindow* owner, const std::string& title, const std::string& text,
                const std::vector<std::string>& buttons, int defaultButton, int escapeButton,
                LMessageIcon icon) override;
    void Balloon(LWindow& window, int controlId, const std::string& title, const std::string& text) override;
    bool ChooseOpenFile(LWindow* owner, const LFileChoice& choice, std::string* path) override;
    bool ChooseSaveFile(LWindow* owner, const LFileChoice& choice, std::string* path) override;
    bool ChooseFolder(LWindow* owner, const std::string& title, const std::string& startFolder,
                      std::string* path) override;
    int PopupMenu(LWindow& owner, const std::vector<LMenuItem>& items) override;
    int RunModal(LWindow& window) override;

private:
    std::vector<PromptRecord> OfKind(PromptRecord::Kind kind) const;
    bool Choose(PromptRecord record, std::deque<std::optional<std::string>>& answers, std::string* path);

    LPrompter* previous_;
    std::vector<PromptRecord> records_;
    std::deque<std::string> messageAnswers_;
    std::deque<std::optional<std::string>> openFileAnswers_, saveFileAnswers_, folderAnswers_;
    std::deque<int> menuAnswers_;
    std::deque<ModalScript> modalScripts_;
    std::vector<MenuItemState> lastMenu_;
};
