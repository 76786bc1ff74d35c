#pragma once

// KeyChangeDialog: asks for the global hot key. It waits for one key press with
// its modifiers and closes with it:
//
//     KeyChangeDialog dialog(&page, input, current);
//     if (dialog.DoModal() == IDOK) WriteSetting(SettingKeys::kHotKey, PackHotKey(dialog.Key()));
//
// Each key press is judged by its unshifted key symbol (ClassifyCaptureKey):
// Control, Shift and Alt alone reach the dialog (the display shows the
// modifiers held) and Escape cancels; Return and keys that type nothing under
// the current layout are swallowed; any other key, with the modifiers held,
// becomes the hot key. Keys are read by their X key code (QKeyEvent's native
// scan code on X11), which is what the hot key grabs.
#include "system/DesktopInput.h"
#include "toolkit/LDialog.h"

#include <memory>

class QKeyEvent;

// The text that shows a stored hot key: modifier signs and the key's name,
// the key symbol coming from the desktop's keyboard layout (or, without one,
// from the key's stored character).
std::string HotKeyTextOf(const DesktopInput& input, const HotKey& key);

class KeyChangeDialog : public LDialog {
public:
    enum { kPrompt = 100, kKeyText = 101 };

    // The display shows `current` until a key is pressed.
    KeyChangeDialog(LWindow* parent, const DesktopInput& input, const HotKey& current);
    ~KeyChangeDialog() override;

    void OnInitDialog() override;
    // The key taken; the current key when the dialog was cancelled.
    const HotKey& Key() const { return key_; }

    // A key event inside the dialog; true when the dialog consumed it.
    bool HandleKeyEvent(QKeyEvent& event);

protected:
    void OnClosing() override;

private:
    class KeyFilter;
    void ShowModifiers(unsigned modifiers);

    const DesktopInput& input_;
    HotKey key_;
    std::unique_ptr<KeyFilter> filter_;
};
