// Input arrives at any rate: once the buffers exist, taking events in (overflow included) and
// handing them out must not allocate.
#include "InputFixture.h"

#include "input/KeyboardController.h"
#include "input/MouseController.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> s_nAllocations{0};
}

void* operator new(std::size_t size)
{
    s_nAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

using InputAllocationTest = InputFixture;

TEST_F(InputAllocationTest, EventsInAndOutAllocateNothingOnceWarm)
{
    KeyboardController keyboard(&m_window);
    MouseController mouse(&m_window);
    SetFocus(true);
    KeyboardEvent key;
    MouseEvent motion;
    // Warm up: SDL's queue entries, the event's name buffer ("Keypad Enter" is the longest read).
    for (int i = 0; i < 100; ++i)
    {
        PushKey(SDL_SCANCODE_KP_ENTER, i % 2 == 0);
        PushMotion(1, 1);
    }
    while (keyboard.ReadEvent(key) || mouse.ReadEvent(motion))
    {
    }
    Pump();

    const long before = s_nAllocations.load();
    for (int round = 0; round < 3; ++round)
    {
        // Far more than the buffers hold: the rest is lost.
        for (int i = 0; i < 40; ++i)
        {
            PushKey(i % 2 ? SDL_SCANCODE_A : SDL_SCANCODE_ESCAPE, i % 4 < 2);
            PushMotion(i, -i);
            PushWheel(1);
        }
        int keys = 0, motions = 0;
        while (keyboard.ReadEvent(key))
            ++keys;
        while (mouse.ReadEvent(motion))
            ++motions;
        EXPECT_EQ(keys, 32);
        EXPECT_EQ(motions, 64);
        Pump();
    }
    EXPECT_EQ(s_nAllocations.load(), before);
}
