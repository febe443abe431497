// SDL's video subsystem, shared by windows, contexts, device enumeration and the input
// controllers. Each user holds one reference for as long as it needs SDL video; the last
// release shuts SDL video down.
#pragma once

// Starts SDL video on first use; false (and no reference taken) when it cannot start.
bool AcquireVideoSubsystem();
void ReleaseVideoSubsystem();

// True on the thread that started SDL video: SDL pumps window events only there.
bool IsVideoThread();

// Name of the SDL video driver in use ("x11", "offscreen", ...), or "" while video is down.
const char* GetVideoDriverName();
