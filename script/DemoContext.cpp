#include "script/DemoContext.h"

#include "script/RunningWindow.h"

#include <lua.hpp>

const char DemoContext::s_className[] = "DemoContext";

const ScriptMethod<DemoContext> DemoContext::s_methods[] = {
    {"log", &DemoContext::log},
    {"getElapsedSamples", &DemoContext::getElapsedSamples},
    {"getElapsedTime", &DemoContext::getElapsedTime},
    {"getDeltaTime", &DemoContext::getDeltaTime},
    {"getMouseX", &DemoContext::getMouseX},
    {"getMouseY", &DemoContext::getMouseY},
    {"isEditMode", &DemoContext::isEditMode},
    {"setStart", &DemoContext::setStart},
    {"getStart", &DemoContext::getStart},
    {"setStop", &DemoContext::setStop},
    {"getStop", &DemoContext::getStop},
    {nullptr, nullptr},
};

namespace
{
// Without a running window the mouse values pass through unscaled rather than dividing by 0.
void WindowSize(Float64& width, Float64& height)
{
    Int32U w = 0, h = 0;
    GetRunningWindowSize(w, h);
    width = w > 0 ? w : 1.0;
    height = h > 0 ? h : 1.0;
}
} // namespace

DemoContext::DemoContext() = default;

DemoContext::DemoContext(lua_State* L)
{
    luaL_error(L, "DemoContext shouldn't be instanciated from Lua.");
}

int DemoContext::log(lua_State* L)
{
    // The demo keeps no message log: only the argument is checked.
    if (lua_gettop(L) == 0)
        return 0;
    if (!lua_isuserdata(L, 1))
        luaL_checkstring(L, 1);
    return 0;
}

int DemoContext::getElapsedSamples(lua_State* L)
{
    lua_pushnumber(L, m_elapsedSamples);
    return 1;
}

int DemoContext::getElapsedTime(lua_State* L)
{
    lua_pushnumber(L, m_elapsedTime);
    return 1;
}

int DemoContext::getDeltaTime(lua_State* L)
{
    lua_pushnumber(L, m_deltaTime);
    return 1;
}

int DemoContext::getMouseX(lua_State* L)
{
    Float64 width, height;
    WindowSize(width, height);
    lua_pushnumber(L, m_mouseX / width);
    return 1;
}

int DemoContext::getMouseY(lua_State* L)
{
    Float64 width, height;
    WindowSize(width, height);
    lua_pushnumber(L, 1.0 - m_mouseY / height);
    return 1;
}

int DemoContext::isEditMode(lua_State* L)
{
    lua_pushboolean(L, m_bEditMode);
    return 1;
}

// The setters push nothing yet report one result: the script receives the topmost value,
// which is the last argument it passed.
int DemoContext::setStart(lua_State* L)
{
    m_start = HostOf(L).GetInteger(1);
    return 1;
}

int DemoContext::getStart(lua_State* L)
{
    lua_pushnumber(L, m_start);
    return 1;
}

int DemoContext::setStop(lua_State* L)
{
    m_stop = HostOf(L).GetInteger(1);
    return 1;
}

int DemoContext::getStop(lua_State* L)
{
    lua_pushnumber(L, m_stop);
    return 1;
}
