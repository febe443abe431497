// Stopwatch for scripts: start, pause, resume, stop. No operation checks the current state, so
// pausing twice counts the time since the last start or resume twice, as scripts have relied on.
#pragma once

#include "time/SystemTimeSource.h"

class Timer
{
public:
    explicit Timer(bool start = false);
    // Reads the given source instead of the system clock; the source must outlive the timer.
    explicit Timer(TimeSource& source, bool start = false);

    void Start();
    void Stop();
    void Pause();
    void Resume();
    bool IsPaused() const { return m_nState == Paused; }
    bool IsRunning() const { return m_nState == Running; }

    Time GetElapsedTime() const;

private:
    enum State
    {
        Running = 0,
        Paused = 1,
        Stopped = 2
    };

    Time Now() const;

    mutable SystemTimeSource m_systemSource; // stateless; reading it changes nothing
    TimeSource* m_pExternalSource;           // null: read m_systemSource
    Time m_start;
    Time m_accumulated;
    Int32 m_nState;
};
