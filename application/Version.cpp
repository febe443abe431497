/*
 * Builds the version text from a compile-time macro and a commit pointer that is stored uncopied,
 * so the caller's string must outlive later calls.
 */
#include "application/Version.h"

#ifndef CORVALIS_VERSION
#error "CORVALIS_VERSION comes from the build (CMakeLists.txt)"
#endif

namespace
{

const char* g_szBuildCommit = "unknown";

} // namespace

void SetBuildCommit(const char* commit)
{
    if (commit != nullptr && *commit != '\0')
        g_szBuildCommit = commit;
}

std::string GetVersionLine(const char* program)
{
    return std::string(program) + " " + CORVALIS_VERSION + " (commit " + g_szBuildCommit + ")";
}

const char* GetProjectVersion()
{
    return CORVALIS_VERSION;
}
