// A time source the test moves by hand.
#pragma once

#include "time/TimeSource.h"

class ScriptedTimeSource : public TimeSource
{
public:
    explicit ScriptedTimeSource(Int64U origin = 1000000000u) : m_nNow(origin) {}

    Time GetTime() override { return Time(m_nNow); }

    void Advance(Int64U microseconds) { m_nNow += microseconds; }
    Int64U Now() const { return m_nNow; }

private:
    Int64U m_nNow;
};
