// The client size of the running engine application's window, read through the process-wide
// application pointer. Bindings and effects that scale by the window ask here when they run.
#pragma once

#include "core/Types.h"

// False, leaving the arguments alone, when no engine application with a window is running.
bool GetRunningWindowSize(Int32U& width, Int32U& height);
