#pragma once

#include <string>

// The global hot key that starts and stops the current task.
//
// It is stored in the setting "CurrentTaskHotKey" as one integer:
//   bits 16-31  the X key code of the key,
//   bits  8-15  the program's modifier bits (below),
//   bits  0-7   the Latin-1 character the key produces, upper-cased (0 for keys
//               without one: function keys, arrows, ...).
// The modifier bits keep the program's own values, independent of the X
// modifier masks the key is grabbed with.
enum : unsigned {
    kHotKeyCommand = 0x0100,  // Super
    kHotKeyShift = 0x0200,
    kHotKeyOption = 0x0800,  // Alt
    kHotKeyControl = 0x1000,
    kHotKeyModifierMask = 0xFF00,
};

struct HotKey {
    unsigned keyCode = 0;    // X key code (8-255 for real keys)
    unsigned modifiers = 0;  // kHotKey* bits
    unsigned character = 0;  // 0-255

    // Nothing to register or show: key code, modifiers and character all 0.
    bool IsEmpty() const { return keyCode == 0 && modifiers == 0 && character == 0; }
    bool operator==(const HotKey&) const = default;
};

int PackHotKey(const HotKey& key);
HotKey UnpackHotKey(int packed);

// The character byte stored for a key whose unshifted X key symbol is keysym.
unsigned HotKeyCharacterOf(unsigned long keysym);

// The text that shows a hot key: the modifier signs (Command, Control, Shift,
// Option), then the key's name: "Space", a printable character upper-cased,
// "F1".."F35", "Menu", "Insert", or a sign for arrows, Return, Tab and the
// other editing keys; "Unknown" for keys without a name. keysym is the key's
// unshifted X key symbol (0: no key). Empty when there is neither key nor
// modifier.
std::string HotKeyDisplayText(unsigned long keysym, unsigned modifiers);

// What the hot key capture dialog does with a key press (by its X key symbol):
// Control, Shift, Alt alone and Escape go on to the dialog (Escape cancels
// it); Return and keys that produce no character (other modifiers and locks,
// unmapped keys) are swallowed; any other key becomes the hot key.
enum class HotKeyCapture { kPassOn, kSwallow, kTake };
HotKeyCapture ClassifyCaptureKey(unsigned long keysym);
