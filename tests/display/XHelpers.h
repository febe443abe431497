// Test-side access to the X server, as another X client (a window manager, xdotool) would act
// on the engine's window. Xlib's names clash with the engine's, so its headers stay in
// XHelpers.cpp. Every helper fails (false, 0 or empty) when the window is not an X window.
#pragma once

#include <string>
#include <vector>

struct SDL_Window;

unsigned long GetXWindowId(SDL_Window* window);

// Sends WM_DELETE_WINDOW, as a window manager's close button does.
bool SendDeleteWindow(SDL_Window* window);
bool MoveXWindow(SDL_Window* window, int x, int y);
bool ResizeXWindow(SDL_Window* window, int width, int height);

// res_class of WM_CLASS.
std::string GetXClassName(SDL_Window* window);
// _NET_WM_ICON as X stores it: width, height, then one ARGB value per pixel.
std::vector<unsigned long> GetNetWmIcon(SDL_Window* window);
