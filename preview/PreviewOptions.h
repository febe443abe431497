// corvalis-preview's command line: the data, the script and the content to watch, the window's
// size, where to start, a loop, and whether the soundtrack plays.
#pragma once

#include "core/Types.h"

#include <string>

struct PreviewOptions
{
    std::string dataDir; // holds data/; empty is the working directory
    std::string script;  // empty: see DefaultPreviewScript
    std::string content; // the folder whose archive/ overrides the data archive; "" for none
    Int32U width = 800;
    Int32U height = 600;
    Int64 startSample = 0;
    bool loop = false;
    Int64 loopStart = 0;
    Int64 loopEnd = 0;
    bool music = true;
    bool help = false;
    bool version = false;
    std::string startFolder; // where screenshots go: the working folder the program started in
};

// Reads argv[1..]; empty when the line is valid, else one line saying what is wrong.
std::string ParsePreviewOptions(int argc, const char* const* argv, PreviewOptions& options);

const char* GetPreviewHelp();
