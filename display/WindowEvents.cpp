// Event routing of the windows. SDL's event queue is shared by every window and by the input
// controllers' event watch, so a window's pump takes only its own window's events out of it.
#include "display/Window.h"

#include "display/VideoSubsystem.h"
#include "display/WindowEvents.h"

#include <SDL2/SDL.h>

namespace
{
enum class EventOwner
{
    Window,       // window event with a window id
    Input,        // keyboard, mouse, text, touch or drop event with a window id
    Quit,         // the process was asked to quit (a signal): a close request
    Housekeeping, // windowless notices that nothing in the engine reads
    Other,        // anything else stays queued for whoever wants it
};

struct EventClass
{
    EventOwner owner;
    Int32U windowId; // 0: the event names no window

    // A window or input event of that window.
    bool IsFor(Int32U id) const
    {
        return (owner == EventOwner::Window || owner == EventOwner::Input) && windowId == id;
    }
};

EventClass Classify(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        return {EventOwner::Window, event.window.windowID};
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return {EventOwner::Input, event.key.windowID};
    case SDL_TEXTEDITING:
        return {EventOwner::Input, event.edit.windowID};
    case SDL_TEXTEDITING_EXT:
        return {EventOwner::Input, event.editExt.windowID};
    case SDL_TEXTINPUT:
        return {EventOwner::Input, event.text.windowID};
    case SDL_MOUSEMOTION:
        return {EventOwner::Input, event.motion.windowID};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return {EventOwner::Input, event.button.windowID};
    case SDL_MOUSEWHEEL:
        return {EventOwner::Input, event.wheel.windowID};
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return {EventOwner::Input, event.tfinger.windowID};
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return {EventOwner::Input, event.drop.windowID};
    case SDL_QUIT:
        return {EventOwner::Quit, 0};
    case SDL_DISPLAYEVENT:
    case SDL_KEYMAPCHANGED:
    case SDL_CLIPBOARDUPDATE:
    case SDL_LOCALECHANGED:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        return {EventOwner::Housekeeping, 0};
    default:
        return {EventOwner::Other, 0};
    }
}

// Runs under SDL's queue lock: it must not call back into SDL's event functions.
struct EventTake
{
    Int32U windowId;
    bool taken;
    SDL_Event event;
};

int TakeOwnEvent(void* userdata, SDL_Event* event)
{
    EventTake* take = static_cast<EventTake*>(userdata);
    const EventClass kind = Classify(*event);
    // Nobody would ever take these, and a full queue drops new events.
    if (kind.owner == EventOwner::Housekeeping ||
        (kind.owner == EventOwner::Input && kind.windowId == 0))
    {
        FreeEventData(*event);
        return 0;
    }
    if (take->taken)
        return 1;
    if (!kind.IsFor(take->windowId) && kind.owner != EventOwner::Quit)
        return 1;
    take->event = *event;
    take->taken = true;
    return 0;
}

int DropWindowEvents(void* userdata, SDL_Event* event)
{
    const Int32U dead = *static_cast<const Int32U*>(userdata);
    if (Classify(*event).IsFor(dead))
    {
        FreeEventData(*event);
        return 0;
    }
    return 1;
}

struct QuitPeek
{
    Int32U windowId;
    bool found;
};

int PeekQuit(void* userdata, SDL_Event* event)
{
    QuitPeek* peek = static_cast<QuitPeek*>(userdata);
    const EventClass kind = Classify(*event);
    if (kind.owner == EventOwner::Quit)
        peek->found = true;
    else if (kind.IsFor(peek->windowId) && event->type == SDL_WINDOWEVENT &&
             event->window.event == SDL_WINDOWEVENT_CLOSE)
        peek->found = true;
    // A key reaches SDL only through the window holding the X focus; SDL names no window
    // while it has not yet handled that window's focus event, which nobody pumped meanwhile.
    else if ((event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) &&
             (kind.windowId == peek->windowId || kind.windowId == 0) &&
             event->key.keysym.scancode == SDL_SCANCODE_ESCAPE)
        peek->found = true;
    return 1; // every event stays
}
} // namespace

// Events that carry heap text own it; whoever takes them frees it.
void FreeEventData(SDL_Event& event)
{
    if ((event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) && event.drop.file)
    {
        SDL_free(event.drop.file);
        event.drop.file = nullptr;
    }
    else if (event.type == SDL_TEXTEDITING_EXT && event.editExt.text)
    {
        SDL_free(event.editExt.text);
        event.editExt.text = nullptr;
    }
}

// A destroyed window's queued events can reach no one.
void PurgeWindowEvents(Int32U windowId)
{
    if (windowId)
        SDL_FilterEvents(DropWindowEvents, &windowId);
}

bool TakeEvent(Int32U windowId, SDL_Event& event)
{
    EventTake take{windowId, false, {}};
    SDL_FilterEvents(TakeOwnEvent, &take);
    if (take.taken)
        event = take.event;
    return take.taken;
}

bool Window::PumpMessage()
{
    if (!m_pHandle || !IsVideoThread())
        return false;
    const Int32U id = SDL_GetWindowID(m_pHandle);
    SDL_Event event;
    if (!TakeEvent(id, event))
    {
        SDL_PumpEvents();
        if (!TakeEvent(id, event))
            return false;
    }
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event, event.window.data1, event.window.data2);
        break;
    case SDL_QUIT:
        Raise(WindowEvent::Close);
        break;
    default:
        FreeEventData(event); // input: the controllers' watch has seen it
        break;
    }
    return true;
}

bool Window::PeekQuitRequest()
{
    if (!m_pHandle || !IsVideoThread())
        return false;
    SDL_PumpEvents();
    QuitPeek peek{Int32U(SDL_GetWindowID(m_pHandle)), false};
    SDL_FilterEvents(PeekQuit, &peek);
    return peek.found;
}

void Window::HandleWindowEvent(Int32U kind, Int32 data1, Int32 data2)
{
    switch (kind)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Raise(WindowEvent::Activate);
        Raise(WindowEvent::FocusGained);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Raise(WindowEvent::Activate);
        Raise(WindowEvent::FocusLost);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Raise(WindowEvent::Close);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: // always follows a change; RESIZED would repeat it
        if (!m_bInSizeMove)
        {
            m_nWidth = Int32U(data1 > 0 ? data1 : 0);
            m_nHeight = Int32U(data2 > 0 ? data2 : 0);
            Raise(WindowEvent::Resize);
        }
        break;
    case SDL_WINDOWEVENT_MOVED:
    {
        // SDL gives the client area's corner; the frame's corner is the window's position.
        int top = 0, left = 0;
        if (!m_pHandle || SDL_GetWindowBordersSize(m_pHandle, &top, &left, nullptr, nullptr) != 0)
            top = left = 0;
        m_nX = data1 - left;
        m_nY = data2 - top;
        Raise(WindowEvent::Move);
        break;
    }
    default:
        break;
    }
}

void Window::Raise(WindowEvent event)
{
    m_event = event;
    Notify(nullptr);
}
