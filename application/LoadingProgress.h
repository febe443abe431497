// Progress of the loading step, shared by the loader and the thread drawing the loading screen.
#pragma once

#include "core/Types.h"

#include <atomic>
#include <mutex>

class LoadingProgress
{
public:
    void SetTotal(Int32U total) { m_total = total; }
    void Add(Int32U n);
    void Complete() { m_done = m_total.load(); }
    bool IsComplete() const { return m_total != 0 && m_done == m_total; }
    // done / total; 0 while no total is set.
    Float GetFraction() const;

private:
    mutable std::mutex m_lock;
    // Single words read without the lock by the drawing thread, so they are atomics.
    std::atomic<Int32U> m_total{0};
    std::atomic<Int32U> m_done{0};
};
