// The few calls that need the native window system (Xlib, GLX, EGL). Their headers define
// names such as Window, Bool and None, so they stay inside Platform.cpp; this header is free of
// them. Everything here is display/'s own business.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "display/GLCaps.h"
#include "display/PixelFormat.h"

struct SDL_Window;

// X visual id of the window, or 0 when the window is not an X window.
Int32U GetWindowVisual(SDL_Window* window);

// X visual id behind a GLX framebuffer config id, or 0 when there is none or not under X.
Int32U FindConfigVisual(SDL_Window* window, Int32 configId);

// Gives the X window the class name (WM_CLASS) of the engine's window class; elsewhere a no-op.
void SetWindowClassName(SDL_Window* window, const char* className);

// With an OpenGL context current: appends the platform's double-buffered RGBA framebuffer
// configs that can draw to the engine's windows and meet the minimum, in the platform's order
// (at most 256). Channels deeper than maxChannelBits are left out (0: no limit). Returns false
// when the platform cannot list its configs; samplesKnown tells whether sample counts are real.
bool ListFramebufferConfigs(const PixelFormatConfiguration& minimum, Int32U maxChannelBits,
                            Vector<PixelFormatDescription>& formats, bool& samplesKnown);

// With an OpenGL context current: whether the platform can change the swap interval.
bool PlatformHasSwapControl();

// The record behind GetGLCaps, for the probe to fill.
GLCaps& GetMutableGLCaps();
