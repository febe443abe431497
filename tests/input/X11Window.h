// X11 id of an SDL window, for tools like xdotool. The X headers stay in X11Window.cpp: they
// define Window, Bool and Time, which the engine uses for its own types.
#pragma once

#include "core/Types.h"

// 0 when the window does not exist or is not an X11 window.
unsigned long GetX11WindowId(Int32U sdlWindowId);
