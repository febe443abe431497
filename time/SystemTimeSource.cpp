#include "time/SystemTimeSource.h"

#include <time.h>

Time SystemTimeSource::GetTime()
{
    // Integer arithmetic: a double factor would lose microseconds after a long uptime.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Time(static_cast<Int64U>(now.tv_sec) * 1000000u +
                static_cast<Int64U>(now.tv_nsec) / 1000u);
}
