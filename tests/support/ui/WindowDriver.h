#pragma once

// WindowDriver: acts on a window's controls by identifier as the user would,
// so OnControlChanged and OnCommand run as they do for real input. A failure
// a person would meet (typing into a disabled field, pressing a disabled
// button, choosing an item that is not there) fails the test.
//
//     prompter.OnNextModal([](WindowDriver& d) {
//         d.Type(102, "Acme");
//         EXPECT_FALSE(d.PressOK());   // refused: a balloon was recorded, the dialog stays open
//         d.Type(104, "40.00");
//         EXPECT_TRUE(d.PressOK());
//     });
#include "toolkit/LWindow.h"

#include <string>

class WindowDriver {
public:
    explicit WindowDriver(LWindow& window) : window_(window) {}

    LWindow& Window() const { return window_; }
    template <class T>
    T& As() const {
        return dynamic_cast<T&>(window_);
    }

    void Type(int id, const std::string& text);  // replaces the field's text
    void Click(int id);                          // push button, check box or radio
    void Choose(int id, int64_t value);          // drop-down item by value
    void ChooseText(int id, const std::string& text);
    void SetDate(int id, Date date);
    void SetTime(int id, int secondsSinceMidnight);
    void SetNumber(int id, int value);
    void Command(int command);  // a menu or toolbar item (must be enabled)
    bool PressOK();             // an LDialog's OK; true when the dialog closed
    void PressCancel();
    // A key to the focused control (Qt::Key_Return, Qt::Key_Escape ...); with
    // Qt::AltModifier a letter works the mnemonics. Shortcuts need the window active.
    void PressKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types printable ASCII characters, one key each, into the focused control.
    void TypeKeys(const std::string& text);
    bool IsOpen() const { return window_.IsOpen(); }

private:
    QWidget* Usable(int id) const;  // the control, failing the test when the user could not reach it
    LWindow& window_;
};
