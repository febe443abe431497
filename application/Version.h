// What the programs' --version prints: the project's version (set in CMake) and the commit the
// program was built from. A program's main records the commit of its build before anything else.
#pragma once

#include <string>

void SetBuildCommit(const char* commit);

// "corvalis-intro 1.0.0 (commit 0123456789ab)"; the commit reads "unknown" until it is recorded.
std::string GetVersionLine(const char* program);

// The project's version alone, "1.0.0".
const char* GetProjectVersion();
