// The layer that learns about the machine: OS version, monitors, sound drivers.
#pragma once

#include "application/Application.h"
#include "core/List.h"
#include "display/DisplayDevice.h"
#include "display/SoundDevice.h"
#include "display/SystemInformation.h"

class SystemApplication : public KernelApplication
{
public:
    explicit SystemApplication(ArgumentList* arguments);
    ~SystemApplication() override;

    void Terminate() override;
    // Picks the display and sound devices; false (silently) when either is missing.
    bool Initialize(const OptionMap& options) override;
    void RegisterSyntax(Syntax& syntax) override;
    virtual DisplayDevice* SelectDisplayDevice(List<DisplayDevice*>& devices);
    virtual SoundDevice* SelectSoundDevice(List<SoundDevice*>& devices);

    DisplayDevice* GetDisplayDevice() const { return m_pDisplayDevice; }
    SoundDevice* GetSoundDevice() const { return m_pSoundDevice; }
    const SystemInformation& GetSystemInformation() const { return m_systemInformation; }

private:
    // One line on standard error when video could not start at all.
    void ReportNoDisplay();

    SystemInformation m_systemInformation;
    DisplayDevice* m_pDisplayDevice = nullptr;
    SoundDevice* m_pSoundDevice = nullptr;
};
