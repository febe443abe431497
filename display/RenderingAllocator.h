// Allocator tuning for software rendering. llvmpipe allocates and frees its large per-frame
// buffers every frame; with glibc's default thresholds they are handed back to the kernel and
// faulted in again each time. Call once at program start, before any rendering.
#pragma once

void ConfigureAllocatorForRendering();
