// script-fatal-probe: an application whose initialisation runs one script in the engine's own
// host. The script calls Matrix4x4f_Invert on a zero matrix inside pcall; the engine error must
// still reach the entry point, which reports it and exits with -1. "survived" on standard output
// would mean the script went on.
#include "application/Application.h"
#include "application/Entry.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

namespace
{
void OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_pop(L, 1);
}

const char* const kScript =
    "local ok, err = pcall(LuaWrapper.Matrix4x4f_Invert, LuaWrapper.Matrix4x4f())\n"
    "print('survived', ok, err)\n";

class ScriptProbe : public KernelApplication
{
public:
    explicit ScriptProbe(ArgumentList* arguments) : KernelApplication(arguments) {}

    bool Initialize(const OptionMap& options) override
    {
        if (!KernelApplication::Initialize(options))
            return false;
        ScriptHost host(OpenLibraries);
        host.RunString(kScript, "probe");
        return true;
    }
};
} // namespace

int main(int argc, char** argv)
{
    return RunApplicationMain<ScriptProbe>(argc, argv);
}
