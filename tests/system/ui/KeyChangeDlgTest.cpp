// The hot key capture dialog on real widgets offscreen: key events as the X11
// platform delivers them (native scan code = X key code), key symbols from a
// fake desktop layout.
#include "system/ui/KeyChangeDialog.h"

#include "support/FakeDesktopInput.h"
#include "support/ui/Screenshot.h"
#include "support/ui/ScriptedPrompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <vector>

namespace {

// X key codes of a US layout and their unshifted key symbols.
struct Key {
    unsigned code;
    unsigned long keysym;
};
constexpr Key kA{38, 'a'}, kReturn{36, 0xff0d}, kEscape{9, 0xff1b}, kControl{37, 0xffe3}, kShift{50, 0xffe1},
    kSpace{65, 0x20}, kF5{71, 0xffc2}, kNumLock{77, 0xff7f}, kUnmapped{200, 0}, kHome{110, 0xff50}, kOne{10, '1'},
    kAleph{44, 0xce0};  // "hebrew_aleph": a key symbol of the older per-script ranges

struct Press {
    Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

class KeyChangeDlgTest : public ::testing::Test {
protected:
    KeyChangeDlgTest() {
        for (Key key : {kA, kReturn, kEscape, kControl, kShift, kSpace, kF5, kNumLock, kHome, kOne, kAleph})
            input.keySyms[key.code] = key.keysym;
    }

    // Sends the key as a press (and, unless the dialog closed, a release) to
    // the widget with the focus.
    static void Send(LWindow& dialog, const Press& press) {
        QWidget* target = dialog.Widget()->focusWidget() ? dialog.Widget()->focusWidget() : dialog.Widget();
        QKeyEvent down(QEvent::KeyPress, 0, press.modifiers, press.key.code, press.key.keysym, 0);
        QApplication::sendEvent(target, &down);
        if (!dialog.IsOpen()) return;
        QKeyEvent up(QEvent::KeyRelease, 0, press.modifiers, press.key.code, press.key.keysym, 0);
        QApplication::sendEvent(target, &up);
    }

    FakeDesktopInput input;
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(KeyChangeDlgTest, TakesTheFirstKeyThatTypesSomethingWithItsModifiers) {
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    struct Case {
        std::vector<Press> presses;
        HotKey key;
        const char* shown;
    } cases[] = {
        {{{kControl, Qt::ControlModifier}, {kShift, ctrlShift}, {kA, ctrlShift}},
         {kA.code, kHotKeyControl | kHotKeyShift, 'A'},
         "\u2303\u21E7A"},
        {{{kReturn}, {kNumLock}, {kUnmapped}, {kOne, Qt::AltModifier}}, {kOne.code, kHotKeyOption, '1'}, "\u23251"},
        {{{kSpace, Qt::MetaModifier}}, {kSpace.code, kHotKeyCommand, ' '}, "\u2318Space"},
        {{{kF5, Qt::ControlModifier | Qt::AltModifier}},
         {kF5.code, kHotKeyControl | kHotKeyOption, 0},
         "\u2303\u2325F5"},
        {{{kHome}}, {kHome.code, 0, 0}, "\u2196"},
        {{{kAleph, Qt::ControlModifier}}, {kAleph.code, kHotKeyControl, 0}, "\u2303\u05D0"},
    };
    for (const Case& c : cases) {
        KeyChangeDialog dialog(nullptr, input, HotKey{});
        prompter.OnNextModal([&](WindowDriver& d) {
            EXPECT_EQ(d.Window().GetItemText(KeyChangeDialog::kKeyText), "");
            for (const Press& press : c.presses) {
                EXPECT_TRUE(d.IsOpen()) << c.shown << ": closed before the key " << press.key.code;
                Send(d.Window(), press);
            }
            EXPECT_FALSE(d.IsOpen()) << c.shown;
            EXPECT_EQ(d.Window().GetItemText(KeyChangeDialog::kKeyText), c.shown);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK) << c.shown;
        EXPECT_EQ(dialog.Key(), c.key) << c.shown;
    }
}

// The stored key is shown by its key code's symbol in the present layout.
TEST_F(KeyChangeDlgTest, StoredKeysShowTheCharacterTheirKeyTypes) {
    EXPECT_EQ(HotKeyTextOf(input, HotKey{kA.code, kHotKeyControl, 'A'}), "\u2303A");
    EXPECT_EQ(HotKeyTextOf(input, HotKey{kAleph.code, kHotKeyShift, 0}), "\u21E7\u05D0");
    EXPECT_EQ(HotKeyTextOf(input, HotKey{0, kHotKeyControl, 'Q'}), "\u2303Q") << "no key code: its character";
}

TEST_F(KeyChangeDlgTest, ModifiersAloneShowWhileHeldAndEscapeCancels) {
    const HotKey current{kA.code, kHotKeyControl, 'A'};
    KeyChangeDialog dialog(nullptr, input, current);
    prompter.OnNextModal([&](WindowDriver& d) {
        LWindow& w = d.Window();
        EXPECT_EQ(w.GetItemText(KeyChangeDialog::kKeyText), "\u2303A") << "the current key";
        QWidget* target = w.Widget();
        // As on X11, a modifier key's own event carries the state from before
        // it (QKeyEvent::modifiers() flips the key's own bit).
        QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier, kControl.code, kControl.keysym, 0);
        QApplication::sendEvent(target, &control);
        EXPECT_EQ(w.GetItemText(KeyChangeDialog::kKeyText), "\u2303");
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier, kShift.code, kShift.keysym, 0);
        QApplication::sendEvent(target, &shift);
        EXPECT_EQ(w.GetItemText(KeyChangeDialog::kKeyText), "\u2303\u21E7");
        QKeyEvent shiftUp(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, kShift.code,
                          kShift.keysym, 0);
        QApplication::sendEvent(target, &shiftUp);
        EXPECT_EQ(w.GetItemText(KeyChangeDialog::kKeyText), "\u2303");
        // Return is swallowed: it does not press the dialog's button.
        Send(w, {kReturn});
        EXPECT_TRUE(d.IsOpen());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, kEscape.code, kEscape.keysym, 0);
        QApplication::sendEvent(w.Widget()->focusWidget() ? w.Widget()->focusWidget() : target, &escape);
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.Key(), current) << "cancelled: the current key stays";
}

TEST_F(KeyChangeDlgTest, KeysOfOtherWindowsAreLeftAlone) {
    KeyChangeDialog dialog(nullptr, input, HotKey{kA.code, kHotKeyControl | kHotKeyShift, 'A'});
    QWidget elsewhere;
    prompter.OnNextModal([&](WindowDriver& d) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, kA.code, kA.keysym, 0, "a");
        QApplication::sendEvent(&elsewhere, &press);
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(SaveScreenshot(d.Window(), ScreenshotFile("set-hotkey.png")));
        d.PressCancel();
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
