// Keeps a loop at a given rate by sleeping out the rest of each period. Used where the display
// cannot synchronise buffer swaps, so the loop does not spin a core at hundreds of frames.
#pragma once

#include <chrono>
#include <thread>

class FramePacer
{
public:
    // 0 hertz means no pacing.
    void SetRate(unsigned hertz)
    {
        m_period =
            hertz ? std::chrono::nanoseconds(1000000000ll / hertz) : std::chrono::nanoseconds(0);
        m_next = Clock::now();
    }
    bool IsActive() const { return m_period.count() != 0; }
    // Starts counting periods from now (after a long pause such as loading).
    void Restart() { m_next = Clock::now(); }

    void Wait()
    {
        if (!IsActive())
            return;
        Clock::time_point now = Clock::now();
        m_next += m_period;
        if (m_next > now)
            std::this_thread::sleep_until(m_next);
        else if (now - m_next > m_period)
            m_next = now; // fell behind: do not try to catch up with a burst of frames
    }

private:
    typedef std::chrono::steady_clock Clock;
    std::chrono::nanoseconds m_period{0};
    Clock::time_point m_next{};
};
