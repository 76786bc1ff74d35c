#pragma once

// LPrompter: everything that talks to the user outside a control goes through
// the one installed prompter: message boxes with named buttons, balloons at a
// control, file and folder choosers, popup menus and modal runs of windows.
// Dialog logic never calls QMessageBox or QFileDialog itself; it calls
// LWindow::MessageBox / ShowBalloon / PopupMenu / DoModal, or the free
// functions below when it has no window (a process reporting an error).
//
//     int answer = window.MessageBox("Confirm Delete", "Are you sure ...?", {"Delete", "Cancel"});
//     if (answer == 0) ...                                   // "Delete"
//
//     LFileChoice choice{"Save As PDF", folder, "Report - Acme", "PDF File", "pdf"};
//     std::string path;
//     if (ChooseSaveFile(&window, choice, &path)) ...
//
// The program uses the Qt prompter (installed by default). Tests install a
// scripted one (tests/support/ui/ScriptedPrompter.h) that records every prompt
// and answers from a queue.
#include "toolkit/LMenu.h"

#include <QString>
#include <string>
#include <vector>

class LWindow;

// Escape button of a message box chosen by the toolkit: the button labelled
// "Cancel" when there is one, the only button when there is one; otherwise
// Escape does nothing.
constexpr int kEscapeAuto = -2;

// The picture beside a message: a plain notice, a question (several
// buttons), or an error (something failed or was refused).
enum class LMessageIcon { Information, Question, Error };

// The icon a message box without a stated one shows: a question when there is
// more than one button to choose from, otherwise a notice.
LMessageIcon DefaultMessageIcon(const std::vector<std::string>& buttons);

struct LFileChoice {
    std::string title;
    std::string folder;         // where the chooser opens (empty: the current folder)
    std::string suggestedName;  // save: the proposed file name
    std::string typeName;       // "PDF File"
    std::string extension;      // "pdf", without the dot; empty: any file
};

class LPrompter {
public:
    virtual ~LPrompter() = default;

    // Returns the index of the pressed button. Enter presses defaultButton;
    // Escape presses escapeButton (-1: Escape does nothing). owner may be null.
    virtual int Message(LWindow* owner, const std::string& title, const std::string& text,
                        const std::vector<std::string>& buttons, int defaultButton, int escapeButton,
                        LMessageIcon icon) = 0;
    // The control already has the focus.
    virtual void Balloon(LWindow& window, int controlId, const std::string& title, const std::string& text) = 0;
    // False when the user cancels; *path is set otherwise.
    virtual bool ChooseOpenFile(LWindow* owner, const LFileChoice& choice, std::string* path) = 0;
    virtual bool ChooseSaveFile(LWindow* owner, const LFileChoice& choice, std::string* path) = 0;
    virtual bool ChooseFolder(LWindow* owner, const std::string& title, const std::string& startFolder,
                              std::string* path) = 0;
    // Returns the chosen command, 0 when the menu was dismissed. The window's
    // IsCommandEnabled / IsCommandChecked decide how items show.
    virtual int PopupMenu(LWindow& owner, const std::vector<LMenuItem>& items) = 0;
    // Runs an opened window (OnInitDialog done) until EndModal; returns its result.
    virtual int RunModal(LWindow& window) = 0;

    static LPrompter& Current();
    // Installs a prompter (the caller keeps ownership); null restores the Qt prompter.
    static void Install(LPrompter* prompter);
};

// The escape button that kEscapeAuto stands for (see LWindow::MessageBox).
int ResolveEscapeButton(const std::vector<std::string>& buttons, int escapeButton);

// For code without a window of its own (owner may be null).
int LMessageBox(LWindow* owner, const std::string& title, const std::string& text,
                const std::vector<std::string>& buttons = {"OK"}, int defaultButton = 0,
                int escapeButton = kEscapeAuto);
// An error with its "OK" button and the error icon.
void LErrorBox(LWindow* owner, const std::string& title, const std::string& text);
// The rich text a balloon shows: the title in bold over the text, line ends
// kept, and every character shown as written ("&" stays "&").
QString BalloonText(const std::string& title, const std::string& text);
bool ChooseOpenFile(LWindow* owner, const LFileChoice& choice, std::string* path);
bool ChooseSaveFile(LWindow* owner, const LFileChoice& choice, std::string* path);
bool ChooseFolder(LWindow* owner, const std::string& title, const std::string& startFolder, std::string* path);
