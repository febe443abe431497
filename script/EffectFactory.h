// Scripts make their effects through EffectFactory:create(name, ...). The factory knows no
// effect class: each kind is registered by name, from above, with a function that builds it
// from the script's arguments, so the factory grows with the effects without changing here.
#pragma once

#include "core/Vector.h"
#include "script/ScriptBinding.h"

class Effect;
class LoadingProgress;
struct lua_State;

// Builds an effect of one kind. The kind's name is at index 1 and its further arguments from
// index 2 on; nArguments counts them all (the name included). Returns null when no effect
// could be made.
typedef Effect* (*EffectCreator)(lua_State* L, int nArguments);

class EffectFactory
{
public:
    EffectFactory() = default;
    explicit EffectFactory(lua_State* L);
    // Deletes the effects in its list (which the factory never fills: created effects belong
    // to nobody and live until the process ends).
    ~EffectFactory();
    EffectFactory(const EffectFactory&) = delete;
    EffectFactory& operator=(const EffectFactory&) = delete;

    // Names are matched exactly; registering a name again replaces it. name must stay valid
    // for the life of the process (a literal). A kind whose creator hands out objects owned
    // elsewhere (the resource manager's textures) says so with sharedObjects.
    static void RegisterKind(const char* name, EffectCreator creator, bool sharedObjects = false);
    // The creator of that kind, or null.
    static EffectCreator FindKind(const char* name);

    // While set, each effect created advances this progress by one step. The demo sets it for
    // its loading step and clears it (null) afterwards.
    static void SetLoadingProgress(LoadingProgress* progress);

    // Effects made by the kinds live until the process ends: the factory keeps every one it
    // made (not the shared ones) in a process-wide list that is never released, so none is
    // lost. DeleteCreatedEffects deletes them, newest first, for a shutdown made while the
    // rendering context is still current; no script may hold them any more.
    static Int32U GetCreatedEffectCount();
    static void DeleteCreatedEffects();

    // Script method: create(name, ...) returns the new effect (not owned by the script), or
    // nothing for an unknown name or an effect that could not be made.
    int create(lua_State* L);

    static const char s_className[];
    static const ScriptMethod<EffectFactory> s_methods[];
    static constexpr bool s_bScriptConstructible = true;

private:
    Vector<Effect*> m_effects;
};
