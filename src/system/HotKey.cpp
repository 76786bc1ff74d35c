/*
 * Maps X key symbols to the characters, names and capture decisions behind the hot key, and packs
 * a hot key into the one integer its setting stores. CharacterOf and UpperCase feed both the
 * stored character byte and the shown name. KeyName falls back to function-key numbers and then to
 * the fixed names of SpecialKeyName.
 */
#include "system/HotKey.h"

#include <cstdio>
#include <cwctype>

#include "store/Utf8.h"

namespace {

// X key symbols used here (values from the X protocol's keysym table; the
// core does not include X headers).
enum : unsigned long {
    kSpace = 0x20,
    kNoBreakSpace = 0xa0,
    kIsoLeftTab = 0xfe20,
    kBackSpace = 0xff08,
    kTab = 0xff09,
    kLinefeed = 0xff0a,
    kClear = 0xff0b,
    kReturn = 0xff0d,
    kScrollLock = 0xff14,
    kEscape = 0xff1b,
    kHome = 0xff50,
    kLeft = 0xff51,
    kUp = 0xff52,
    kRight = 0xff53,
    kDown = 0xff54,
    kPageUp = 0xff55,
    kPageDown = 0xff56,
    kEnd = 0xff57,
    kInsert = 0xff63,
    kMenu = 0xff67,
    kModeSwitch = 0xff7e,
    kNumLock = 0xff7f,
    kKpSpace = 0xff80,
    kKpTab = 0xff89,
    kKpEnter = 0xff8d,
    kKpHome = 0xff95,
    kKpLeft = 0xff96,
    kKpUp = 0xff97,
    kKpRight = 0xff98,
    kKpDown = 0xff99,
    kKpPageUp = 0xff9a,
    kKpPageDown = 0xff9b,
    kKpEnd = 0xff9c,
    kKpInsert = 0xff9e,
    kKpDelete = 0xff9f,
    kKpMultiply = 0xffaa,
    kKpDivide = 0xffaf,
    kKp0 = 0xffb0,
    kKp9 = 0xffb9,
    kKpEqual = 0xffbd,
    kF1 = 0xffbe,
    kF35 = 0xffe0,
    kShiftL = 0xffe1,
    kShiftR = 0xffe2,
    kControlL = 0xffe3,
    kControlR = 0xffe4,
    kAltL = 0xffe9,
    kAltR = 0xffea,
    kFirstModifier = 0xffe1,  // Shift_L .. Hyper_R
    kLastModifier = 0xffee,
    kFirstIsoLock = 0xfe01,  // ISO_Lock .. ISO_Level5_Lock
    kLastIsoLock = 0xfe13,
    kDelete = 0xffff,
    kUnicodeBase = 0x01000000,
};

// The character of a keypad key that types one (with Num Lock on).
char32_t KeypadCharacter(unsigned long keysym) {
    // Keypad digits are consecutive, so 0xffb3 gives '3'. The six keys from multiply to divide
    // index the string, so 0xffaf gives index 5, '/'.
    if (keysym >= kKp0 && keysym <= kKp9) return U'0' + static_cast<char32_t>(keysym - kKp0);
    if (keysym >= kKpMultiply && keysym <= kKpDivide) return U"*+,-./"[keysym - kKpMultiply];
    if (keysym == kKpEqual) return U'=';
    return 0;
}

// Latin-1 and Unicode key symbols stand for the character they type.
char32_t CharacterOf(unsigned long keysym) {
    // A Latin-1 symbol is its own character. A Unicode symbol is kUnicodeBase plus the code point,
    // so 0x010003b1 gives 0x3b1; code points up to 0x9f are not taken from Unicode symbols.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<char32_t>(keysym);
    if (keysym > kUnicodeBase + 0x9f && keysym <= kUnicodeBase + 0x10ffff)
        return static_cast<char32_t>(keysym - kUnicodeBase);
    return KeypadCharacter(keysym);
}

char32_t UpperCase(char32_t c) {
    // ASCII and Latin-1 lower-case letters sit 0x20 above their capitals. The capital of 0xff lies
    // outside Latin-1, and for characters beyond it towupper follows the current C locale.
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7) return c - 0x20;  // Latin-1 letters; not the division sign
    if (c == 0xff) return 0x178;                               // y with diaeresis
    if (c > 0xff) return static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
    return c;
}

