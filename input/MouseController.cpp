#include "input/MouseController.h"

#include <SDL.h>

namespace
{

// The cursor's display count, shared by every controller like the platform's own.
Int32 s_nCursorCount = 0;

} // namespace

MouseController::MouseController(Window* window)
    : BufferedController(window, DeviceKind::Mouse, "cannot create mouse device")
{
}

bool MouseController::ReadEvent(MouseEvent& event)
{
    const DeviceRecord* record = NextRecord();
    if (!record)
        return false;

    // Start from a clean event, so a reused one does not carry motion or a button from the
    // previous read.
    event = MouseEvent();
    switch (record->offset)
    {
    case g_nMouseOffsetX:
        event.type = 2;
        event.dx = record->data;
        break;
    case g_nMouseOffsetY:
        event.type = 2;
        event.dy = record->data;
        break;
    case g_nMouseOffsetZ:
        event.type = 2;
        event.dz = record->data;
        m_nWheel += record->data;
        break;
    default:
        if (record->offset >= g_nMouseOffsetButton0 && record->offset < g_nMouseOffsetButton0 + 8)
        {
            event.button = record->offset;
            event.type = (record->data & DeviceRecord::s_nPressed) ? 0 : 1;
        }
        break;
    }
    event.wheel = m_nWheel;
    GetDevice()->GetCursorPosition(event.x, event.y);
    return true;
}

Int32 MouseController::ShowCursor(bool show)
{
    s_nCursorCount += show ? 1 : -1;
    SDL_ShowCursor(s_nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s_nCursorCount;
}
