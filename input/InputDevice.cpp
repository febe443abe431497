// SDL-backed input devices. See InputDevice.h for the model.
#include "input/InputDevice.h"

#include "display/VideoSubsystem.h"
#include "input/KeyTranslation.h"
#include "input/NativeCursor.h"

#include <SDL.h>

#include <algorithm>

namespace
{

// Static entry point that SDL calls with the device passed as userdata, so the same function
// serves each InputDevice. SDL ignores a watch's return value, so the event still reaches the
// queue whatever the device does with it.
int SDLCALL WatchEvents(void* userdata, SDL_Event* event)
{
    static_cast<InputDevice*>(userdata)->OnEvent(*event);
    return 1;
}

constexpr Int32U g_nRetryCount = 100;
constexpr Int32U g_nRetryDelayMs = 20;

// Takes a member pointer so acquiring and unacquiring share one loop. Any result other than
// InputLost ends it at once, including a refusal such as OtherAppHasPriority. The first call is
// not counted as a retry, so the worst case is 101 calls with 100 sleeps of 20 ms between them,
// blocking the calling thread for about 2 seconds.
DeviceResult RetryWhileInputLost(InputDevice& device, DeviceResult (InputDevice::*operation)())
{
    DeviceResult result = (device.*operation)();
    for (Int32U retry = 0; result == DeviceResult::InputLost && retry < g_nRetryCount; ++retry)
    {
        SDL_Delay(g_nRetryDelayMs);
        result = (device.*operation)();
    }
    return result;
}

} // namespace

InputSystem* InputSystem::Create()
{
    // Keyboard and mouse events come from the windows of SDL video.
    if (!AcquireVideoSubsystem())
        return nullptr;
    // The new system starts with one reference, which belongs to the caller; the video subsystem
    // taken above is given back in the destructor.
    return new InputSystem;
}

InputSystem::~InputSystem()
{
    ReleaseVideoSubsystem();
}

Int32U InputSystem::AddRef()
{
    return ++m_nReferences;
}

Int32U InputSystem::Release()
{
    // The count is copied to a local because the member no longer exists once the object has
    // deleted itself.
    const Int32U left = --m_nReferences;
    if (left == 0)
        delete this;
    return left;
}

InputDevice* InputSystem::CreateDevice(DeviceKind kind, Int32U windowId)
{
    SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
    if (!window)
        return nullptr;
    // The device only hears of later focus changes, so its foreground state must be seeded from
    // the window's present flags. A window that already has the focus may send no further focus
    // event.
    const Bool focused = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    return new InputDevice(this, kind, windowId, focused);
}

InputDevice::InputDevice(InputSystem* system, DeviceKind kind, Int32U windowId, Bool foreground)
    : m_pSystem(system), m_kind(kind), m_nWindowId(windowId), m_bForeground(foreground)
{
    m_pSystem->AddRef();
    // Registered last, when every member has its initial value, because an event may arrive from
    // another thread as soon as the watch is in place.
    SDL_AddEventWatch(WatchEvents, this);
}

InputDevice::~InputDevice()
{
    // SDL holds its watcher lock while it calls watches, so once this returns no event is
    // being delivered to this device on another thread.
    SDL_DelEventWatch(WatchEvents, this);
    // Must follow the removal of the watch: this may be the last reference, and the system then
    // gives up the video subsystem.
    m_pSystem->Release();
}

void InputDevice::SetBufferSize(Int32U records)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unchanged size keeps the existing ring, but the call still discards its records and the
    // overflow mark. With a size of 0 there is no ring, and Push counts each record as lost.
    if (records != m_nCapacity)
    {
        m_records.reset(records ? new DeviceRecord[records] : nullptr);
        m_nCapacity = records;
    }
    m_nHead = 0;
    m_nCount = 0;
    m_bOverflow = false;
}

DeviceResult InputDevice::Acquire()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested before the focus, so a repeated call, such as the one made on a focus notice after
    // the device acquired itself, yields NoEffect, which Succeeded accepts.
    if (m_bAcquired)
        return DeviceResult::NoEffect;
    if (!m_bForeground)
        return DeviceResult::OtherAppHasPriority;
    m_bAcquired = true;
    return DeviceResult::Ok;
}

DeviceResult InputDevice::Unacquire()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAcquired)
        return DeviceResult::NoEffect;
    m_bAcquired = false;
    return DeviceResult::Ok;
}

void InputDevice::SetAcquireOnFocus(Bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bAcquireOnFocus = enable;
}

Bool InputDevice::IsAcquired() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bAcquired;
}

DeviceResult InputDevice::GetData(DeviceRecord* records, Int32U& count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bAcquired)
    {
        // Records still in the ring are not discarded here; they come out after the next
        // successful Acquire.
        count = 0;
        return DeviceResult::NotAcquired;
    }
    // With no ring the count is 0, so n is 0 and the modulo by the capacity below is never
    // reached.
    const Int32U n = std::min(count, m_nCount);
    for (Int32U i = 0; i < n; ++i)
    {
        records[i] = m_records[m_nHead];
        m_nHead = (m_nHead + 1) % m_nCapacity;
    }
    m_nCount -= n;
    count = n;
    // The mark is cleared as it is reported, so one overflow shows up in one read, together with
    // the records that did fit.
    const Bool overflow = m_bOverflow;
    m_bOverflow = false;
    return overflow ? DeviceResult::BufferOverflow : DeviceResult::Ok;
}

