#include "application/Entry.h"

#include "core/StopRequest.h"
#include "display/RenderingAllocator.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>

Application* g_pRunningApplication = nullptr;

void ShowErrorBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (std::getenv("CORVALIS_NO_MESSAGE_BOX") == nullptr)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

void PrepareProcess()
{
    ConfigureAllocatorForRendering();
    // Before SDL starts, which then leaves these handlers in place instead of turning the
    // signals into quit events that only a pumping frame loop would see.
    InstallStopSignalHandlers();
}
