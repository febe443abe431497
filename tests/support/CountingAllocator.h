// Replaces the program's global operator new and delete with forms that count every allocation
// in g_allocations. Include it in exactly one file of a test program. Every new form is replaced
// (the GL driver's compiler uses the nothrow ones), so no block is freed by another heap.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_allocations{0};

namespace counting_allocator
{
inline void* Allocate(std::size_t size)
{
    ++g_allocations;
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

inline void* AllocateNoThrow(std::size_t size) noexcept
{
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
} // namespace counting_allocator

void* operator new(std::size_t size)
{
    return counting_allocator::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return counting_allocator::Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return counting_allocator::AllocateNoThrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return counting_allocator::AllocateNoThrow(size);
}
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
