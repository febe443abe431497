#include "input/KeyboardController.h"

#include "core/Exception.h"
#include "display/Window.h"
#include "input/DirectInput8Device.h"
#include "input/KeyTranslation.h"

namespace
{

constexpr Int32 g_nPressed = 0x80;
constexpr int g_nMaxKeyNameLength = 64;

} // namespace

KeyboardController::KeyboardController(Window* window) : m_pWindow(window)
{
    if (!m_pWindow)
        return;
    m_pWindow->Attach(this);
    if (m_pWindow->GetNativeId() != 0)
        CreateDevice();
}

KeyboardController::~KeyboardController()
{
    ReleaseDevice();
}

void KeyboardController::CreateDevice()
{
    InputSystem* system = DirectInput8Device::Instance().GetInterface();
    InputDevice* device = system ? system->CreateDevice(DeviceKind::Keyboard, m_pWindow->GetNativeId())
                                 : nullptr;
    if (!device)
        throw RunTimeException("cannot create keyboard device");
    device->SetBufferSize(s_nBufferSize);
    m_pDevice = device;
    m_nReadIndex = 0;
    m_nFillCount = 0;
    AcquireWithRetries(*m_pDevice);

    // Names and virtual keys follow the keyboard layout in force when the device is made.
    for (Int32U key = 1; key < 256; ++key)
    {
        const char* name = GetNameOfKey(key);
        const int length = String::GetLength(name);
        m_keyNames[key] = String(name, length < g_nMaxKeyNameLength ? length : g_nMaxKeyNameLength);
    }
    for (Int32U key = 0; key < 256; ++key)
    {
        m_virtualKeys[key] = GetVirtualKeyOfKey(key);
        m_characters[key] = GetCharacterOfKey(key);
    }
}

void KeyboardController::ReleaseDevice()
{
    if (!m_pDevice)
        return;
    m_pDevice->Unacquire();
    delete m_pDevice;
    m_pDevice = nullptr;
    m_nReadIndex = 0;
    m_nFillCount = 0;
}

Bool KeyboardController::IsAcquired() const
{
    return m_pDevice && m_pDevice->IsAcquired();
}

bool KeyboardController::ReadEvent(KeyboardEvent& event)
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

    const DeviceRecord& record = m_records[m_nReadIndex];
    const Bool pressed = (record.data & g_nPressed) != 0;
    const Int32U key = record.offset & 0xFF;
    event.state = pressed ? 0 : 1;
    event.key = key;
    event.name = m_keyNames[key];

    Int32U bit = 0;
    if (key == g_nKeyLeftShift || key == g_nKeyRightShift)
        bit = g_nModifierShift;
    else if (key == g_nKeyLeftControl || key == g_nKeyRightControl)
        bit = g_nModifierControl;
    else if (key == g_nKeyLeftAlt || key == g_nKeyRightAlt)
        bit = g_nModifierAlt;
    if (pressed)
        m_nModifiers |= bit;
    else
        m_nModifiers &= ~bit;

    event.virtualKey = m_virtualKeys[key];
    Byte character = m_characters[key];
    if (!(m_nModifiers & g_nModifierShift) && character >= 'A' && character <= 'Z')
        character = static_cast<Byte>(character + 32);
    event.character = character;

    ++m_nReadIndex;
    return true;
}

void KeyboardController::Update(Window* window, void* /*argument*/)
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
