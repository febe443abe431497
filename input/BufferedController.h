// What the keyboard and the mouse controllers share: one buffered device on the engine's window,
// acquired and released as the window gains or loses the focus or closes, and read back one
// record at a time from a local copy of the device's buffer.
#pragma once

#include "core/Exception.h"
#include "core/Types.h"
#include "display/Window.h"
#include "input/DirectInput8Device.h"
#include "input/InputDevice.h"
#include "time/Observer.h"

template <Int32U BufferSize>
class BufferedController : public Observer<Window>
{
public:
    static constexpr Int32U s_nBufferSize = BufferSize;

    BufferedController(const BufferedController&) = delete;
    BufferedController& operator=(const BufferedController&) = delete;
    ~BufferedController() override { ReleaseDevice(); }

    // FocusGained acquires the device, FocusLost unacquires it, Close releases it.
    void Update(Window* window, void* /*argument*/) override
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

    Bool HasDevice() const { return m_pDevice != nullptr; }
    Bool IsAcquired() const { return m_pDevice && m_pDevice->IsAcquired(); }

protected:
    // Attaches to the window and creates the device when the window exists on screen. Throws
    // RunTimeException with `failure` when the input system is missing; the link to the window
    // goes with the half-made controller.
    BufferedController(Window* window, DeviceKind kind, const char* failure)
    {
        if (!window)
            return;
        window->Attach(this);
        if (window->GetNativeId() == 0)
            return;
        InputSystem* system = DirectInput8Device::Instance().GetInterface();
        m_pDevice = system ? system->CreateDevice(kind, window->GetNativeId()) : nullptr;
        if (!m_pDevice)
            throw RunTimeException(failure);
        m_pDevice->SetBufferSize(s_nBufferSize);
        // What Update does on FocusGained, done by the device at the focus event itself.
        m_pDevice->SetAcquireOnFocus(true);
        AcquireWithRetries(*m_pDevice);
    }

    // The next buffered record, refilling the local copy when it is used up; null when there is
    // none. A failed read (the device lost) tries to acquire again for the next call.
    const DeviceRecord* NextRecord()
    {
        if (!m_pDevice)
            return nullptr;
        if (m_nReadIndex >= m_nFillCount)
        {
            Int32U count = s_nBufferSize;
            if (!Succeeded(m_pDevice->GetData(m_records, count)))
            {
                AcquireWithRetries(*m_pDevice);
                return nullptr;
            }
            if (count == 0)
                return nullptr;
            m_nFillCount = count;
            m_nReadIndex = 0;
        }
        return &m_records[m_nReadIndex++];
    }

    InputDevice* GetDevice() const { return m_pDevice; }

private:
    void ReleaseDevice()
    {
        if (!m_pDevice)
            return;
        m_pDevice->Unacquire();
        delete m_pDevice;
        m_pDevice = nullptr;
        m_nReadIndex = 0;
        m_nFillCount = 0;
    }

    InputDevice* m_pDevice = nullptr;
    DeviceRecord m_records[BufferSize];
    Int32U m_nReadIndex = 0;
    Int32U m_nFillCount = 0;
};
