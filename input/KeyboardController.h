// Keyboard of the engine's window: one buffered device, read one key event at a time by the
// run loop. Keys are numbered by their PC set-1 scan code (Escape = 1).
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "input/BufferedController.h"

// Bits of KeyboardController::GetModifiers.
constexpr Int32U g_nModifierShift = 1;
constexpr Int32U g_nModifierControl = 2;
constexpr Int32U g_nModifierAlt = 4;

struct KeyboardEvent
{
    Int32U state = 2;      // 0 = pressed, 1 = released, 2 = no event
    Int32U key = 0;        // set-1 scan code, 1..255
    Int32U virtualKey = 0; // Windows virtual-key code
    String name;           // the key's name, e.g. "Escape"
    Byte character = 0;    // the virtual key's character; letters lower-case unless shift is held
};

class KeyboardController : public BufferedController<32>
{
public:
    // Throws RunTimeException "cannot create keyboard device" when the input system is missing.
    explicit KeyboardController(Window* window);

    // The next buffered key event; false when there is none (also while unacquired).
    bool ReadEvent(KeyboardEvent& event);

    Int32U GetModifiers() const { return m_nModifiers; }

private:
    Int32U m_nModifiers = 0;
    String m_keyNames[256];
    Int32U m_virtualKeys[256] = {};
    Byte m_characters[256] = {};
};
