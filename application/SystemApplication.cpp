#include "application/SystemApplication.h"

#include "display/DeviceSelection.h"
#include "display/VideoSubsystem.h"
#include "sound/SoundManager.h"

#include <cstdio>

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
    const bool noDisplay = displays.IsEmpty();
    delete m_pDisplayDevice;
    m_pDisplayDevice = SelectDisplayDevice(displays);
    DeleteDevicesExcept(displays, m_pDisplayDevice);
    if (noDisplay)
        ReportNoDisplay();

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

void SystemApplication::ReportNoDisplay()
{
    // The run ends quietly with exit code 1 as for any machine without a display, but a user
    // who started it from a shell is told why nothing appears.
    const String reason = GetVideoStartError();
    if (reason.IsEmpty())
        return;
    std::fprintf(stderr, "%s: %s\n", GetProgramName().GetBuffer(), reason.GetBuffer());
    std::fflush(stderr);
}
