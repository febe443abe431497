// One sound driver as the sound library lists it. sound/ fills these records from its driver
// list; they live here beside DisplayDevice because both share the selection rule.
#pragma once

#include "core/String.h"
#include "core/Types.h"

struct SoundDevice
{
    String name;
    bool isDefault = false; // true for driver 0 only
    Int32 driverIndex = 0;  // the sound library's number for the driver

    SoundDevice() = default;
    SoundDevice(const String& driverName, bool defaultDriver, Int32 index)
        : name(driverName), isDefault(defaultDriver), driverIndex(index)
    {
    }
};
