// Game time: advances by the clock's smoothed step on every clock update while running, so a
// stall never makes animations jump by more than the clock's clamp.
#pragma once

#include "time/Clock.h"

class VirtualTimer : public Observer<Clock, Monitored>
{
public:
    // The clock is not owned. The timer stays stopped until Start unless start is true.
    VirtualTimer(Clock& clock, bool start);
    ~VirtualTimer() override;

    // Links to the clock (once) and runs; elapsed time is kept, not reset.
    void Start();
    bool IsRunning() const { return m_nState == Running; }

    Time GetElapsedTime() const { return m_elapsed; }
    // The last scaled step.
    Time GetDeltaTime() const { return m_delta; }

    void Update(Clock* clock, void* argument) override;

private:
    enum State
    {
        Running = 0,
        Stopped = 2
    };

    Clock* m_pClock;
    Float m_fScale;
    Time m_elapsed;
    Time m_delta;
    Int32 m_nState;
};
