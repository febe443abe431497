#include "core/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Reads TracerPid from /proc/self/status with raw syscalls: this also runs at exit, after the
// memory manager is gone, so it must not allocate through the engine nor rely on streams.
bool IsTraced()
{
    int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[4096];
    std::size_t size = 0;
    while (size < sizeof(text) - 1)
    {
        ssize_t n = ::read(fd, text + size, sizeof(text) - 1 - size);
        if (n <= 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text[size] = 0;

    const char* line = std::strstr(text, "TracerPid:");
    if (!line)
        return false;
    return std::strtol(line + 10, nullptr, 10) != 0;
}
} // namespace

bool IsDebugOutputEnabled()
{
    return std::getenv("CORVALIS_DEBUG") != nullptr || IsTraced();
}

void DebugOutput(const char* text)
{
    if (!text || !IsDebugOutputEnabled())
        return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}
