// Holds a display context's lock for one scope: Lock on construction, Unlock on the way out,
// including when an exception leaves the scope. Drawing code shared with another thread (the
// loading screen and the loader) takes the context this way, so an error never leaves the lock
// owned and the other thread waiting for ever.
#pragma once

#include "display/DisplayContext.h"

class DisplayContextLock
{
public:
    // Throws what Lock throws (the error of an abandoned context); nothing is held then.
    explicit DisplayContextLock(DisplayContext& context) : m_context(context) { m_context.Lock(); }
    ~DisplayContextLock() { m_context.Unlock(); }

    DisplayContextLock(const DisplayContextLock&) = delete;
    DisplayContextLock& operator=(const DisplayContextLock&) = delete;

private:
    DisplayContext& m_context;
};
