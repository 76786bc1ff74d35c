/*
 * Checks the hot key helpers against X key symbols. HotKeyDisplayText turns a key symbol and
 * modifier bits into the label shown to the user. PackHotKey and UnpackHotKey keep a key code,
 * modifiers and a character in one int, and HotKeyCharacterOf gives that character.
 * ClassifyCaptureKey decides what a key does while a hot key is being captured. The key symbols
 * are spelled out in a local enum so the tables read by name.
 */
#include "system/HotKey.h"

#include <gtest/gtest.h>

namespace {

// One expected label: the key symbol, the modifier bits and the UTF-8 text.
struct DisplayCase {
    unsigned long keysym;
    unsigned modifiers;
    const char* text;
};

// X key symbols by their X names, so the table reads like a keyboard.
enum : unsigned long {
    XK_space = 0x20,
    XK_1 = 0x31,
    XK_a = 0x61,
    XK_z = 0x7a,
    XK_semicolon = 0x3b,
    XK_eacute = 0xe9,
    XK_ssharp = 0xdf,
    XK_division = 0xf7,
    XK_F1 = 0xffbe,
    XK_F12 = 0xffc9,
    XK_F19 = 0xffd0,
    XK_Left = 0xff51,
    XK_Up = 0xff52,
    XK_Right = 0xff53,
    XK_Down = 0xff54,
    XK_Home = 0xff50,
    XK_End = 0xff57,
    XK_Prior = 0xff55,
    XK_Next = 0xff56,
    XK_Return = 0xff0d,
    XK_KP_Enter = 0xff8d,
    XK_Tab = 0xff09,
    XK_BackSpace = 0xff08,
    XK_Delete = 0xffff,
    XK_Escape = 0xff1b,
    XK_Clear = 0xff0b,
    XK_Insert = 0xff63,
    XK_Menu = 0xff67,
    XK_KP_5 = 0xffb5,
    XK_KP_Add = 0xffab,
    XK_KP_Left = 0xff96,
    XK_Print = 0xff61,
    XK_Cyrillic_ef = 0x6c6,
    XK_Shift_L = 0xffe1,
    XK_Control_R = 0xffe4,
    XK_Alt_L = 0xffe9,
    XK_Super_L = 0xffeb,
    XK_Caps_Lock = 0xffe5,
    XK_Num_Lock = 0xff7f,
    XK_ISO_Level3_Shift = 0xfe03,
};

// Modifier signs come first in one fixed order whatever the bit order, and letters are shown
// upper-cased. Keypad keys get the same label as their main-keyboard twins. Keys with no label,
// such as Print or a letter beyond Latin-1, become Unknown while their modifiers are still shown.
TEST(HotKeyDisplayText, NamesKeysAndModifiersInTheirOrder) {
    const DisplayCase cases[] = {
        {0, 0, ""},
        {0, kHotKeyShift, "\u21E7"},
        {XK_a, 0, "A"},
        {XK_z, kHotKeyControl | kHotKeyOption, "\u2303\u2325Z"},
        // Command, Control, Shift, Option, whatever the order of the bits.
        {XK_1, kHotKeyOption | kHotKeyShift | kHotKeyControl | kHotKeyCommand, "\u2318\u2303\u21E7\u23251"},
        {XK_space, kHotKeyCommand, "\u2318Space"},
        {XK_semicolon, 0, ";"},
        {XK_eacute, 0, "\u00C9"},
        {XK_ssharp, 0, "\u00DF"},
        {XK_division, 0, "\u00F7"},
        {0x010000e9, 0, "\u00C9"},  // a Unicode key symbol
        {XK_F1, 0, "F1"},
        {XK_F12, kHotKeyControl, "\u2303F12"},
        {XK_F19, 0, "F19"},
        {XK_Left, 0, "\u2190"},
        {XK_Right, 0, "\u2192"},
        {XK_Up, 0, "\u2191"},
        {XK_Down, 0, "\u2193"},
        {XK_KP_Left, 0, "\u2190"},
        {XK_Home, 0, "\u2196"},
        {XK_End, 0, "\u2198"},
        {XK_Prior, 0, "\u21DE"},
        {XK_Next, 0, "\u21DF"},
        {XK_Return, 0, "\u21A9"},
        {XK_KP_Enter, 0, "\u2324"},
        {XK_Tab, 0, "\u21E5"},
        {XK_BackSpace, 0, "\u232B"},
        {XK_Delete, 0, "\u2326"},
        {XK_Escape, 0, "\u238B"},
        {XK_Clear, 0, "\u21ED"},
        {XK_Insert, 0, "Insert"},
        {XK_Menu, 0, "Menu"},
        {XK_KP_5, 0, "5"},
        {XK_KP_Add, 0, "+"},
        {XK_Print, kHotKeyShift, "\u21E7Unknown"},
        {XK_Cyrillic_ef, 0, "Unknown"},
    };
    // The failure message gives the key symbol in hex and the modifiers, so the failing row can be
    // found.
    for (const DisplayCase& c : cases)
        EXPECT_EQ(HotKeyDisplayText(c.keysym, c.modifiers), c.text) << std::hex << c.keysym << " " << c.modifiers;
}

// The modifier bits sit as they are in bits 8 to 15, so Command and Shift together give 0x0300.
// Key code 65 goes above bit 16, and the space character 0x20 fills the low byte.
TEST(HotKeyPacking, KeyCodeModifiersAndCharacterRoundTrip) {
    HotKey key{65, kHotKeyCommand | kHotKeyShift, HotKeyCharacterOf(XK_space)};
    int packed = PackHotKey(key);
    EXPECT_EQ(packed, (65 << 16) | 0x0300 | 0x20);
    EXPECT_EQ(UnpackHotKey(packed), key);

    // The largest X key code with every modifier stays a positive "%d" value.
    HotKey widest{255, kHotKeyCommand | kHotKeyShift | kHotKeyOption | kHotKeyControl, 0xFF};
    EXPECT_GT(PackHotKey(widest), 0);
    EXPECT_EQ(UnpackHotKey(PackHotKey(widest)), widest);

    // Bits outside the modifier byte never leak into it.
    EXPECT_EQ(UnpackHotKey(PackHotKey(HotKey{10, 0x1FF, 0x41})).modifiers, 0x0100u);
    EXPECT_TRUE(UnpackHotKey(0).IsEmpty());
}

// Latin-1 letters come back upper-cased; function keys and symbols beyond Latin-1 have no
// character and give 0.
TEST(HotKeyPacking, CharacterIsTheUpperCasedLatin1Character) {
    EXPECT_EQ(HotKeyCharacterOf(XK_a), 'A');
    EXPECT_EQ(HotKeyCharacterOf(XK_eacute), 0xC9u);
    EXPECT_EQ(HotKeyCharacterOf(XK_F1), 0u);
    EXPECT_EQ(HotKeyCharacterOf(XK_Cyrillic_ef), 0u);
}

// Modifiers pressed alone and Escape pass on to normal handling. The zero symbol, Return, Super
// and the lock keys are swallowed. Keys with a label, Tab and keypad Enter included, are taken as
// the hot key.
TEST(HotKeyCapture, ModifiersAloneAndEscapePassOnReturnAndCharacterlessKeysAreSwallowed) {
    for (unsigned long keysym : std::initializer_list<unsigned long>{XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Escape})
        EXPECT_EQ(ClassifyCaptureKey(keysym), HotKeyCapture::kPassOn) << std::hex << keysym;
    for (unsigned long keysym :
         std::initializer_list<unsigned long>{0, XK_Return, XK_Super_L, XK_Caps_Lock, XK_Num_Lock, XK_ISO_Level3_Shift})
        EXPECT_EQ(ClassifyCaptureKey(keysym), HotKeyCapture::kSwallow) << std::hex << keysym;
    for (unsigned long keysym :
         std::initializer_list<unsigned long>{XK_a, XK_space, XK_F12, XK_Left, XK_KP_Enter, XK_Tab})
        EXPECT_EQ(ClassifyCaptureKey(keysym), HotKeyCapture::kTake) << std::hex << keysym;
}

}  // namespace
