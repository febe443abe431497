// Translation between SDL scancodes and the PC set-1 numbering the rest of the engine uses.
// One table lists every key once, with the virtual key a US layout gives it; the layout-dependent
// keys (letters, digits, punctuation) are looked up again in SDL's current keymap.
#include "input/KeyTranslation.h"

#include <SDL.h>

#include <array>

namespace
{

// One row ties a key code to an SDL scancode and a virtual key. A virtualKey of 0 means the table
// has no virtual key to offer, as for kana; such a row still translates between scancode and key
// code.
struct KeyEntry
{
    // Right Ctrl sends E0 1D, so it is stored as 0x80 | 0x1D = 0x9D, apart from left Ctrl at 0x1D.
    // No row may use 0, because TranslateScancode returns 0 for a key it does not know.
    Int8U key;             // set-1 code; 0x80 | second byte for E0-prefixed keys
    SDL_Scancode scancode; // physical key as SDL reports it
    Int8U virtualKey;      // US-layout virtual key
};

// Windows virtual keys used below that are not plain ASCII.
enum : Int8U
{
    // The names equal macros in the Windows headers, so including those headers above this enum
    // would replace the names with numbers and break the build.
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_CONVERT = 0x1C,
    VK_NONCONVERT = 0x1D,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_LWIN = 0x5B,
    VK_RWIN = 0x5C,
    VK_APPS = 0x5D,
    VK_SLEEP = 0x5F,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    // Function keys are numbered in sequence, so the table writes them as offsets: F15 is VK_F1 +
    // 14 = 0x7E.
    VK_F1 = 0x70,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
    VK_BROWSER_BACK = 0xA6,
    VK_BROWSER_FORWARD = 0xA7,
    VK_BROWSER_REFRESH = 0xA8,
    VK_BROWSER_STOP = 0xA9,
    VK_BROWSER_SEARCH = 0xAA,
    VK_BROWSER_FAVORITES = 0xAB,
    VK_BROWSER_HOME = 0xAC,
    VK_VOLUME_MUTE = 0xAD,
    VK_VOLUME_DOWN = 0xAE,
    VK_VOLUME_UP = 0xAF,
    VK_MEDIA_NEXT_TRACK = 0xB0,
    VK_MEDIA_PREV_TRACK = 0xB1,
    VK_MEDIA_STOP = 0xB2,
    VK_MEDIA_PLAY_PAUSE = 0xB3,
    VK_LAUNCH_MAIL = 0xB4,
    VK_LAUNCH_MEDIA_SELECT = 0xB5,
    VK_LAUNCH_APP1 = 0xB6,
    VK_LAUNCH_APP2 = 0xB7,
    VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC,
    VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0,
    VK_ABNT_C1 = 0xC1,
    VK_ABNT_C2 = 0xC2,
    VK_OEM_4 = 0xDB,
    VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE,
    VK_OEM_102 = 0xE2,
};

// The first entry of a key code is the one its reverse lookup (names, layout) uses; later
// entries only add SDL scancodes that mean the same physical key.
constexpr KeyEntry s_keys[] = {
    {0x01, SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {0x02, SDL_SCANCODE_1, '1'},
    {0x03, SDL_SCANCODE_2, '2'},
    {0x04, SDL_SCANCODE_3, '3'},
    {0x05, SDL_SCANCODE_4, '4'},
    {0x06, SDL_SCANCODE_5, '5'},
    {0x07, SDL_SCANCODE_6, '6'},
    {0x08, SDL_SCANCODE_7, '7'},
    {0x09, SDL_SCANCODE_8, '8'},
    {0x0A, SDL_SCANCODE_9, '9'},
    {0x0B, SDL_SCANCODE_0, '0'},
    {0x0C, SDL_SCANCODE_MINUS, VK_OEM_MINUS},
    {0x0D, SDL_SCANCODE_EQUALS, VK_OEM_PLUS},
    {0x0E, SDL_SCANCODE_BACKSPACE, VK_BACK},
    {0x0F, SDL_SCANCODE_TAB, VK_TAB},
    {0x10, SDL_SCANCODE_Q, 'Q'},
    {0x11, SDL_SCANCODE_W, 'W'},
    {0x12, SDL_SCANCODE_E, 'E'},
    {0x13, SDL_SCANCODE_R, 'R'},
    {0x14, SDL_SCANCODE_T, 'T'},
    {0x15, SDL_SCANCODE_Y, 'Y'},
    {0x16, SDL_SCANCODE_U, 'U'},
    {0x17, SDL_SCANCODE_I, 'I'},
    {0x18, SDL_SCANCODE_O, 'O'},
    {0x19, SDL_SCANCODE_P, 'P'},
    {0x1A, SDL_SCANCODE_LEFTBRACKET, VK_OEM_4},
    {0x1B, SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6},
    {0x1C, SDL_SCANCODE_RETURN, VK_RETURN},
    {0x1C, SDL_SCANCODE_RETURN2, VK_RETURN},
    {0x1D, SDL_SCANCODE_LCTRL, VK_CONTROL},
    {0x1E, SDL_SCANCODE_A, 'A'},
    {0x1F, SDL_SCANCODE_S, 'S'},
    {0x20, SDL_SCANCODE_D, 'D'},
    {0x21, SDL_SCANCODE_F, 'F'},
    {0x22, SDL_SCANCODE_G, 'G'},
    {0x23, SDL_SCANCODE_H, 'H'},
    {0x24, SDL_SCANCODE_J, 'J'},
    {0x25, SDL_SCANCODE_K, 'K'},
    {0x26, SDL_SCANCODE_L, 'L'},
    {0x27, SDL_SCANCODE_SEMICOLON, VK_OEM_1},
    {0x28, SDL_SCANCODE_APOSTROPHE, VK_OEM_7},
    {0x29, SDL_SCANCODE_GRAVE, VK_OEM_3},
    {0x2A, SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {0x2B, SDL_SCANCODE_BACKSLASH, VK_OEM_5},
    {0x2B, SDL_SCANCODE_NONUSHASH, VK_OEM_5},
    {0x2C, SDL_SCANCODE_Z, 'Z'},
    {0x2D, SDL_SCANCODE_X, 'X'},
    {0x2E, SDL_SCANCODE_C, 'C'},
    {0x2F, SDL_SCANCODE_V, 'V'},
    {0x30, SDL_SCANCODE_B, 'B'},
    {0x31, SDL_SCANCODE_N, 'N'},
    {0x32, SDL_SCANCODE_M, 'M'},
    {0x33, SDL_SCANCODE_COMMA, VK_OEM_COMMA},
    {0x34, SDL_SCANCODE_PERIOD, VK_OEM_PERIOD},
    {0x35, SDL_SCANCODE_SLASH, VK_OEM_2},
    {0x36, SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {0x37, SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY},
    {0x38, SDL_SCANCODE_LALT, VK_MENU},
    {0x39, SDL_SCANCODE_SPACE, VK_SPACE},
    {0x3A, SDL_SCANCODE_CAPSLOCK, VK_CAPITAL},
    {0x3B, SDL_SCANCODE_F1, VK_F1 + 0},
    {0x3C, SDL_SCANCODE_F2, VK_F1 + 1},
    {0x3D, SDL_SCANCODE_F3, VK_F1 + 2},
    {0x3E, SDL_SCANCODE_F4, VK_F1 + 3},
    {0x3F, SDL_SCANCODE_F5, VK_F1 + 4},
    {0x40, SDL_SCANCODE_F6, VK_F1 + 5},
    {0x41, SDL_SCANCODE_F7, VK_F1 + 6},
    {0x42, SDL_SCANCODE_F8, VK_F1 + 7},
    {0x43, SDL_SCANCODE_F9, VK_F1 + 8},
    {0x44, SDL_SCANCODE_F10, VK_F1 + 9},
    {0x45, SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    {0x46, SDL_SCANCODE_SCROLLLOCK, VK_SCROLL},
    // The keypad's digit keys map to their navigation meaning, as the scan-code mapping of the
    // original platform does; the digits come with num lock through the character path only.
    {0x47, SDL_SCANCODE_KP_7, VK_HOME},
    {0x48, SDL_SCANCODE_KP_8, VK_UP},
    {0x49, SDL_SCANCODE_KP_9, VK_PRIOR},
    {0x4A, SDL_SCANCODE_KP_MINUS, VK_SUBTRACT},
    {0x4B, SDL_SCANCODE_KP_4, VK_LEFT},
    {0x4C, SDL_SCANCODE_KP_5, VK_CLEAR},
    {0x4D, SDL_SCANCODE_KP_6, VK_RIGHT},
    {0x4E, SDL_SCANCODE_KP_PLUS, VK_ADD},
    {0x4F, SDL_SCANCODE_KP_1, VK_END},
    {0x50, SDL_SCANCODE_KP_2, VK_DOWN},
    {0x51, SDL_SCANCODE_KP_3, VK_NEXT},
    {0x52, SDL_SCANCODE_KP_0, VK_INSERT},
    {0x53, SDL_SCANCODE_KP_PERIOD, VK_DELETE},
    {0x56, SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102},
    {0x57, SDL_SCANCODE_F11, VK_F1 + 10},
    {0x58, SDL_SCANCODE_F12, VK_F1 + 11},
    {0x64, SDL_SCANCODE_F13, VK_F1 + 12},
    {0x65, SDL_SCANCODE_F14, VK_F1 + 13},
    {0x66, SDL_SCANCODE_F15, VK_F1 + 14},
    {0x70, SDL_SCANCODE_INTERNATIONAL2, 0}, // kana
    {0x73, SDL_SCANCODE_INTERNATIONAL1, VK_ABNT_C1},
    {0x79, SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},
    {0x7B, SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    {0x7D, SDL_SCANCODE_INTERNATIONAL3, 0}, // yen
    {0x7E, SDL_SCANCODE_KP_COMMA, VK_ABNT_C2},
    {0x8D, SDL_SCANCODE_KP_EQUALS, 0},
    {0x90, SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK},
    {0x99, SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK},
    {0x9C, SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {0x9D, SDL_SCANCODE_RCTRL, VK_CONTROL},
    {0xA0, SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE},
    {0xA0, SDL_SCANCODE_MUTE, VK_VOLUME_MUTE},
    {0xA1, SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2},
    {0xA2, SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE},
    {0xA4, SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP},
    {0xAE, SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN},
    {0xB0, SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP},
    {0xB2, SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME},
    {0xB5, SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
    {0xB7, SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    {0xB7, SDL_SCANCODE_SYSREQ, VK_SNAPSHOT},
    {0xB8, SDL_SCANCODE_RALT, VK_MENU},
    {0xC5, SDL_SCANCODE_PAUSE, VK_PAUSE},
    {0xC7, SDL_SCANCODE_HOME, VK_HOME},
    {0xC8, SDL_SCANCODE_UP, VK_UP},
    {0xC9, SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {0xCB, SDL_SCANCODE_LEFT, VK_LEFT},
    {0xCD, SDL_SCANCODE_RIGHT, VK_RIGHT},
    {0xCF, SDL_SCANCODE_END, VK_END},
    {0xD0, SDL_SCANCODE_DOWN, VK_DOWN},
    {0xD1, SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {0xD2, SDL_SCANCODE_INSERT, VK_INSERT},
    {0xD3, SDL_SCANCODE_DELETE, VK_DELETE},
    {0xDB, SDL_SCANCODE_LGUI, VK_LWIN},
    {0xDC, SDL_SCANCODE_RGUI, VK_RWIN},
    {0xDD, SDL_SCANCODE_APPLICATION, VK_APPS},
    {0xDE, SDL_SCANCODE_POWER, 0},
    {0xDF, SDL_SCANCODE_SLEEP, VK_SLEEP},
    {0xE5, SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH},
    {0xE6, SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES},
    {0xE7, SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH},
    {0xE8, SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP},
    {0xE8, SDL_SCANCODE_STOP, VK_BROWSER_STOP},
    {0xE9, SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD},
    {0xEA, SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK},
    {0xEB, SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1},
    {0xEC, SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL},
    {0xED, SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT},
};

struct Tables
{
    // Indexed by SDL scancode. Entries that no row fills stay 0, meaning no key code; two
    // scancodes may hold the same code, as both Return scancodes hold 0x1C.
    std::array<Int8U, SDL_NUM_SCANCODES> keyOfScancode{};
    // Indexed by key code. The {} sets every slot to 0, which is SDL_SCANCODE_UNKNOWN, and
    // GetTables relies on that to see whether a slot is still free.
    std::array<SDL_Scancode, 256> scancodeOfKey{};
    // Filled from the same row as scancodeOfKey. A 0 here does not prove the code unused, since
    // kana (0x70) has a row with virtual key 0; test scancodeOfKey for that.
    std::array<Int8U, 256> usVirtualKey{};
};

const Tables& GetTables()
{
    // Built by the first call and only read afterwards. C++ makes the initialisation of a local
    // static thread-safe, so the lookups need no lock.
    static const Tables tables = [] {
        Tables t;
        for (const KeyEntry& entry : s_keys)
        {
            t.keyOfScancode[entry.scancode] = entry.key;
            // Only the first row of a key code passes. For 0x2B that is SDL_SCANCODE_BACKSLASH;
            // the SDL_SCANCODE_NONUSHASH row finds the slot taken, so swapping the two rows would
            // change the name and layout lookup of the key.
            if (t.scancodeOfKey[entry.key] == SDL_SCANCODE_UNKNOWN)
            {
                t.scancodeOfKey[entry.key] = entry.scancode;
                t.usVirtualKey[entry.key] = entry.virtualKey;
            }
        }
        return t;
    }();
    return tables;
}

// The character of a virtual key that does not depend on the layout.
Byte CharacterOfVirtualKey(Int32U virtualKey)
{
    switch (virtualKey)
    {
    // These virtual keys have the value of their ASCII character, Tab being 9 and Space 32, so the
    // code itself is the answer.
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE:
        return static_cast<Byte>(virtualKey);
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SEPARATOR:
        return ',';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    // Other codes must not be passed on as characters: VK_LEFT is 0x25, which is '%' in ASCII.
    default:
        return 0;
    }
}

// The layout's unshifted symbol of a key as an 8-bit character, when it has one.
Int32 LayoutCharacter(SDL_Scancode scancode)
{
    // SDL gives a key without a character a keycode with bit 30 set, so F1, for one, lies far
    // above 0xFF and fails the range test below.
    const SDL_Keycode code = SDL_GetKeyFromScancode(scancode);
    // Accepts printable ASCII above space and the upper half of Latin-1, leaving out control
    // characters. For example 'é' (0xE9) passes, while Space, Tab and Return give 0 and get their
    // character from CharacterOfVirtualKey.
    if ((code > ' ' && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))
        return code;
    return 0;
}

} // namespace

Int32U TranslateScancode(Int32 sdlScancode)
{
    // The parameter is signed, so both ends are checked before it is used as an index.
    if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return 0;
    return GetTables().keyOfScancode[sdlScancode];
}

Int32 GetScancodeOfKey(Int32U key)
{
    // Going from a used key code to its scancode and back through TranslateScancode returns the
    // same code. The other way round may not: SDL_SCANCODE_RETURN2 becomes 0x1C, which leads to
    // SDL_SCANCODE_RETURN.
    return key < 256 ? GetTables().scancodeOfKey[key] : SDL_SCANCODE_UNKNOWN;
}

Int32U GetVirtualKeyOfKey(Int32U key)
{
    // The range test must come first, as the table has 256 entries. An unused code stops here, so
    // SDL is not asked about an unknown scancode.
    if (key >= 256 || GetTables().scancodeOfKey[key] == SDL_SCANCODE_UNKNOWN)
        return 0;
    // Letter keys move with the layout (A and Q swap places on AZERTY); the rest keeps the
    // virtual key of its position.
    const Int32 symbol = LayoutCharacter(GetTables().scancodeOfKey[key]);
    // SDL reports letters in lower case, while a letter's virtual key is its upper-case ASCII
    // code. On AZERTY key 0x10 reports 'a', so the result is 'A' (0x41) and not the table's 'Q'.
    if (symbol >= 'a' && symbol <= 'z')
        return static_cast<Int32U>(symbol - 'a' + 'A');
    return GetTables().usVirtualKey[key];
}

Byte GetCharacterOfKey(Int32U key)
{
    if (key >= 256 || GetTables().scancodeOfKey[key] == SDL_SCANCODE_UNKNOWN)
        return 0;
    const Int32 symbol = LayoutCharacter(GetTables().scancodeOfKey[key]);
    // Letters leave here in upper case to match their virtual key; KeyboardController::ReadEvent
    // lowers them again when shift is not held.
    if (symbol >= 'a' && symbol <= 'z')
        return static_cast<Byte>(symbol - 'a' + 'A');
    if (symbol != 0)
        return static_cast<Byte>(symbol);
    // Reached by keys whose layout symbol is 0. Space (0x39) yields VK_SPACE and so ' ', while the
    // Up arrow (0xC8) yields VK_UP and so 0.
    return CharacterOfVirtualKey(GetVirtualKeyOfKey(key));
}

const char* GetNameOfKey(Int32U key)
{
    if (key >= 256 || GetTables().scancodeOfKey[key] == SDL_SCANCODE_UNKNOWN)
        return "";
    // The name belongs to the scancode, not to the layout's symbol, so key 0x10 is "Q" on AZERTY
    // too. SDL owns the string; do not free it.
    return SDL_GetScancodeName(GetTables().scancodeOfKey[key]);
}
