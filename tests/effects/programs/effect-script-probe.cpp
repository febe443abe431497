// effect-script-probe <script>: runs the script in a host opened as the demo opens its own
// (libraries, LuaWrapper, demo classes) with the effect kinds registered, from the real entry point, and prints "script finished" when it returns. An
// engine error ends the process like any other (error report, exit code -1); so does a
// script error, with the interpreter's message.
#include "application/Entry.h"
#include "effects/EffectKinds.h"
#include "script/DemoClasses.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"

#include <lua.hpp>

#include <cstdio>

namespace
{
void OpenProbe(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_settop(L, 0);
    RegisterDemoClasses(L);
}

class ScriptProbe : public KernelApplication
{
public:
    explicit ScriptProbe(ArgumentList* arguments) : KernelApplication(arguments) {}

    bool Initialize(const OptionMap& options) override
    {
        if (!KernelApplication::Initialize(options))
            return false;
        if (GetArguments().GetSize() < 1)
            throw InvalidArgumentException("usage: effect-script-probe <script>");
        RegisterEffectKinds();
        ScriptHost host(OpenProbe);
        if (host.RunFile(GetArguments()[0].GetBuffer()) != 0)
            throw RunTimeException(lua_tostring(host.GetState(), -1));
        std::printf("script finished\n");
        std::fflush(stdout);
        return true;
    }
};
} // namespace

int main(int argc, char** argv)
{
    return RunApplicationMain<ScriptProbe>(argc, argv);
}
