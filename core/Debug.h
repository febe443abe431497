// Debugger output: the engine's only diagnostic channel (the memory report at exit).
#pragma once

// True when a debugger is attached (TracerPid in /proc/self/status) or CORVALIS_DEBUG is set.
bool IsDebugOutputEnabled();

// Writes text to standard error when debug output is enabled; a normal run stays silent.
void DebugOutput(const char* text);
