// The process's request to stop: made by SIGINT or SIGTERM (through the handlers installed here)
// or by the program itself, and read wherever long work runs (the frame loop, the render loop,
// the script hook) so that work ends at the next place that looks. Making the request is
// async-signal-safe.
#pragma once

// Records a request to stop; signal is the signal that asked (0 when none did). The first
// request is kept.
void RequestStop(int signal = 0);
bool IsStopRequested();
// The signal of the recorded request, 0 when none or when it came from no signal.
int GetStopSignal();
// Forgets the request (tests, and a program that handled it and goes on).
void ClearStopRequest();

// SIGINT and SIGTERM make a stop request instead of ending the process. The handler is one-shot:
// a second signal of the same kind ends the process the default way, so a program stuck where
// nothing looks at the request can still be stopped from the keyboard.
void InstallStopSignalHandlers();
