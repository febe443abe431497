// Scripts make their effects through EffectFactory:create(name, ...). The factory knows no
// effect class: each kind is registered by name, from above, with a function that builds it
// from the script's arguments, so the factory grows with the effects without changing here.
#pragma once

#include "core/Vector.h"
#include "script/EffectParameters.h"
#include "script/ScriptBinding.h"

class Effect;
class LoadingProgress;
struct lua_State;

// Builds an effect of one kind. The kind's name is at index 1 and its further arguments from
// index 2 on; nArguments counts them all (the name included). Returns null when no effect
// could be made.
typedef Effect* (*EffectCreator)(lua_State* L, int nArguments);

// One argument of create(name, ...) after the name, as the kind declares it.
struct KindArgument
{
    const char* name;
    ValueType type;
    const char* byDefault; // what an omitted argument means; null: required
    const char* description;
};

// A kind as the factory knows it: how to build one, what create takes, and the keys of the
// effects it makes (with the kind's one-line summary).
struct EffectKind
{
    const char* name;
    EffectCreator creator;
    // The creator hands out objects owned elsewhere (the resource manager's textures).
    bool sharedObjects = false;
    const EffectKeys* keys = nullptr;
    const KindArgument* arguments = nullptr;
    Int32U argumentCount = 0;
};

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
    // The same with the kind's declared arguments and keys; name, keys and arguments must stay
    // valid for the life of the process.
    static void RegisterKind(const EffectKind& kind);
    // The creator of that kind, or null.
    static EffectCreator FindKind(const char* name);
    // The kinds in the order they were first registered.
    static Int32U GetKindCount();
    static const EffectKind& GetKind(Int32U index);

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
