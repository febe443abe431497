// Puts a test's own function in front of one GL entry point. The engine calls GL through
// libepoxy's dispatch pointers, so a hook replaces the pointer and forwards to what it held
// through Call. A pointer still on epoxy's resolving stub resolves only while the stub itself
// sits in the slot (otherwise it calls whatever is there: the hook, endlessly), so Call puts
// the held function back in the slot for the call and takes over what the stub wrote there.
#pragma once

#include "display/OpenGL.h"

#include <type_traits>

template <auto& Slot>
struct GlHook
{
    using Function = std::remove_reference_t<decltype(Slot)>;
    static inline Function next = nullptr;

    static void Install(Function hook)
    {
        if (Slot == hook)
            return;
        next = Slot;
        Slot = hook;
    }
    static void Keep(Function hook) { Install(hook); }

    template <typename... Args>
    static auto Call(Args... args)
    {
        struct Restore
        {
            Function hook;
            ~Restore()
            {
                next = Slot;
                Slot = hook;
            }
        } restore{Slot};
        Slot = next;
        return Slot(args...);
    }
};