// Works from the window id rather than a kept pointer, so a window that is gone gives 0, 0.
void InputDevice::GetCursorPosition(Int32& x, Int32& y) const
{
    x = 0;
    y = 0;
    SDL_Window* window = SDL_GetWindowFromID(m_nWindowId);
    if (!window)
        return;
    // While the pointer is over the window SDL tracks it in client coordinates already, as of
    // the events pumped so far. Outside, ask the windowing system where it is now.
    if (SDL_GetMouseFocus() == window)
    {
        int cx = 0, cy = 0;
        SDL_GetMouseState(&cx, &cy);
        x = cx;
        y = cy;
        return;
    }
    if (QueryNativeCursorPosition(m_nWindowId, x, y))
        return;
    // Last resort: desktop position minus window position. A pointer at 500 with the window's left
    // at 300 gives 200; left of or above the window the result is negative.
    int sx = 0, sy = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&sx, &sy);
    SDL_GetWindowPosition(window, &left, &top);
    x = sx - left;
    y = sy - top;
}

// Caller holds the lock. A full ring keeps its records and drops the new one, as the
// DirectInput buffer does, and the next read reports the overflow.
void InputDevice::Push(Int32U offset, Int32 data, Int32U timeStamp)
{
    if (m_nCount == m_nCapacity)
    {
        m_bOverflow = true;
        return;
    }
    // The free slot follows the newest record and wraps round: with capacity 4, head 3 and count 2
    // it is (3 + 2) % 4 = 1.
    DeviceRecord& record = m_records[(m_nHead + m_nCount) % m_nCapacity];
    record.offset = offset;
    record.data = data;
    record.timeStamp = timeStamp;
    record.sequence = m_nSequence;
    ++m_nCount;
}

// Input cases filter by device kind and window first, then take the lock and drop the event unless
// the device is acquired. The lock is held through Push, which does not lock for itself.
void InputDevice::OnEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        if (event.window.windowID != m_nWindowId)
            return;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bForeground = true;
            if (m_bAcquireOnFocus)
                m_bAcquired = true;
        }
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        {
            // A foreground device stops at once; records taken before stay for the next read.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bForeground = false;
            m_bAcquired = false;
        }
        return;

    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Auto-repeat is not a change of the key's state, so it makes no record.
        if (m_kind != DeviceKind::Keyboard || event.key.windowID != m_nWindowId || event.key.repeat)
            return;
        const Int32U key = TranslateScancode(event.key.keysym.scancode);
        if (key == 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bAcquired)
            return;
        ++m_nSequence;
        Push(key, event.type == SDL_KEYDOWN ? DeviceRecord::s_nPressed : 0, event.key.timestamp);
        return;
    }

    case SDL_MOUSEMOTION:
    {
        if (m_kind != DeviceKind::Mouse || event.motion.windowID != m_nWindowId)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bAcquired)
            return;
        // One number for both axes lets a reader join them into one movement. An axis that did not
        // move makes no record, so a purely horizontal motion gives just the x record.
        ++m_nSequence;
        if (event.motion.xrel != 0)
            Push(g_nMouseOffsetX, event.motion.xrel, event.motion.timestamp);
        if (event.motion.yrel != 0)
            Push(g_nMouseOffsetY, event.motion.yrel, event.motion.timestamp);
        return;
    }

    case SDL_MOUSEWHEEL:
    {
        if (m_kind != DeviceKind::Mouse || event.wheel.windowID != m_nWindowId)
            return;
        Int32 steps = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            steps = -steps;
        if (steps == 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bAcquired)
            return;
        ++m_nSequence;
        // Two notches give 240, or -240 when SDL marks the direction as flipped.
        Push(g_nMouseOffsetZ, steps * g_nMouseWheelDelta, event.wheel.timestamp);
        return;
    }

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        if (m_kind != DeviceKind::Mouse || event.button.windowID != m_nWindowId)
            return;
        // Button order of the standard mouse format: left, right, middle, first extra.
        Int32U index;
        switch (event.button.button)
        {
        case SDL_BUTTON_LEFT:
            index = 0;
            break;
        case SDL_BUTTON_RIGHT:
            index = 1;
            break;
        case SDL_BUTTON_MIDDLE:
            index = 2;
            break;
        case SDL_BUTTON_X1:
            index = 3;
            break;
        default:
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bAcquired)
            return;
        ++m_nSequence;
        const Int32 data = event.type == SDL_MOUSEBUTTONDOWN ? DeviceRecord::s_nPressed : 0;
        // Offsets run on from button 0 at 12, so the right button, index 1, is recorded at 13.
        Push(g_nMouseOffsetButton0 + index, data, event.button.timestamp);
        return;
    }

    default:
        return;
    }
}

DeviceResult AcquireWithRetries(InputDevice& device)
{
    return RetryWhileInputLost(device, &InputDevice::Acquire);
}

DeviceResult UnacquireWithRetries(InputDevice& device)
{
    return RetryWhileInputLost(device, &InputDevice::Unacquire);
}
