// Taking a window's events out of SDL's shared queue (display/ only).
#pragma once

#include "core/Types.h"

union SDL_Event;

// Events that carry heap text own it; whoever takes them frees it.
void FreeEventData(SDL_Event& event);
// The next queued event of window windowId (or a quit request), taken out of the queue.
// Windowless notices nobody reads are dropped on the way, so the queue cannot fill with them.
bool TakeEvent(Int32U windowId, SDL_Event& event);
// A destroyed window's queued events can reach no one: drops them.
void PurgeWindowEvents(Int32U windowId);
