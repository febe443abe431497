// A closing state finalizes only the script objects that existed when it began to close, so an
// object a finalizer makes then would never be destroyed. While a ClosingScope is open on this
// thread (around the close of a state), the bindings note each object a script object comes to
// own and forget it when they destroy it; the scope destroys those still alive when it ends.
#pragma once

class ClosingScope
{
public:
    ClosingScope();
    ~ClosingScope();
    ClosingScope(const ClosingScope&) = delete;
    ClosingScope& operator=(const ClosingScope&) = delete;

private:
    bool m_bOuter;
};

// A script object came to own object, which destroy destroys (nothing happens outside a scope).
void NoteOwned(void (*destroy)(void*), void* object);
// A script object is about to destroy the object it owns.
void ForgetOwned(void* object);
