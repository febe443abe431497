#include "application/LoadingProgress.h"

void LoadingProgress::Add(Int32U n)
{
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        error = m_error;
        if (!error)
            m_done += n;
    }
    if (error)
        std::rethrow_exception(error);
}

void LoadingProgress::Abort(std::exception_ptr error)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_error = error;
}

Float LoadingProgress::GetFraction() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    Int32U total = m_total;
    // A division by a zero total would give NaN on the progress bar.
    return total == 0 ? 0.0f : static_cast<Float>(m_done) / static_cast<Float>(total);
}
