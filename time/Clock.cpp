/*
 * Each update turns a time source reading into a raw step, a running total and a smoothed step,
 * all complete before Notify, because observers read the clock from their callbacks.
 */
#include "time/Clock.h"

#include "core/Exception.h"
#include "core/String.h"

#include <algorithm>

Clock::Clock(TimeSource& source)
    : m_pSource(&source), m_start(source.GetTime()), m_elapsed(0), m_delta(s_nMaxSmoothedStep),
      m_smoothedDelta(0), m_nFirstStep(0), m_nStepCount(0)
{
}

void Clock::Update()
{
    const Time now = m_pSource->GetTime();
    // Start plus elapsed is the time of the previous update: with start 1000, elapsed 300 and now
    // 1400 the step is 100.
    m_delta = now - m_start - m_elapsed;

    // Append the step; a full ring drops its oldest entry.
    if (m_nStepCount < s_nSmoothingSteps)
    {
        m_steps[(m_nFirstStep + m_nStepCount) % s_nSmoothingSteps] = m_delta;
        ++m_nStepCount;
    }
    else
    {
        m_steps[m_nFirstStep] = m_delta;
        m_nFirstStep = (m_nFirstStep + 1) % s_nSmoothingSteps;
    }

    // The count is at least 1 here, so the division is defined. Steps of 16000 and 1000000 give
    // (16000 + 250000) / 2 = 133000.
    Int64U sum = 0;
    for (Int32U i = 0; i < m_nStepCount; ++i)
        sum += std::min(m_steps[i].GetValue(), s_nMaxSmoothedStep);
    m_smoothedDelta = Time(sum / m_nStepCount);

    m_elapsed += m_delta;
    Notify();
}

Time Clock::GetRecentStep(Int32U index) const
{
    if (index >= m_nStepCount)
        throw InvalidArgumentException(String::Format("Invalid index %d, must be in range [0, %d[",
                                                      static_cast<int>(index),
                                                      static_cast<int>(m_nStepCount)));
    return m_steps[(m_nFirstStep + index) % s_nSmoothingSteps];
}
