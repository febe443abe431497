/*
 * Turns the raw records of the buffered keyboard device into complete key events. The constructor
 * caches the name, virtual key and character of the key codes, and ReadEvent looks them up there
 * while it tracks the held modifiers. A layout change after construction therefore does not reach
 * the events.
 */
#include "input/KeyboardController.h"

#include "input/KeyTranslation.h"

namespace
{

constexpr int g_nMaxKeyNameLength = 64;

} // namespace

KeyboardController::KeyboardController(Window* window)
    : BufferedController(window, DeviceKind::Keyboard, "cannot create keyboard device")
{
    if (!HasDevice())
        return;
    // Names and virtual keys follow the keyboard layout in force when the device is made.
    for (Int32U key = 1; key < 256; ++key)
    {
        const char* name = GetNameOfKey(key);
        const int length = String::GetLength(name);
        m_keyNames[key] = String(name, length < g_nMaxKeyNameLength ? length : g_nMaxKeyNameLength);
    }
    for (Int32U key = 0; key < 256; ++key)
    {
        m_virtualKeys[key] = GetVirtualKeyOfKey(key);
        m_characters[key] = GetCharacterOfKey(key);
    }
}

bool KeyboardController::ReadEvent(KeyboardEvent& event)
{
    const DeviceRecord* record = NextRecord();
    if (!record)
        return false;

    const Bool pressed = (record->data & DeviceRecord::s_nPressed) != 0;
    // The mask keeps the index inside the 256-entry tables.
    const Int32U key = record->offset & 0xFF;
    event.state = pressed ? 0 : 1;
    event.key = key;
    event.name = m_keyNames[key];

    Int32U bit = 0;
    if (key == g_nKeyLeftShift || key == g_nKeyRightShift)
        bit = g_nModifierShift;
    else if (key == g_nKeyLeftControl || key == g_nKeyRightControl)
        bit = g_nModifierControl;
    else if (key == g_nKeyLeftAlt || key == g_nKeyRightAlt)
        bit = g_nModifierAlt;
    // Updated before the character is chosen below. Keys that are no modifier have bit 0 and
    // change nothing.
    if (pressed)
        m_nModifiers |= bit;
    else
        m_nModifiers &= ~bit;

    event.virtualKey = m_virtualKeys[key];
    Byte character = m_characters[key];
    // Cached letters are upper-case, so without shift 'A' (65) becomes 'a' (97).
    if (!(m_nModifiers & g_nModifierShift) && character >= 'A' && character <= 'Z')
        character = static_cast<Byte>(character + 32);
    event.character = character;
    return true;
}
