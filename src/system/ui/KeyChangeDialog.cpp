#include "system/ui/KeyChangeDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <xkbcommon/xkbcommon.h>

namespace {

unsigned HotKeyModifiersOf(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::MetaModifier) bits |= kHotKeyCommand;  // Super on X11
    if (modifiers & Qt::ControlModifier) bits |= kHotKeyControl;
    if (modifiers & Qt::ShiftModifier) bits |= kHotKeyShift;
    if (modifiers & Qt::AltModifier) bits |= kHotKeyOption;
    return bits;
}

// The display text of a key. Key symbols of the older per-script ranges
// (Cyrillic, Greek, Hebrew ...) are given as the Unicode key symbols of the
// characters they type, which the display text knows.
std::string KeyDisplayText(unsigned long keysym, unsigned modifiers) {
    constexpr unsigned long kUnicodeKeySyms = 0x01000000;
    const uint32_t character = keysym < kUnicodeKeySyms ? xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym)) : 0;
    if (character > 0xff) keysym = kUnicodeKeySyms + character;
    return HotKeyDisplayText(keysym, modifiers);
}

bool IsKeyEvent(const QEvent& event) {
    return event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease ||
           event.type() == QEvent::ShortcutOverride;
}

}  // namespace

std::string HotKeyTextOf(const DesktopInput& input, const HotKey& key) {
    unsigned long keysym = key.keyCode ? input.KeySymOf(key.keyCode) : 0;
    // A Latin-1 character is its own key symbol.
    if (keysym == 0) keysym = key.character;
    return KeyDisplayText(keysym, key.modifiers);
}

// Sees every key event of the application while the dialog is open, so keys
// reach the capture whichever control has the focus (and before shortcuts).
class KeyChangeDialog::KeyFilter : public QObject {
public:
    explicit KeyFilter(KeyChangeDialog& dialog) : dialog_(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsKeyEvent(*event)) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != dialog_.Widget()) return false;
        return dialog_.HandleKeyEvent(*static_cast<QKeyEvent*>(event));
    }

private:
    KeyChangeDialog& dialog_;
};

KeyChangeDialog::KeyChangeDialog(LWindow* parent, const DesktopInput& input, const HotKey& current)
    : LDialog(parent, "Set Hotkey", Buttons::Cancel), input_(input), key_(current) {
    AddControls({
        {kPrompt, LControlKind::Label, "Press the key combination that starts and stops the current task.", 0, 0, 1, 1,
         0, kControlWrap},
        {kKeyText, LControlKind::Edit, "", 1, 0, 1, 1, 0, kControlReadOnly},
    });
    auto* keyText = static_cast<QLineEdit*>(GetItem(kKeyText));
    keyText->setAlignment(Qt::AlignCenter);
    keyText->setFocusPolicy(Qt::NoFocus);
    keyText->setMinimumWidth(320);
    QFont font = keyText->font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    keyText->setFont(font);
}

KeyChangeDialog::~KeyChangeDialog() = default;

void KeyChangeDialog::OnInitDialog() {
    SetItemText(kKeyText, HotKeyTextOf(input_, key_));
    if (!filter_) filter_ = std::make_unique<KeyFilter>(*this);
    qApp->installEventFilter(filter_.get());
}

void KeyChangeDialog::OnClosing() {
    if (filter_) qApp->removeEventFilter(filter_.get());
}

void KeyChangeDialog::ShowModifiers(unsigned modifiers) { SetItemText(kKeyText, KeyDisplayText(0, modifiers)); }

bool KeyChangeDialog::HandleKeyEvent(QKeyEvent& event) {
    if (!IsOpen()) return false;
    const unsigned keyCode = event.nativeScanCode();
    unsigned long keysym = input_.KeySymOf(keyCode);
    if (keysym == 0) keysym = event.nativeVirtualKey();
    const unsigned modifiers = HotKeyModifiersOf(event.modifiers());
    switch (ClassifyCaptureKey(keysym)) {
        case HotKeyCapture::kPassOn:
            if (event.type() != QEvent::ShortcutOverride) ShowModifiers(modifiers);
            return false;
        case HotKeyCapture::kSwallow: event.accept(); return true;
        case HotKeyCapture::kTake:
            // Accepting the shortcut override turns a would-be shortcut into a key press.
            event.accept();
            if (event.type() == QEvent::KeyPress) {
                key_ = HotKey{keyCode, modifiers, HotKeyCharacterOf(keysym)};
                SetItemText(kKeyText, KeyDisplayText(keysym, modifiers));
                EndModal(IDOK);
            }
            return true;
    }
    return false;
}
