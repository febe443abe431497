// GLSL sources (".vs", ".ps") loaded as text; which is vertex and which fragment is the
// caller's business.
#pragma once

#include "resources/DataLoader.h"

class ShaderLoader : public DataLoader
{
public:
    Bool CanLoad(File& file) override;
    // A Handle<String> with the entry's text, cut at its first zero byte. Leaves the file
    // open; whoever owns the file closes it.
    BaseHandle* MakeHandle(File& file) override;
};
