/*
 * Provides the default LPrompter built on Qt dialogs, plus the free functions that send every
 * prompt through LPrompter::Current. Current returns the prompter set by Install, or a
 * function-local Qt prompter when none is set. Message boxes, balloons, file and folder choosers,
 * popup menus and modal runs therefore all pass through one replaceable object. Before a message
 * box reaches the prompter, the helpers resolve the automatic escape button and the default icon.
 * BalloonText builds the rich text a balloon shows.
 */
#include "toolkit/LPrompter.h"

#include "toolkit/LMenuBuilder.h"
#include "toolkit/LMnemonic.h"
#include "toolkit/LQtText.h"
#include "toolkit/LWindow.h"

#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolTip>

namespace {

QWidget* ParentWidget(LWindow* owner) { return owner ? owner->Widget() : nullptr; }

// Without an extension there is no filter, so every file is listed. With one it reads, for
// example, "PDF File (*.pdf)".
QString FileFilter(const LFileChoice& choice) {
    if (choice.extension.empty()) return {};
    return QStringLiteral("%1 (*.%2)").arg(ToQt(choice.typeName), ToQt(choice.extension));
}

bool RunFileDialog(LWindow* owner, const LFileChoice& choice, QFileDialog::AcceptMode mode, std::string* path) {
    QFileDialog dialog(ParentWidget(owner), ToQt(choice.title), ToQt(choice.folder), FileFilter(choice));
    dialog.setAcceptMode(mode);
    // Saving accepts a name that does not exist yet; opening requires an existing file.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!choice.extension.empty()) dialog.setDefaultSuffix(ToQt(choice.extension));
    if (!choice.suggestedName.empty()) dialog.selectFile(ToQt(choice.suggestedName));
    // When the user cancels or selects nothing, the function returns false and *path is left
    // unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = FromQt(dialog.selectedFiles().first());
    return true;
}

// The platform's own prompts.
class LQtPrompter : public LPrompter {
public:
    int Message(LWindow* owner, const std::string& title, const std::string& text,
                const std::vector<std::string>& buttons, int defaultButton, int escapeButton,
                LMessageIcon icon) override {
        QMessageBox box(ParentWidget(owner));
        box.setWindowTitle(ToQt(title));
        box.setText(ToQtDisplay(text));
        // Plain text, so the message is never interpreted as markup.
        box.setTextFormat(Qt::PlainText);
        box.setIcon(icon == LMessageIcon::Error      ? QMessageBox::Critical
                    : icon == LMessageIcon::Question ? QMessageBox::Question
                                                     : QMessageBox::Information);
        std::vector<QPushButton*> made;
        for (size_t i = 0; i < buttons.size(); ++i) {
            // Only the escape button gets RejectRole; every other button is an ActionRole button.
            const auto role = int(i) == escapeButton ? QMessageBox::RejectRole : QMessageBox::ActionRole;
            made.push_back(box.addButton(ToQt(buttons[i]), role));
        }
        // Default and escape indices outside the button list are ignored.
        if (defaultButton >= 0 && defaultButton < int(made.size())) box.setDefaultButton(made[defaultButton]);
        if (escapeButton >= 0 && escapeButton < int(made.size())) box.setEscapeButton(made[escapeButton]);
        box.exec();
        for (size_t i = 0; i < made.size(); ++i)
            if (box.clickedButton() == made[i]) return int(i);
        // When no listed button was clicked, the escape index is returned, or the default when the
        // escape index is negative. For example, {"Delete","Cancel"} with escape 1 gives 1.
        return escapeButton >= 0 ? escapeButton : defaultButton;
    }

    void Balloon(LWindow& window, int controlId, const std::string& title, const std::string& text) override {
        QWidget* control = window.GetItem(controlId);
        if (!control) return;
        // The point lies a quarter of the control's width in, at its bottom edge, in screen
        // coordinates. The balloon stays up for 10000 ms.
        const QPoint below = control->mapToGlobal(QPoint(control->width() / 4, control->height()));
        QToolTip::showText(below, BalloonText(title, text), control, QRect(), 10000);
    }

