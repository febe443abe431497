#include "display/RenderingAllocator.h"

#include <malloc.h>

void ConfigureAllocatorForRendering()
{
    // Keep up to 256 MiB of freed heap instead of trimming it, and serve blocks below 32 MiB
    // from the heap rather than from fresh mappings.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}
