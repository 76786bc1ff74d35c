// The Qt prompter's own message boxes and modal loop, driven by real key presses.
#include "support/ui/EventLoop.h"
#include "support/TempHome.h"
#include "toolkit/LDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The key goes to the focused child if there is one, otherwise to the widget itself. sendEvent
// delivers it before returning.
void PressKeyIn(QWidget& widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget.focusWidget() ? widget.focusWidget() : &widget, &press);
}

// With kEscapeAuto, a button named Cancel wins, even with a "&" mnemonic and even when Close is
// present. Otherwise a lone button is chosen, otherwise -1. An explicit index is returned
// unchanged, whatever the button's text.
TEST(EscapeButton, CancelOrTheOnlyButtonOrNothing) {
    struct Case {
        std::vector<std::string> buttons;
        int given;
        int resolved;
    };
    const Case cases[] = {
        {{"OK"}, kEscapeAuto, 0},
        {{"Delete", "Cancel"}, kEscapeAuto, 1},
        {{"Delete", "Close", "Cancel"}, kEscapeAuto, 2},
        {{"Create", "&Cancel"}, kEscapeAuto, 1},
        {{"Move", "Delete"}, kEscapeAuto, -1},  // neither answer is safe to guess
        {{"Create", "NO!"}, 1, 1},
    };
    // The first button's name labels a failing case.
    for (const Case& c : cases) EXPECT_EQ(ResolveEscapeButton(c.buttons, c.given), c.resolved) << c.buttons[0];
}

TEST(QtPrompter, EnterPressesTheDefaultAndEscapeTheEscapeButton) {
    struct Case {
        std::vector<std::string> buttons;
        int defaultButton;
        int key;
        int pressed;
    };
    const Case cases[] = {
        {{"Delete", "Close", "Cancel"}, 0, Qt::Key_Return, 0},
        {{"Delete", "Close", "Cancel"}, 1, Qt::Key_Return, 1},
        {{"Delete", "Close", "Cancel"}, 0, Qt::Key_Escape, 2},
        {{"OK"}, 0, Qt::Key_Escape, 0},
    };
    for (const Case& c : cases) {
        std::string shownTitle;
        // The callback runs once the modal box appears. The key it presses ends the box, and
        // LMessageBox returns the index of the button pressed.
        WhenModalShows([&](QWidget& box) {
            shownTitle = box.windowTitle().toStdString();
            PressKeyIn(box, c.key);
        });
        // With default 0, Escape returns 2, the Cancel button, not the default.
        EXPECT_EQ(LMessageBox(nullptr, "Confirm Delete", "Are you sure?\r\nReally?", c.buttons, c.defaultButton),
                  c.pressed);
        EXPECT_EQ(shownTitle, "Confirm Delete");
    }
}

TEST(QtPrompter, ErrorsQuestionsAndNoticesShowTheirIcons) {
    struct Case {
        std::function<void()> show;
        QMessageBox::Icon icon;
    };
    // The cases show that an error gets the critical icon, a choice that includes Cancel gets the
    // question icon, and a plain notice gets the information icon.
    const Case cases[] = {
        {[] { LErrorBox(nullptr, "Save to PDF", "Unable to open pdf file for writing."); }, QMessageBox::Critical},
        {[] {
             LMessageBox(nullptr, "Confirm Delete", "Are you sure?", {"Delete", "Cancel"});
         },
         QMessageBox::Question},
        {[] { LMessageBox(nullptr, "Done", "The backup is complete."); }, QMessageBox::Information},
    };
    for (const Case& c : cases) {
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        WhenModalShows([&](QWidget& box) {
            // The cast is unchecked, so it relies on the shown box being a QMessageBox.
            shown = static_cast<QMessageBox&>(box).icon();
            PressKeyIn(box, Qt::Key_Escape);
        });
        c.show();
        EXPECT_EQ(shown, c.icon);
    }
}

