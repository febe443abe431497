#include "input/MouseController.h"

#include "core/Exception.h"
#include "display/Window.h"
#include "input/DirectInput8Device.h"

#include <SDL.h>

namespace
{

constexpr Int32 g_nPressed = 0x80;

// The cursor's display count, shared by every controller like the platform's own.
Int32 s_nCursorCount = 0;

} // namespace

MouseController::MouseController(Window* window) : m_pWindow(window)
{
    if (!m_pWindow)
        return;
    m_pWindow->Attach(this);
    if (m_pWindow->GetNativeId() != 0)
        CreateDevice();
}

MouseController::~MouseController()
{
    ReleaseDevice();
}

void MouseController::CreateDevice()
{
    InputSystem* system = DirectInput8Device::Instance().GetInterface();
    InputDevice* device = system ? system->CreateDevice(DeviceKind::Mouse, m_pWindow->GetNativeId())
                                 : nullptr;
    if (!device)
        throw RunTimeException("cannot create mouse device");
    device->SetBufferSize(s_nBufferSize);
    m_pDevice = device;
    m_nReadIndex = 0;
    m_nFillCount = 0;
    AcquireWithRetries(*m_pDevice);
}

void MouseController::ReleaseDevice()
{
    if (!m_pDevice)
        return;
    m_pDevice->Unacquire();
    delete m_pDevice;
    m_pDevice = nullptr;
    m_nReadIndex = 0;
    m_nFillCount = 0;
}

Bool MouseController::IsAcquired() const
{
    return m_pDevice && m_pDevice->IsAcquired();
}

bool MouseController::ReadEvent(MouseEvent& event)
{
    if (!m_pDevice)
        return false;
    if (m_nReadIndex >= m_nFillCount)
    {
        Int32U count = s_nBufferSize;
        if (!Succeeded(m_pDevice->GetData(m_records, count)))
        {
            AcquireWithRetries(*m_pDevice);
            return false;
        }
        if (count == 0)
            return false;
        m_nFillCount = count;
        m_nReadIndex = 0;
    }

    // Start from a clean event, so a reused one does not carry motion or a button from the
    // previous read.
    event = MouseEvent();
    const DeviceRecord& record = m_records[m_nReadIndex];
    switch (record.offset)
    {
    case g_nMouseOffsetX:
        event.type = 2;
        event.dx = record.data;
        break;
    case g_nMouseOffsetY:
        event.type = 2;
        event.dy = record.data;
        break;
    case g_nMouseOffsetZ:
        event.type = 2;
        event.dz = record.data;
        m_nWheel += record.data;
        break;
    default:
        if (record.offset >= g_nMouseOffsetButton0 && record.offset < g_nMouseOffsetButton0 + 8)
        {
            event.button = record.offset;
            event.type = (record.data & g_nPressed) ? 0 : 1;
        }
        break;
    }
    event.wheel = m_nWheel;
    m_pDevice->GetCursorPosition(event.x, event.y);

    ++m_nReadIndex;
    return true;
}

Int32 MouseController::ShowCursor(bool show)
{
    s_nCursorCount += show ? 1 : -1;
    SDL_ShowCursor(s_nCursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return s_nCursorCount;
}

void MouseController::Update(Window* window, void* /*argument*/)
{
    if (!m_pDevice || !window)
        return;
    switch (window->GetEvent())
    {
    case WindowEvent::FocusGained:
        AcquireWithRetries(*m_pDevice);
        break;
    case WindowEvent::FocusLost:
        UnacquireWithRetries(*m_pDevice);
        break;
    case WindowEvent::Close:
        ReleaseDevice();
        break;
    default:
        break;
    }
}
