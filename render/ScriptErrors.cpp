/*
 * Turns Lua errors into readable text. ScriptTracebackHandler runs while the failed call's stack
 * still stands, and either replaces the error with message plus traceback or leaves light userdata
 * alone and stores the traceback in the registry. TakeCarriedTraceback fetches that text
 * afterwards and clears it.
 */
#include "render/ScriptErrors.h"

#include <lua.hpp>

std::string ScriptErrorMessage(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER)
        return lua_tostring(L, index);
    return std::string("(error object is a ") + luaL_typename(L, index) + " value)";
}

std::string ScriptTraceback(lua_State* L, int level)
{
    // Deep recursion gives thousands of frames: the first and last ones tell the story.
    const int kHead = 12, kTail = 10;
    int total = level;
    lua_Debug ar;
    while (lua_getstack(L, total, &ar))
        ++total;
    if (total == level)
        return ""; // no Lua frame at all: nothing to show

    std::string text = "stack traceback:";
    for (int i = level; i < total; ++i)
    {
        // The middle is skipped only when at least two frames drop out. With level 1, a total of
        // 24 prints all 23 frames, while a total of 25 prints 1 to 12, then 15 to 24.
        if (i == level + kHead && total - i > kTail + 1)
        {
            text += "\n\t...";
            i = total - kTail;
        }
        lua_getstack(L, i, &ar);
        lua_getinfo(L, "Snl", &ar);
        text += "\n\t";
        text += ar.short_src;
        text += ':';
        if (ar.currentline > 0)
            text += std::to_string(ar.currentline) + ":";
        // ar.name may be null when namewhat is empty, so namewhat is tested first.
        if (*ar.namewhat != '\0')
            text += std::string(" in function '") + ar.name + "'";
        else if (*ar.what == 'm')
            text += " in main chunk";
        else if (*ar.what == 'C' || *ar.what == 't')
            text += " ?";
        else
            text += std::string(" in function <") + ar.short_src + ":" +
                    std::to_string(ar.linedefined) + ">";
    }
    return text;
}

namespace
{
const char kCarriedTraceback = 0; // its address keys the registry entry
} // namespace

int ScriptTracebackHandler(lua_State* L)
{
    if (lua_islightuserdata(L, 1))
    {
        // Level 0 is this handler itself, so the trace starts at 1.
        const std::string text = ScriptTraceback(L, 1);
        lua_pushlightuserdata(L, const_cast<char*>(&kCarriedTraceback));
        lua_pushlstring(L, text.data(), text.size());
        lua_rawset(L, LUA_REGISTRYINDEX);
        return 1;
    }
    const std::string traceback = ScriptTraceback(L, 1);
    const std::string text = ScriptErrorMessage(L, 1) + (traceback.empty() ? "" : "\n" + traceback);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

std::string TakeCarriedTraceback(lua_State* L)
{
    lua_pushlightuserdata(L, const_cast<char*>(&kCarriedTraceback));
    lua_rawget(L, LUA_REGISTRYINDEX);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    // Clearing the entry keeps an old traceback from being joined to a later exception.
    lua_pushlightuserdata(L, const_cast<char*>(&kCarriedTraceback));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return text;
}
