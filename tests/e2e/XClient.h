// What a window manager does to a window, for whole-program tests.
#pragma once

#include <string>

// Sends WM_DELETE_WINDOW to the X window, as a close button does. False when it cannot.
bool SendDeleteWindow(const std::string& display, unsigned long window);
