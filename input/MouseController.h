// Mouse of the engine's window: one buffered device reporting relative motion on three axes
// (x, y, wheel) and four buttons, read one event at a time by the run loop, with the cursor's
// position in the window's client area.
#pragma once

#include "core/Types.h"
#include "input/BufferedController.h"

struct MouseEvent
{
    Int32U type = 3;   // 0 = button pressed, 1 = button released, 2 = motion, 3 = no event
    Int32U button = 0; // button events: field offset, 12..15 for buttons 0..3
    Int32 x = 0;       // cursor in client pixels
    Int32 y = 0;
    Int32 wheel = 0; // sum of all wheel motion since the controller was made (120 a notch)
    Int32 dx = 0;    // motion of this event on its one axis
    Int32 dy = 0;
    Int32 dz = 0;
};

class MouseController : public BufferedController<64>
{
public:
    // Throws RunTimeException "cannot create mouse device" when the input system is missing.
    explicit MouseController(Window* window);

    // The next buffered mouse event; false when there is none (also while unacquired).
    bool ReadEvent(MouseEvent& event);

    // Shows or hides the cursor. Calls nest like a display counter: the cursor shows while the
    // count is 0 or more. Returns the new count.
    static Int32 ShowCursor(bool show);

private:
    Int32 m_nWheel = 0;
};
