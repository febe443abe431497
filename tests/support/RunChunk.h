// Running a chunk in a test's script host and keeping what the engine raised.
#pragma once

#include "core/Exception.h"
#include "script/ScriptHost.h"

#include <string>

// Runs chunk in host; the message of the engine exception the host rethrows when the chunk
// ends, or "" when it ends without one.
inline std::string EngineErrorOf(ScriptHost& host, const std::string& chunk)
{
    try
    {
        host.RunString(chunk.c_str(), "test");
    }
    catch (const Exception& e)
    {
        return e.GetMessage().GetBuffer();
    }
    return "";
}
