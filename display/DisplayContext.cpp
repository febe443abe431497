/*
 * Ties the context to its window's observers and keeps one error that a thread sets and others
 * rethrow.
 */
#include "display/DisplayContext.h"

#include "display/Window.h"

DisplayContext::DisplayContext(Window* window) : m_pWindow(window)
{
    if (m_pWindow)
        m_pWindow->Attach(this);
}

DisplayContext::~DisplayContext()
{
    if (m_pWindow)
        m_pWindow->Detach(this);
}

void DisplayContext::OnDetach(Window* window)
{
    // Once cleared, the destructor skips Detach on the dead window.
    if (window == m_pWindow)
        m_pWindow = nullptr;
}

void DisplayContext::Abandon(std::exception_ptr error)
{
    std::lock_guard<std::mutex> guard(m_abandonMutex);
    m_abandoned = error;
}

bool DisplayContext::IsAbandoned() const
{
    std::lock_guard<std::mutex> guard(m_abandonMutex);
    return m_abandoned != nullptr;
}

void DisplayContext::ThrowIfAbandoned() const
{
    // The error is copied out so that the mutex is already free when it is thrown.
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> guard(m_abandonMutex);
        error = m_abandoned;
    }
    if (error)
        std::rethrow_exception(error);
}
