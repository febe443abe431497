#include "application/SystemApplication.h"

#include "display/DeviceSelection.h"
#include "sound/SoundManager.h"

SystemApplication::SystemApplication(ArgumentList* arguments) : KernelApplication(arguments)
{
}

SystemApplication::~SystemApplication()
{
    delete m_pDisplayDevice;
    delete m_pSoundDevice;
}

void SystemApplication::Terminate()
{
    delete m_pDisplayDevice;
    m_pDisplayDevice = nullptr;
    delete m_pSoundDevice;
    m_pSoundDevice = nullptr;
    KernelApplication::Terminate();
}

bool SystemApplication::Initialize(const OptionMap& options)
{
    bool ok = KernelApplication::Initialize(options);

    // Both enumerations always run, even when the first one finds nothing usable.
    List<DisplayDevice*> displays;
    DisplayDevice::Enumerate(displays);
    delete m_pDisplayDevice;
    m_pDisplayDevice = SelectDisplayDevice(displays);
    DeleteDevicesExcept(displays, m_pDisplayDevice);

    List<SoundDevice*> sounds;
    EnumerateSoundDevices(sounds);
    delete m_pSoundDevice;
    m_pSoundDevice = SelectSoundDevice(sounds);
    DeleteDevicesExcept(sounds, m_pSoundDevice);

    return ok && m_pDisplayDevice != nullptr && m_pSoundDevice != nullptr;
}

void SystemApplication::RegisterSyntax(Syntax& syntax)
{
    KernelApplication::RegisterSyntax(syntax);
    syntax.Add("-di", "--devicesinfos", "Display informations about devices");
    syntax.Add("-os", "--os", "Display informations about the OS");
}

DisplayDevice* SystemApplication::SelectDisplayDevice(List<DisplayDevice*>& devices)
{
    return SelectDevice(devices);
}

SoundDevice* SystemApplication::SelectSoundDevice(List<SoundDevice*>& devices)
{
    return SelectDevice(devices);
}
