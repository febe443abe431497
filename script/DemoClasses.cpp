/*
 * Runs one ScriptBinding registration per class on the given state; the sequence of the calls is
 * the registration order.
 */
#include "script/DemoClasses.h"

#include "script/ColorScheme.h"
#include "script/DemoContext.h"
#include "script/Effect.h"
#include "script/EffectFactory.h"

void RegisterDemoClasses(lua_State* L)
{
    ScriptBinding<EffectFactory>::Register(L);
    ScriptBinding<DemoContext>::Register(L);
    ScriptBinding<Effect>::Register(L);
    ScriptBinding<ColorScheme>::Register(L);
}
