// The machine's monotonic clock in microseconds.
#pragma once

#include "time/TimeSource.h"

class SystemTimeSource : public TimeSource
{
public:
    SystemTimeSource() = default;
    ~SystemTimeSource() override = default;

    Time GetTime() override;
};
