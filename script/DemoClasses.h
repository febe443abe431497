// Makes the four demo classes known to a script state, in their fixed order: EffectFactory,
// DemoContext, Effect, ColorScheme. Called once the engine module has been opened.
#pragma once

struct lua_State;

void RegisterDemoClasses(lua_State* L);
