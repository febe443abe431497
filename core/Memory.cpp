/*
 * Keeps the destroyed flag in step with the counting manager's life and reports both counters when
 * it dies.
 */
#include "core/Memory.h"

#include "core/Debug.h"

#include <cstdio>

std::atomic<bool> MainMemoryManagerContent::s_bDestroyed(false);

MainMemoryManagerContent::MainMemoryManagerContent() : m_nAllocCount(0), m_nFreeCount(0)
{
    s_bDestroyed.store(false, std::memory_order_relaxed);
}

MainMemoryManagerContent::~MainMemoryManagerContent()
{
    // Set first, so blocks released from here on go uncounted and do not ask for the dying
    // singleton.
    s_bDestroyed.store(true, std::memory_order_relaxed);

    // Plain snprintf: nothing here may allocate through the manager being destroyed.
    char line[256];
    std::snprintf(line, sizeof(line), "Number of Alloc : %d\n", GetAllocCount());
    DebugOutput(line);
    std::snprintf(line, sizeof(line), "Number of Free  : %d\n", GetFreeCount());
    DebugOutput(line);
}
