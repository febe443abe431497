/*
 * Looks the window up afresh on each call and keeps no pointer to it.
 */
#include "script/RunningWindow.h"

#include "application/EngineApplication.h"
#include "application/Entry.h"

bool GetRunningWindowSize(Int32U& width, Int32U& height)
{
    // A null pointer or another application type casts to null.
    auto* application = dynamic_cast<EngineApplication*>(g_pRunningApplication);
    Window* window = application != nullptr ? application->GetWindow() : nullptr;
    if (window == nullptr)
        return false;
    width = window->GetWidth();
    height = window->GetHeight();
    return true;
}
