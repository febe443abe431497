#include "script/Effect.h"

const char Effect::s_className[] = "Effect";

const ScriptMethod<Effect> Effect::s_methods[] = {
    {"action", &Effect::action},
    {"set", &Effect::set},
    {"get", &Effect::get},
    {"display", &Effect::display},
    {nullptr, nullptr},
};

Effect::~Effect() = default;

int Effect::action(lua_State*)
{
    return 0;
}

int Effect::set(lua_State*)
{
    return 0;
}

int Effect::get(lua_State*)
{
    return 0;
}
