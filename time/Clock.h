// The frame clock: measures the real step between updates and keeps a smoothed step (the mean of
// the last five, each clamped to a quarter second) that drives the virtual timers. A long stall,
// such as the first frame after loading, therefore moves animation by at most 250 ms per step.
#pragma once

#include "time/Subject.h"
#include "time/TimeSource.h"

class Clock : public Subject<Clock, void, Monitored>
{
public:
    // Steps kept for smoothing, and the largest step one of them may contribute.
    static constexpr Int32U s_nSmoothingSteps = 5;
    static constexpr Int64U s_nMaxSmoothedStep = 250000;

    // The source is not owned and must outlive the clock.
    explicit Clock(TimeSource& source);
    ~Clock() override = default;

    // Once per frame: measure the step, smooth it, then notify the virtual timers.
    void Update();

    Time GetSmoothedDeltaTime() const { return m_smoothedDelta; }
    // Real (unclamped) step of the last update; a quarter second before the first one.
    Time GetDeltaTime() const { return m_delta; }
    // Real time counted by all updates: now - start at the last update.
    Time GetElapsedTime() const { return m_elapsed; }

    // The recent steps, oldest first (index 0); at most s_nSmoothingSteps of them.
    Int32U GetRecentStepCount() const { return m_nStepCount; }
    Time GetRecentStep(Int32U index) const;

private:
    TimeSource* m_pSource;
    Time m_start;
    Time m_elapsed;
    Time m_delta;
    Time m_smoothedDelta;
    // Fixed ring of the recent steps: a frame costs no allocation.
    Time m_steps[s_nSmoothingSteps];
    Int32U m_nFirstStep;
    Int32U m_nStepCount;
};
