/*
 * Builds a QDialog whose controls sit in an area above a button row, and routes every way of
 * closing it through PressOK or PressCancel. Those ask the OnOK or OnCancel hook first and call
 * EndModal only when the hook agrees. Enter, Escape, the standard buttons and the title bar's
 * close button all take this path. The OK and Cancel buttons, and any extra button, are registered
 * as ordinary controls, so the LWindow item calls can reach them by identifier.
 */
#include "toolkit/LDialog.h"

#include "toolkit/LQtText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Enter (accept) and Escape (reject) reach the dialog's logic instead of closing it directly.
class LQtDialog : public QDialog {
public:
    // QDialog's own accept and reject would close the dialog at once; overriding them sends Enter
    // and Escape through the hooks instead.
    LQtDialog(LDialog& owner, QWidget* parent) : QDialog(parent), owner_(owner) {}
    void accept() override { owner_.PressOK(); }
    void reject() override { owner_.PressCancel(); }

private:
    LDialog& owner_;
};

}  // namespace

LDialog::LDialog(LWindow* parent, const std::string& title, Buttons buttons) {
    // Without a parent window the dialog is a top-level window.
    auto* dialog = new LQtDialog(*this, parent ? parent->Widget() : nullptr);
    dialog->setWindowTitle(ToQt(title));
    auto* controlArea = new QWidget(dialog);
    buttonBox_ = new QDialogButtonBox(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(controlArea, 1);
    layout->addWidget(buttonBox_);
    Attach(dialog, controlArea);
    // The outer vertical layout already gives the dialog its margins, so the control grid adds
    // none of its own.
    Grid()->setContentsMargins(0, 0, 0, 0);

    if (buttons == Buttons::OKCancel || buttons == Buttons::OK) {
        QPushButton* ok = buttonBox_->addButton(QDialogButtonBox::Ok);
        // Being the default button lets Enter press OK.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { PressOK(); });
        RegisterControl(IDOK, ok, LControlKind::Button);
        AppendToTabOrder(ok);
    }
    if (buttons == Buttons::OKCancel || buttons == Buttons::Cancel) {
        QPushButton* cancel = buttonBox_->addButton(QDialogButtonBox::Cancel);
        QObject::connect(cancel, &QPushButton::clicked, [this] { PressCancel(); });
        RegisterControl(IDCANCEL, cancel, LControlKind::Button);
        AppendToTabOrder(cancel);
    }
    // Even with no buttons, Escape still reaches reject and so PressCancel.
    if (buttons == Buttons::None) buttonBox_->hide();
}

QDialog* LDialog::Dialog() const { return static_cast<QDialog*>(Widget()); }

// The IsOpen check keeps a second press that arrives after the dialog has closed from calling OnOK
// again.
void LDialog::PressOK() {
    if (IsOpen() && OnOK()) EndModal(IDOK);
}

void LDialog::PressCancel() {
    if (IsOpen() && OnCancel()) EndModal(IDCANCEL);
}

// The close request is granted only when PressCancel actually closed the dialog, that is, when
// OnCancel returned true.
bool LDialog::HandleCloseRequest() {
    PressCancel();
    return !IsOpen();
}

// A dialog built without an OK button ignores this call.
void LDialog::SetOKText(const std::string& text) {
    if (HasItem(IDOK)) SetItemText(IDOK, text);
}

void LDialog::SetCancelText(const std::string& text) {
    if (HasItem(IDCANCEL)) SetItemText(IDCANCEL, text);
}

void LDialog::AddButton(int id, const std::string& caption) {
    QPushButton* button = buttonBox_->addButton(ToQt(caption), QDialogButtonBox::ActionRole);
    // This keeps the extra button from turning into the default button when it takes the focus.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, [this, id] { OnCommand(id); });
    RegisterControl(id, button, LControlKind::Button);
    AppendToTabOrder(button);
}
