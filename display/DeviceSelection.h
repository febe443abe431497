// The one selection rule for device lists: the first device whose flag (primary display,
// default sound driver) is set, or null when none has it.
#pragma once

#include "core/List.h"
#include "display/DisplayDevice.h"
#include "display/SoundDevice.h"

inline bool IsPreferredDevice(const DisplayDevice& device)
{
    return device.IsPrimary();
}
inline bool IsPreferredDevice(const SoundDevice& device)
{
    return device.isDefault;
}

template <class Device>
Device* SelectDevice(List<Device*>& devices)
{
    for (Device* device : devices)
        if (device && IsPreferredDevice(*device))
            return device;
    return nullptr;
}

// Deletes every listed device except the one kept and empties the list.
template <class Device>
void DeleteDevicesExcept(List<Device*>& devices, const Device* kept)
{
    for (Device* device : devices)
        if (device != kept)
            delete device;
    devices.Clear();
}
