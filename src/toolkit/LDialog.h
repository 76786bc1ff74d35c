#pragma once

// LDialog: a modal dialog with OK and Cancel (see LWindow.h for controls and
// the other hooks).
//
//     class EntryDialog : public LDialog {
//         EntryDialog(LWindow* parent) : LDialog(parent, "Time Sheet Entry") {
//             AddControls({...});
//             SetOKText("Add");
//         }
//         bool OnOK() override;        // validate; true closes with IDOK
//         bool OnCancel() override;    // optional; true (the default) closes with IDCANCEL
//     };
//     if (dialog.DoModal() == IDOK) ...
//
// Enter presses the default button (OK) unless the focus is on another push
// button; Escape and the title bar's close button act as Cancel. The OK and
// Cancel buttons are controls IDOK and IDCANCEL (EnableItem(IDOK, false) ...).
// EndModal(code) closes with any other result.
#include "toolkit/LWindow.h"

class QDialog;
class QDialogButtonBox;

class LDialog : public LWindow {
public:
    enum class Buttons { OKCancel, OK, Cancel, None };

    LDialog(LWindow* parent, const std::string& title, Buttons buttons = Buttons::OKCancel);

    virtual bool OnOK() { return true; }
    virtual bool OnCancel() { return true; }

    // As the user pressing the button: OnOK / OnCancel, then closing when it agrees.
    void PressOK();
    void PressCancel();

    void SetOKText(const std::string& text);
    void SetCancelText(const std::string& text);
    // An extra push button in the button row (left of OK); a click calls OnCommand(id).
    void AddButton(int id, const std::string& caption);

protected:
    QDialog* Dialog() const;
    QDialogButtonBox* ButtonBox() const { return buttonBox_; }

private:
    bool HandleCloseRequest() override;
    QDialogButtonBox* buttonBox_ = nullptr;
};
