// Where clocks and timers read the current time from. The system source reads the monotonic
// clock; tests substitute a scripted one.
#pragma once

#include "time/Time.h"

class TimeSource
{
public:
    virtual ~TimeSource() = default;

    // Microseconds since a fixed, arbitrary origin; never goes backwards for a real source.
    virtual Time GetTime() = 0;
};
