/*
 * Keeps a stored total and the start of the current running stretch; Stop and Pause add the
 * stretch to the total, while a read adds it only to the returned value.
 */
#include "time/Timer.h"

Timer::Timer(bool start)
    : m_pExternalSource(nullptr), m_start(0), m_accumulated(0), m_nState(Stopped)
{
    if (start)
        Start();
}

Timer::Timer(TimeSource& source, bool start)
    : m_pExternalSource(&source), m_start(0), m_accumulated(0), m_nState(Stopped)
{
    if (start)
        Start();
}

Time Timer::Now() const
{
    return m_pExternalSource ? m_pExternalSource->GetTime() : m_systemSource.GetTime();
}

void Timer::Start()
{
    m_start = Now();
    m_accumulated = 0;
    m_nState = Running;
}

void Timer::Stop()
{
    m_accumulated += Now() - m_start;
    m_nState = Stopped;
}

void Timer::Pause()
{
    m_accumulated += Now() - m_start;
    m_nState = Paused;
}

void Timer::Resume()
{
    // Moving the start leaves the paused gap out: 100 stored, 1800 paused, then 50 running reads
    // 150.
    m_start = Now();
    m_nState = Running;
}

Time Timer::GetElapsedTime() const
{
    if (m_nState == Running)
        return m_accumulated + (Now() - m_start);
    return m_accumulated;
}
