/*
 * Drives one LWindow's controls by id as a user would, through widget setters, button clicks,
 * command dispatch and sent key events. Every control action first calls Usable, which fails the
 * test and returns null for a control that is absent, disabled or hidden. After that, Click,
 * Choose and ChooseText add a second failure, while Type and the Set methods do nothing more. The
 * Set methods also do nothing on a control of the wrong widget type.
 */
#include "support/ui/WindowDriver.h"

#include "toolkit/LDialog.h"
#include "toolkit/LMainWindow.h"
#include "toolkit/LQtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <cctype>
#include <gtest/gtest.h>

QWidget* WindowDriver::Usable(int id) const {
    QWidget* widget = window_.HasItem(id) ? window_.GetItem(id) : nullptr;
    if (!widget) {
        ADD_FAILURE() << "window \"" << window_.GetTitle() << "\" has no control " << id;
        return nullptr;
    }
    if (!widget->isEnabled() || widget->isHidden()) {
        ADD_FAILURE() << "control " << id << " of \"" << window_.GetTitle() << "\" is disabled or hidden";
        return nullptr;
    }
    return widget;
}

void WindowDriver::Type(int id, const std::string& text) {
    QWidget* widget = Usable(id);
    // Read-only edits count as not taking typing; the whole content is replaced in one step, not
    // key by key.
    if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !edit->isReadOnly())
        edit->setText(ToQt(text));
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget); plain && !plain->isReadOnly())
        plain->setPlainText(ToQt(text));
    else if (widget)
        ADD_FAILURE() << "control " << id << " does not take typing";
}

void WindowDriver::Click(int id) {
    if (auto* button = qobject_cast<QAbstractButton*>(Usable(id)))
        button->click();
    else
        ADD_FAILURE() << "control " << id << " is not a button";
}

void WindowDriver::Choose(int id, int64_t value) {
    auto* combo = qobject_cast<QComboBox*>(Usable(id));
    // Matches the item's data, not its text: an item whose data is 7 as qlonglong is found by
    // Choose(id, 7).
    const int index = combo ? combo->findData(QVariant::fromValue<qlonglong>(value)) : -1;
    if (index < 0)
        ADD_FAILURE() << "drop-down " << id << " has no item with value " << value;
    else
        combo->setCurrentIndex(index);
}

void WindowDriver::ChooseText(int id, const std::string& text) {
    auto* combo = qobject_cast<QComboBox*>(Usable(id));
    const int index = combo ? combo->findText(ToQt(text), Qt::MatchExactly | Qt::MatchCaseSensitive) : -1;
    if (index < 0)
        ADD_FAILURE() << "drop-down " << id << " has no item \"" << text << "\"";
    else
        combo->setCurrentIndex(index);
}

void WindowDriver::SetDate(int id, Date date) {
    if (auto* edit = qobject_cast<QDateEdit*>(Usable(id))) edit->setDate(QDate(date.year, date.month, date.day));
}

void WindowDriver::SetTime(int id, int secondsSinceMidnight) {
    // Seconds past midnight; for example, 9000 becomes 02:30:00, and addSecs wraps values past a
    // day around midnight.
    if (auto* edit = qobject_cast<QTimeEdit*>(Usable(id))) edit->setTime(QTime(0, 0).addSecs(secondsSinceMidnight));
}

void WindowDriver::SetNumber(int id, int value) {
    if (auto* spin = qobject_cast<QSpinBox*>(Usable(id))) spin->setValue(value);
}

void WindowDriver::Command(int command) {
    // A disabled command fails the test instead of running, since a user could not pick it.
    if (!window_.IsCommandEnabled(command)) {
        ADD_FAILURE() << "command " << command << " is disabled";
        return;
    }
    // Main windows go through TriggerCommand; any other window gets OnCommand directly.
    if (auto* frame = dynamic_cast<LMainWindow*>(&window_))
        frame->TriggerCommand(command);
    else
        window_.OnCommand(command);
}

bool WindowDriver::PressOK() {
    auto* dialog = dynamic_cast<LDialog*>(&window_);
    if (!dialog) {
        ADD_FAILURE() << "\"" << window_.GetTitle() << "\" is not a dialog";
        return false;
    }
    // Goes through Click, so a missing or disabled OK button fails the test; the result is true
    // only when the click closed the dialog.
    Click(IDOK);
    return !dialog->IsOpen();
}

void WindowDriver::PressCancel() {
    if (auto* dialog = dynamic_cast<LDialog*>(&window_))
        dialog->PressCancel();
    else
        window_.Close();
}

void WindowDriver::TypeKeys(const std::string& text) {
    // Every key goes to the control that has focus at the start, even if a key moves the focus.
    QWidget* target = window_.Widget()->focusWidget();
    if (!target) {
        ADD_FAILURE() << "no control has the focus to type \"" << text << "\" into";
        return;
    }
    for (char c : text) {
        // Qt's codes of printable ASCII keys are the characters' upper-case codes.
        const int key = std::toupper(static_cast<unsigned char>(c));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(QChar(c)));
        // sendEvent delivers at once, a press and then a release for each character.
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

void WindowDriver::PressKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Activating the window and running events first lets it take focus before the keys are sent.
    if (!window_.Widget()->isActiveWindow()) {
        window_.Widget()->activateWindow();
        QApplication::processEvents();
    }
    QWidget* target = window_.Widget()->focusWidget();
    // With no focused child, the window's own widget receives the key.
    if (!target) target = window_.Widget();
    // Letter keys carry lower-case text (Qt::Key_S sends "s"); any other key sends no text.
    const QString text = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z ? QString(QChar(qtKey)).toLower() : QString();
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}
