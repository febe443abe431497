// The cursor position straight from the windowing system, for when the pointer is outside the
// window: SDL then stops tracking it, and its global mouse state is cached on X11 and goes stale
// when the pointer moves over other clients' windows.
#pragma once

#include "core/Types.h"

// Cursor relative to the client area of the SDL window with this id; false when the platform
// cannot tell (no such window, not X11).
bool QueryNativeCursorPosition(Int32U windowId, Int32& x, Int32& y);
