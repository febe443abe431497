/*
 * Checks the tables that link SDL scancodes to the program's own key codes, and each key code to a
 * virtual key, a character and a name. A key code is the hub: scancodes are translated into it and
 * the other values are looked up from it. The first test compares known keys with fixed values,
 * the second walks the codes 0 to 255 and back, and the third covers scancodes that share a code
 * or have none. Code 0 means no key throughout.
 */
#include "input/KeyTranslation.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{

// One key with all the values expected for it. Several keys may share a virtual key, as both Shift
// keys share 0x10, so only the key code tells them apart. A character of 0 means the key types
// none, and letters are expected in upper case.
struct KeyCase
{
    SDL_Scancode scancode;
    Int32U key;
    Int32U virtualKey;
    Byte character;
    const char* name;
};

// The test server runs the US layout.
const KeyCase s_keyCases[] = {
    {SDL_SCANCODE_ESCAPE, 1, 0x1B, 27, "Escape"},
    {SDL_SCANCODE_1, 2, '1', '1', "1"},
    {SDL_SCANCODE_0, 11, '0', '0', "0"},
    {SDL_SCANCODE_MINUS, 12, 0xBD, '-', "-"},
    {SDL_SCANCODE_BACKSPACE, 14, 0x08, 8, "Backspace"},
    {SDL_SCANCODE_TAB, 15, 0x09, 9, "Tab"},
    {SDL_SCANCODE_Q, 16, 'Q', 'Q', "Q"},
    {SDL_SCANCODE_RETURN, 28, 0x0D, 13, "Return"},
    {SDL_SCANCODE_LCTRL, 29, 0x11, 0, "Left Ctrl"},
    {SDL_SCANCODE_A, 30, 'A', 'A', "A"},
    {SDL_SCANCODE_SEMICOLON, 39, 0xBA, ';', ";"},
    {SDL_SCANCODE_LSHIFT, 42, 0x10, 0, "Left Shift"},
    {SDL_SCANCODE_BACKSLASH, 43, 0xDC, '\\', "\\"},
    {SDL_SCANCODE_Z, 44, 'Z', 'Z', "Z"},
    {SDL_SCANCODE_SLASH, 53, 0xBF, '/', "/"},
    {SDL_SCANCODE_RSHIFT, 54, 0x10, 0, "Right Shift"},
    {SDL_SCANCODE_KP_MULTIPLY, 55, 0x6A, '*', "Keypad *"},
    {SDL_SCANCODE_LALT, 56, 0x12, 0, "Left Alt"},
    {SDL_SCANCODE_SPACE, 57, 0x20, ' ', "Space"},
    {SDL_SCANCODE_F1, 59, 0x70, 0, "F1"},
    {SDL_SCANCODE_F10, 68, 0x79, 0, "F10"},
    {SDL_SCANCODE_KP_7, 71, 0x24, 0, "Keypad 7"},
    {SDL_SCANCODE_KP_MINUS, 74, 0x6D, '-', "Keypad -"},
    {SDL_SCANCODE_KP_PERIOD, 83, 0x2E, 0, "Keypad ."},
    {SDL_SCANCODE_F11, 87, 0x7A, 0, "F11"},
    {SDL_SCANCODE_F12, 88, 0x7B, 0, "F12"},
    {SDL_SCANCODE_KP_ENTER, 156, 0x0D, 13, "Keypad Enter"},
    {SDL_SCANCODE_RCTRL, 157, 0x11, 0, "Right Ctrl"},
    {SDL_SCANCODE_KP_DIVIDE, 181, 0x6F, '/', "Keypad /"},
    {SDL_SCANCODE_RALT, 184, 0x12, 0, "Right Alt"},
    {SDL_SCANCODE_PAUSE, 197, 0x13, 0, "Pause"},
    {SDL_SCANCODE_HOME, 199, 0x24, 0, "Home"},
    {SDL_SCANCODE_UP, 200, 38, 0, "Up"},
    {SDL_SCANCODE_PAGEUP, 201, 0x21, 0, "PageUp"},
    {SDL_SCANCODE_LEFT, 203, 37, 0, "Left"},
    {SDL_SCANCODE_RIGHT, 205, 39, 0, "Right"},
    {SDL_SCANCODE_END, 207, 0x23, 0, "End"},
    {SDL_SCANCODE_DOWN, 208, 40, 0, "Down"},
    {SDL_SCANCODE_DELETE, 211, 0x2E, 0, "Delete"},
    {SDL_SCANCODE_LGUI, 219, 0x5B, 0, "Left GUI"},
    {SDL_SCANCODE_APPLICATION, 221, 0x5D, 0, "Menu"},
};

} // namespace

TEST(KeyTranslation, TranslatesScancodesToSetOneCodesVirtualKeysCharactersAndNames)
{
    for (const KeyCase& c : s_keyCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslateScancode(c.scancode), c.key);
        // Holds only for a key's main scancode. An alias such as SDL_SCANCODE_RETURN2 gives 28,
        // which leads back to SDL_SCANCODE_RETURN.
        EXPECT_EQ(GetScancodeOfKey(c.key), static_cast<Int32>(c.scancode));
        EXPECT_EQ(GetVirtualKeyOfKey(c.key), c.virtualKey);
        EXPECT_EQ(GetCharacterOfKey(c.key), c.character);
        EXPECT_EQ(std::string(GetNameOfKey(c.key)), c.name);
    }
}

TEST(KeyTranslation, EveryKeyCodeTranslatesBackToItself)
{
    int used = 0;
    for (Int32U key = 0; key < 256; ++key)
    {
        const Int32 scancode = GetScancodeOfKey(key);
        // A code without a key must be empty in every table, and its name an empty string rather
        // than null.
        if (scancode == SDL_SCANCODE_UNKNOWN)
        {
            EXPECT_EQ(GetVirtualKeyOfKey(key), 0u) << key;
            EXPECT_EQ(GetCharacterOfKey(key), 0) << key;
            EXPECT_STREQ(GetNameOfKey(key), "") << key;
            continue;
        }
        ++used;
        // Starting from the key code makes the round trip exact, and it also proves that no two
        // codes claim the same scancode.
        EXPECT_EQ(TranslateScancode(scancode), key) << key;
    }
    // The 101/102-key set, the keypad, the Japanese and the media keys.
    EXPECT_GE(used, 130);
    EXPECT_EQ(GetScancodeOfKey(0), SDL_SCANCODE_UNKNOWN);
}

TEST(KeyTranslation, AliasesAndOutOfRangeScancodes)
{
    // SDL_SCANCODE_NONUSHASH shares 43 with the backslash key. SDL_SCANCODE_F24 is a valid
    // scancode without a key code, while -1 and SDL_NUM_SCANCODES lie just outside the valid range
    // on either side; all three give 0.
    const struct
    {
        Int32 scancode;
        Int32U key;
    } cases[] = {
        {SDL_SCANCODE_RETURN2, 28},
        {SDL_SCANCODE_NONUSHASH, 43},
        {SDL_SCANCODE_SYSREQ, 183},
        {SDL_SCANCODE_MUTE, 160},
        {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
        {-1, 0},
        {SDL_NUM_SCANCODES, 0},
        {100000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateScancode(c.scancode), c.key) << c.scancode;
    // 256 is the first value past the key codes, so the lookups must check their range before
    // indexing.
    EXPECT_EQ(GetScancodeOfKey(256), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(GetVirtualKeyOfKey(1000), 0u);
}
