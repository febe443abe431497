// Progress of the loading step, shared by the loader and the thread drawing the loading screen.
#pragma once

#include "core/Types.h"

#include <atomic>
#include <exception>
#include <mutex>

class LoadingProgress
{
public:
    void SetTotal(Int32U total) { m_total = total; }
    // Throws the loading screen's error instead once it has failed (Abort): the loader learns
    // of it at its next step rather than loading on for nothing.
    void Add(Int32U n);
    void Complete() { m_done = m_total.load(); }
    bool IsComplete() const { return m_total != 0 && m_done == m_total; }
    // done / total; 0 while no total is set.
    Float GetFraction() const;

    // The loading screen failed with this error; the loader's next Add throws it.
    void Abort(std::exception_ptr error);

private:
    mutable std::mutex m_lock;
    // Single words read without the lock by the drawing thread, so they are atomics.
    std::atomic<Int32U> m_total{0};
    std::atomic<Int32U> m_done{0};
    std::exception_ptr m_error; // guarded by m_lock
};