    bool ChooseOpenFile(LWindow* owner, const LFileChoice& choice, std::string* path) override {
        return RunFileDialog(owner, choice, QFileDialog::AcceptOpen, path);
    }

    bool ChooseSaveFile(LWindow* owner, const LFileChoice& choice, std::string* path) override {
        return RunFileDialog(owner, choice, QFileDialog::AcceptSave, path);
    }

    bool ChooseFolder(LWindow* owner, const std::string& title, const std::string& startFolder,
                      std::string* path) override {
        // An empty result means the user cancelled.
        const QString folder = QFileDialog::getExistingDirectory(ParentWidget(owner), ToQt(title), ToQt(startFolder));
        if (folder.isEmpty()) return false;
        *path = FromQt(folder);
        return true;
    }

    int PopupMenu(LWindow& owner, const std::vector<LMenuItem>& items) override {
        QMenu menu(owner.Widget());
        LMenuActions actions;
        // The actions are kept only for this call. The chosen command is read back from the
        // action's data().
        AddMenuItems(menu, items, owner, &actions);
        QAction* chosen = menu.exec(QCursor::pos());
        return chosen ? chosen->data().toInt() : 0;
    }

    int RunModal(LWindow& window) override { return window.ExecModal(); }
};

LQtPrompter& QtPrompter() {
    static LQtPrompter prompter;
    return prompter;
}

// Null means the Qt prompter is used. An installed prompter is not owned here.
LPrompter* installed = nullptr;

}  // namespace

LPrompter& LPrompter::Current() { return installed ? *installed : QtPrompter(); }

void LPrompter::Install(LPrompter* prompter) { installed = prompter; }

LMessageIcon DefaultMessageIcon(const std::vector<std::string>& buttons) {
    // More than one button means the user has a choice, so the box shows the question icon.
    return buttons.size() > 1 ? LMessageIcon::Question : LMessageIcon::Information;
}

QString BalloonText(const std::string& title, const std::string& text) {
    // "<qt>" makes the tool tip read the text as rich text whatever it holds,
    // so the escaped "&amp;" shows as "&".
    QString shown = ToQtDisplay(text).toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (!title.empty()) shown = QStringLiteral("<b>%1</b><br>%2").arg(ToQtDisplay(title).toHtmlEscaped(), shown);
    return QStringLiteral("<qt>%1</qt>").arg(shown);
}

int ResolveEscapeButton(const std::vector<std::string>& buttons, int escapeButton) {
    // An explicit index, including -1, is passed through unchanged.
    if (escapeButton != kEscapeAuto) return escapeButton;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (StripMnemonic(buttons[i]) == "Cancel") return int(i);
    return buttons.size() == 1 ? 0 : -1;
}

int LMessageBox(LWindow* owner, const std::string& title, const std::string& text,
                const std::vector<std::string>& buttons, int defaultButton, int escapeButton) {
    return LPrompter::Current().Message(owner, title, text, buttons, defaultButton,
                                        ResolveEscapeButton(buttons, escapeButton), DefaultMessageIcon(buttons));
}

void LErrorBox(LWindow* owner, const std::string& title, const std::string& text) {
    // The single "OK" button is both the default and the escape button.
    LPrompter::Current().Message(owner, title, text, {"OK"}, 0, 0, LMessageIcon::Error);
}

bool ChooseOpenFile(LWindow* owner, const LFileChoice& choice, std::string* path) {
    return LPrompter::Current().ChooseOpenFile(owner, choice, path);
}

bool ChooseSaveFile(LWindow* owner, const LFileChoice& choice, std::string* path) {
    return LPrompter::Current().ChooseSaveFile(owner, choice, path);
}

bool ChooseFolder(LWindow* owner, const std::string& title, const std::string& startFolder, std::string* path) {
    return LPrompter::Current().ChooseFolder(owner, title, startFolder, path);
}
