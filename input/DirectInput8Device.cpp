#include "input/DirectInput8Device.h"

#include "core/Exception.h"
#include "input/InputDevice.h"

DirectInput8DeviceContent::~DirectInput8DeviceContent()
{
    // Nothing may leave a destructor that runs at exit; a device still alive by then keeps the
    // interface until it goes.
    try
    {
        Release();
    }
    catch (const Exception&)
    {
    }
}

void DirectInput8DeviceContent::Create()
{
    if (m_pInterface)
        return;
    m_pInterface = InputSystem::Create();
    if (!m_pInterface)
        throw RunTimeException("cannot create DirectInput8 device");
}

void DirectInput8DeviceContent::Release()
{
    if (!m_pInterface)
        return;
    InputSystem* system = m_pInterface;
    m_pInterface = nullptr;
    if (system->Release() != 0)
        throw RunTimeException("cannot release DirectInput8 device");
}