// Names of the keys that type no printable character.
const char* SpecialKeyName(unsigned long keysym) {
    switch (keysym) {
        case kHome:
        case kKpHome: return "\u2196";
        case kEnd:
        case kKpEnd: return "\u2198";
        case kKpEnter: return "\u2324";
        case kInsert:
        case kKpInsert: return "Insert";
        case kBackSpace: return "\u232B";
        case kTab:
        case kKpTab:
        case kIsoLeftTab: return "\u21E5";
        case kReturn:
        case kLinefeed: return "\u21A9";
        case kPageUp:
        case kKpPageUp: return "\u21DE";
        case kPageDown:
        case kKpPageDown: return "\u21DF";
        case kClear: return "\u21ED";
        case kEscape: return "\u238B";
        case kLeft:
        case kKpLeft: return "\u2190";
        case kRight:
        case kKpRight: return "\u2192";
        case kUp:
        case kKpUp: return "\u2191";
        case kDown:
        case kKpDown: return "\u2193";
        case kDelete:
        case kKpDelete: return "\u2326";
        case kMenu: return "Menu";
        default: return "Unknown";
    }
}

std::string KeyName(unsigned long keysym) {
    // Space is tested first because CharacterOf would turn the plain space into a blank name, and
    // the keypad space has no character at all.
    if (keysym == kSpace || keysym == kNoBreakSpace || keysym == kKpSpace) return "Space";
    if (char32_t c = CharacterOf(keysym)) {
        std::string text;
        AppendUtf8(text, UpperCase(c));
        return text;
    }
    // Function keys are numbered from F1, so kF1 + 4 gives "F5".
    if (keysym >= kF1 && keysym <= kF35) return "F" + std::to_string(keysym - kF1 + 1);
    return SpecialKeyName(keysym);
}

bool IsModifierOrLock(unsigned long keysym) {
    return (keysym >= kFirstModifier && keysym <= kLastModifier) ||
           (keysym >= kFirstIsoLock && keysym <= kLastIsoLock) || keysym == kModeSwitch || keysym == kNumLock ||
           keysym == kScrollLock;
}

}  // namespace

int PackHotKey(const HotKey& key) {
    // Each field is masked to its own bits: key code 38 with kHotKeyControl and 'A' packs to
    // 0x00261041. Key codes from 0x8000 up make the int negative, and UnpackHotKey's cast back to
    // unsigned undoes that.
    unsigned packed = ((key.keyCode & 0xFFFF) << 16) | (key.modifiers & kHotKeyModifierMask) | (key.character & 0xFF);
    return static_cast<int>(packed);
}

HotKey UnpackHotKey(int packed) {
    unsigned bits = static_cast<unsigned>(packed);
    return HotKey{bits >> 16, bits & kHotKeyModifierMask, bits & 0xFF};
}

unsigned HotKeyCharacterOf(unsigned long keysym) {
    // A character whose capital lies past Latin-1 is stored as 0, so 0xff, which upper-cases to
    // 0x178, gives 0. A key without a character gives UpperCase(0), which is also 0.
    char32_t c = UpperCase(CharacterOf(keysym));
    return c <= 0xff ? static_cast<unsigned>(c) : 0;
}

std::string HotKeyDisplayText(unsigned long keysym, unsigned modifiers) {
    std::string text;
    // The signs always come in this order, whatever the bits are, and a keysym of 0 leaves only
    // the signs.
    if (modifiers & kHotKeyCommand) text += "\u2318";
    if (modifiers & kHotKeyControl) text += "\u2303";
    if (modifiers & kHotKeyShift) text += "\u21E7";
    if (modifiers & kHotKeyOption) text += "\u2325";
    if (keysym != 0) text += KeyName(keysym);
    return text;
}

HotKeyCapture ClassifyCaptureKey(unsigned long keysym) {
    // Shift, Control and Alt are listed before the default so that they pass on to the dialog,
    // since IsModifierOrLock would swallow them. A keysym of 0 is an unmapped key.
    switch (keysym) {
        case kShiftL:
        case kShiftR:
        case kControlL:
        case kControlR:
        case kAltL:
        case kAltR:
        case kEscape: return HotKeyCapture::kPassOn;
        case kReturn:
        case 0: return HotKeyCapture::kSwallow;
        default: return IsModifierOrLock(keysym) ? HotKeyCapture::kSwallow : HotKeyCapture::kTake;
    }
}
