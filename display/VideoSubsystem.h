// SDL's video subsystem, shared by windows, contexts, device enumeration and the input
// controllers. Each user holds one reference for as long as it needs SDL video; the last
// release shuts SDL video down.
#pragma once

#include "core/String.h"

// Starts SDL video on first use; false (and no reference taken) when it cannot start. With no
// driver asked for (RequestVideoDriver or SDL_VIDEODRIVER), only drivers that show windows on a
// screen are tried: without a reachable display video does not start.
bool AcquireVideoSubsystem();
void ReleaseVideoSubsystem();

// True on the thread that started SDL video: SDL pumps window events only there.
bool IsVideoThread();

// Name of the SDL video driver in use ("x11", "offscreen", ...), or "" while video is down.
const char* GetVideoDriverName();

// Asks for one SDL video driver by name ("offscreen" for rendering without a screen) from the
// next start of video on; null or "" goes back to choosing a display.
void RequestVideoDriver(const char* name);

// Why the last start of video failed, as one line of text; empty after a start that worked.
String GetVideoStartError();
