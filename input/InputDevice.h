// The input back-end behind the controllers: what DirectInput 8 was on the original platform,
// rebuilt over SDL events. An InputSystem stands for the DirectInput interface (reference
// counted: each device holds it); an InputDevice is one buffered keyboard or mouse device on one
// window. Devices capture their window's events through an SDL event watch, so they see every
// event as SDL produces it, whoever pumps the queue, and keep them in a fixed ring of records.
#pragma once

#include "core/Types.h"

#include <memory>
#include <mutex>

union SDL_Event;

// One buffered input record: `offset` is the set-1 key code for a keyboard, the field offset of
// the axis or button for a mouse; `data` is 0x80/0 for keys and buttons, the relative motion for
// axes.
struct DeviceRecord
{
    static constexpr Int32 s_nPressed = 0x80; // `data` of a pressed key or button

    Int32U offset = 0;
    Int32 data = 0;
    Int32U timeStamp = 0; // milliseconds, SDL ticks of the event
    Int32U sequence = 0;  // records of one event share a number
};

// Field offsets of the standard mouse format: three relative axes, then four buttons.
constexpr Int32U g_nMouseOffsetX = 0;
constexpr Int32U g_nMouseOffsetY = 4;
constexpr Int32U g_nMouseOffsetZ = 8;
constexpr Int32U g_nMouseOffsetButton0 = 12;

// Units of one wheel notch on the mouse's z axis.
constexpr Int32 g_nMouseWheelDelta = 120;

// Results of the device operations, after the DirectInput codes they stand for.
enum class DeviceResult
{
    Ok,
    NoEffect,            // already in the requested state
    BufferOverflow,      // data returned, but records were lost since the last read
    InputLost,           // access lost; retry later
    NotAcquired,         // a read on an unacquired device
    OtherAppHasPriority, // foreground device while the window has no focus
};

inline bool Succeeded(DeviceResult result)
{
    return result == DeviceResult::Ok || result == DeviceResult::NoEffect ||
           result == DeviceResult::BufferOverflow;
}

enum class DeviceKind
{
    Keyboard,
    Mouse,
};

class InputDevice;

class InputSystem
{
public:
    // Holds SDL video (and with it SDL's events) while it lives; null when it cannot start.
    static InputSystem* Create();

    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    Int32U AddRef();
    // Returns the references left; the system deletes itself at 0.
    Int32U Release();
    Int32U GetReferenceCount() const { return m_nReferences; }

    // A device on the SDL window with this id, holding a reference to the system; null when
    // there is no such window.
    InputDevice* CreateDevice(DeviceKind kind, Int32U windowId);

private:
    InputSystem() = default;
    ~InputSystem();

    Int32U m_nReferences = 1;
};

class InputDevice
{
public:
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;
    // Removes the event watch and drops the system reference.
    ~InputDevice();

    DeviceKind GetKind() const { return m_kind; }
    Int32U GetWindowId() const { return m_nWindowId; }

    // Records kept between reads; events that find the ring full are lost. Allocates once.
    void SetBufferSize(Int32U records);
    Int32U GetBufferSize() const { return m_nCapacity; }

    // Foreground cooperation: acquiring fails while the window does not have the keyboard
    // focus, and losing the focus unacquires the device.
    DeviceResult Acquire();
    DeviceResult Unacquire();
    Bool IsAcquired() const;

    // Acquires the device as soon as its window gains the focus, at the focus event's own place
    // in the event stream. An owner that acquires on every focus notice anyway would otherwise
    // lose the keys that follow the focus event before that notice is dispatched (the same pump
    // batch, or everything queued while the main thread was loading).
    void SetAcquireOnFocus(Bool enable);

    // Moves up to `count` of the oldest records into `records`; `count` returns how many.
    DeviceResult GetData(DeviceRecord* records, Int32U& count);

    // Cursor position relative to the window's client area, in pixels.
    void GetCursorPosition(Int32& x, Int32& y) const;

    // Called for every SDL event as it enters the queue.
    void OnEvent(const SDL_Event& event);

private:
    friend class InputSystem;
    InputDevice(InputSystem* system, DeviceKind kind, Int32U windowId, Bool foreground);

    void Push(Int32U offset, Int32 data, Int32U timeStamp);

    InputSystem* m_pSystem;
    DeviceKind m_kind;
    Int32U m_nWindowId;

    // The watch may run on whichever thread pumps SDL; the ring is shared with the reader.
    mutable std::mutex m_mutex;
    std::unique_ptr<DeviceRecord[]> m_records;
    Int32U m_nCapacity = 0;
    Int32U m_nHead = 0; // oldest record
    Int32U m_nCount = 0;
    Int32U m_nSequence = 0;
    Bool m_bOverflow = false;
    Bool m_bAcquired = false;
    Bool m_bForeground = false;
    Bool m_bAcquireOnFocus = false;
};

// Acquire; while the device reports lost input, wait 20 ms and try again, at most 100 times.
DeviceResult AcquireWithRetries(InputDevice& device);
// Unacquire, retried the same way while input is reported lost.
DeviceResult UnacquireWithRetries(InputDevice& device);
