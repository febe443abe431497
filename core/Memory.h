// Counted allocation: every block handed out by String and the containers goes through
// NewDeleteAllocator, which counts it in the memory manager. The manager dies last
// (longevity 100) and reports both counters to the debugger output.
#pragma once

#include "core/Singleton.h"
#include "core/Types.h"

#include <atomic>
#include <cstddef>

class MainMemoryManagerContent
{
public:
    MainMemoryManagerContent();
    ~MainMemoryManagerContent();
    MainMemoryManagerContent(const MainMemoryManagerContent&) = delete;
    MainMemoryManagerContent& operator=(const MainMemoryManagerContent&) = delete;

    // Atomic: the loading task allocates beside the main thread.
    void CountAlloc() { m_nAllocCount.fetch_add(1, std::memory_order_relaxed); }
    void CountFree() { m_nFreeCount.fetch_add(1, std::memory_order_relaxed); }
    Int32 GetAllocCount() const { return m_nAllocCount.load(std::memory_order_relaxed); }
    Int32 GetFreeCount() const { return m_nFreeCount.load(std::memory_order_relaxed); }

    // True once the manager has been destroyed at exit (and not recreated since). Blocks
    // released after that, by objects that outlive the manager, are freed uncounted instead
    // of raising the dead-reference error inside a destructor.
    static bool HasBeenDestroyed() { return s_bDestroyed.load(std::memory_order_relaxed); }

private:
    std::atomic<Int32> m_nAllocCount;
    std::atomic<Int32> m_nFreeCount;
    static std::atomic<bool> s_bDestroyed;
};

inline unsigned int GetLongevity(MainMemoryManagerContent*)
{
    return 100;
}

typedef Singleton<MainMemoryManagerContent> MainMemoryManager;

// Stateless allocation policy; Holder is the memory manager's singleton holder.
template <class Holder>
class NewDeleteAllocator
{
public:
    static void* Allocate(std::size_t nBytes)
    {
        char* pBlock = new char[nBytes];
        if (!Holder::ObjectType::HasBeenDestroyed())
            Holder::Instance().CountAlloc();
        return pBlock;
    }

    static void Release(void* pBlock)
    {
        if (!pBlock)
            return;
        if (!Holder::ObjectType::HasBeenDestroyed())
            Holder::Instance().CountFree();
        delete[] static_cast<char*>(pBlock);
    }
};

typedef NewDeleteAllocator<MainMemoryManager> DefaultAllocator;
