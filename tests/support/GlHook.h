// Puts a test's own function in front of one GL entry point. The engine calls GL through
// libepoxy's dispatch pointers, so a hook replaces the pointer and forwards to what it held.
// A pointer still on epoxy's resolving stub rewrites itself to the driver's function when first
// called: the hook's function calls Keep after forwarding to take that over and stay in place.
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
};
