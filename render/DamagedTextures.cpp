/*
 * Registers a warning printer as the texture loader's damage report.
 */
#include "render/DamagedTextures.h"

#include "resources/TextureLoader.h"

#include <cstdio>

namespace
{
const char* g_program = "";

void PrintWarning(const char* path, const char* reason)
{
    std::fprintf(stderr, "%s: warning: the texture %s cannot be used (%s); it is drawn blank\n",
                 g_program, path, reason);
}
} // namespace

void WarnAboutDamagedTextures(const char* program)
{
    // Only the pointer is kept, so the name must outlive the reports.
    g_program = program;
    SetDamagedTextureReport(PrintWarning);
}