// The title and text contain "&" and "<", which must come through escaped so the rich text shows
// them literally.
TEST(BalloonText, ShowsEveryCharacterAsWritten) {
    for (const auto& [title, text] : std::vector<std::pair<std::string, std::string>>{
             {"", "Research & Development already exists."}, {"Size <too> long", "R&D\nnext line"}}) {
        const QString rich = BalloonText(title, text);
        EXPECT_TRUE(Qt::mightBeRichText(rich)) << "read as rich text, so \"&amp;\" shows as \"&\"";
        QTextDocument document;
        document.setHtml(rich);
        // An empty title adds no leading line. Otherwise a newline joins the title and the text.
        const std::string expected = title.empty() ? text : title + "\n" + text;
        // Line separators (U+2028) in the document's plain text are turned back into "\n" before
        // comparing.
        EXPECT_EQ(document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n')).toStdString(), expected);
    }
}

// Move/Delete resolves to no escape button, so Escape must leave the box open until a button is
// clicked.
TEST(QtPrompter, EscapeDoesNothingWithoutASafeAnswer) {
    bool stillOpenAfterEscape = false;
    WhenModalShows([&](QWidget& box) {
        PressKeyIn(box, Qt::Key_Escape);
        stillOpenAfterEscape = box.isVisible();
        auto* message = qobject_cast<QMessageBox*>(&box);
        // A failed ASSERT here only returns from the callback, not from the test.
        ASSERT_NE(message, nullptr);
        message->buttons().at(1)->click();
    });
    EXPECT_EQ(LMessageBox(nullptr, "Move Account(s)", "Move the tasks?", {"Move", "Delete"}), 1);
    EXPECT_TRUE(stillOpenAfterEscape);
}

// OnOK returning false keeps the dialog open. Here it refuses while field 10 is empty.
class OkOnlyWhenFilled : public LDialog {
public:
    OkOnlyWhenFilled() : LDialog(nullptr, "Name") { AddControls({{10, LControlKind::Edit, "", 0, 0}}); }
    bool OnOK() override { return !GetItemText(10).empty(); }
};

TEST(QtPrompter, ModalRunEndsWithTheDialogsResult) {
    TempHome home;
    OkOnlyWhenFilled dialog;
    bool refusedFirst = false;
    WhenModalShows([&](QWidget& window) {
        // The first Return is refused because the field is still empty, so the window stays
        // visible.
        PressKeyIn(window, Qt::Key_Return);
        refusedFirst = window.isVisible();
        dialog.SetItemText(10, "Acme");
        PressKeyIn(window, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(refusedFirst);
    EXPECT_FALSE(dialog.IsShown());

    // The same dialog object runs modally a second time. Closing the window yields IDCANCEL.
    WhenModalShows([](QWidget& window) { window.close(); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "the title bar's close button cancels";
}

}  // namespace

#include "support/ui/ScriptedPrompter.h"

namespace {

TEST(ScriptedPrompterTest, RecordsPromptsAndAnswersFromItsQueues) {
    ScriptedPrompter prompter;
    // The queued "&Close" picks the button shown as "Close", index 1, and is recorded as "Close".
    prompter.AnswerMessage("&Close");
    EXPECT_EQ(LMessageBox(nullptr, "Confirm Delete", "Delete it?", {"Delete", "Close", "Cancel"}), 1);
    EXPECT_EQ(LMessageBox(nullptr, "Delete Cancelled", "The active entry may not be deleted."), 0)
        << "a lone OK needs no queued answer";

    // Answers are used in order: the first save gets this path, and the nullopt makes the second
    // save report a cancel.
    prompter.AnswerSaveFile("/tmp/out/Report - Acme.pdf");
    prompter.AnswerSaveFile(std::nullopt);
    prompter.AnswerFolder("/media/backup");
    const LFileChoice choice{"Save As PDF", "/home/me/Documents", "Report - Acme", "PDF File", "pdf"};
    std::string path;
    EXPECT_TRUE(ChooseSaveFile(nullptr, choice, &path));
    EXPECT_EQ(path, "/tmp/out/Report - Acme.pdf");
    EXPECT_FALSE(ChooseSaveFile(nullptr, choice, &path)) << "the user cancels";
    EXPECT_TRUE(ChooseFolder(nullptr, "Select Backup Folder", "/media", &path));
    EXPECT_EQ(path, "/media/backup");

    const std::vector<PromptRecord>& records = prompter.Records();
    // The five records are two messages, two save choices and one folder choice, in call order.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].answer, "Close");
    // Cancel is at index 2, so it is recorded as the escape button.
    EXPECT_EQ(records[0].escapeButton, 2);
    EXPECT_EQ(records[1].title, "Delete Cancelled");
    EXPECT_EQ(records[2].kind, PromptRecord::Kind::SaveFile);
    EXPECT_EQ(records[2].folder, "/home/me/Documents");
    // The suggested file name from the LFileChoice is recorded as the prompt text.
    EXPECT_EQ(records[2].text, "Report - Acme");
    EXPECT_EQ(records[4].title, "Select Backup Folder");
}

}  // namespace
