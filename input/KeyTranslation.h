// Key numbering of the input devices: SDL reports USB-style scancodes, the engine speaks PC set-1
// scan codes (the DirectInput key numbers: Escape = 1, extended keys = 0x80 | second byte), the
// Windows virtual-key codes and the unshifted characters of those virtual keys.
#pragma once

#include "core/Types.h"

// Key codes the engine itself looks at.
constexpr Int32U g_nKeyEscape = 1;
constexpr Int32U g_nKeyLeftControl = 29;
constexpr Int32U g_nKeyLeftShift = 42;
constexpr Int32U g_nKeyRightShift = 54;
constexpr Int32U g_nKeyLeftAlt = 56;
constexpr Int32U g_nKeyPadEnter = 156;
constexpr Int32U g_nKeyRightControl = 157;
constexpr Int32U g_nKeyRightAlt = 184;
constexpr Int32U g_nKeyUp = 200;
constexpr Int32U g_nKeyLeft = 203;
constexpr Int32U g_nKeyRight = 205;
constexpr Int32U g_nKeyDown = 208;

// Set-1 key code (1..255) of an SDL scancode; 0 when the key has no set-1 code.
Int32U TranslateScancode(Int32 sdlScancode);

// The SDL scancode that produces a key code; 0 (SDL_SCANCODE_UNKNOWN) for unused codes.
Int32 GetScancodeOfKey(Int32U key);

// Virtual-key code and unshifted character of a key code under the current keyboard layout
// (letters come out upper-case, as the virtual key itself). Both are 0 for unused codes.
// The layout is read from SDL, so call after the video subsystem is up for the real layout.
Int32U GetVirtualKeyOfKey(Int32U key);
Byte GetCharacterOfKey(Int32U key);

// The key's name as SDL reports it ("Escape", "Left Shift", "Keypad Enter"); empty when none.
const char* GetNameOfKey(Int32U key);
