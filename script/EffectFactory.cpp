#include "script/EffectFactory.h"

#include "application/LoadingProgress.h"
#include "script/Effect.h"

#include <lua.hpp>

#include <cstring>

const char EffectFactory::s_className[] = "EffectFactory";

const ScriptMethod<EffectFactory> EffectFactory::s_methods[] = {
    {"create", &EffectFactory::create},
    {nullptr, nullptr},
};

namespace
{
struct Kind
{
    const char* name;
    EffectCreator creator;
    bool sharedObjects;
};

Vector<Kind>& Kinds()
{
    static Vector<Kind> kinds;
    return kinds;
}

LoadingProgress* g_pLoadingProgress = nullptr;

// Never released: effects outlive every script state and stay reachable to the end.
Vector<Effect*>& CreatedEffects()
{
    static Vector<Effect*>* created = new Vector<Effect*>();
    return *created;
}

const Kind* FindKindEntry(const char* name)
{
    for (const Kind& kind : Kinds())
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    return nullptr;
}
} // namespace

EffectFactory::EffectFactory(lua_State*)
{
}

EffectFactory::~EffectFactory()
{
    for (Effect* effect : m_effects)
        delete effect;
}

void EffectFactory::RegisterKind(const char* name, EffectCreator creator, bool sharedObjects)
{
    for (Kind& kind : Kinds())
    {
        if (std::strcmp(kind.name, name) == 0)
        {
            kind.creator = creator;
            kind.sharedObjects = sharedObjects;
            return;
        }
    }
    Kinds().PushBack({name, creator, sharedObjects});
}

EffectCreator EffectFactory::FindKind(const char* name)
{
    const Kind* kind = FindKindEntry(name);
    return kind != nullptr ? kind->creator : nullptr;
}

Int32U EffectFactory::GetCreatedEffectCount()
{
    return CreatedEffects().GetSize();
}

void EffectFactory::DeleteCreatedEffects()
{
    Vector<Effect*>& created = CreatedEffects();
    for (Int32U i = created.GetSize(); i > 0; --i)
        delete created[i - 1];
    created.Clear();
}

void EffectFactory::SetLoadingProgress(LoadingProgress* progress)
{
    g_pLoadingProgress = progress;
}

int EffectFactory::create(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n == 0 || !lua_isstring(L, 1))
        return 0;
    // Compared as raw bytes: a name with an embedded zero matches no kind.
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    if (std::strlen(name) != length)
        return 0;
    const Kind* kind = FindKindEntry(name);
    if (kind == nullptr)
        return 0;
    Effect* effect = kind->creator(L, n);
    if (effect != nullptr && !kind->sharedObjects)
        CreatedEffects().AddUnique(effect);
    ScriptBinding<Effect>::Push(L, effect, false);
    if (effect == nullptr)
        return 0;
    if (g_pLoadingProgress != nullptr)
        g_pLoadingProgress->Add(1);
    return 1;
}
