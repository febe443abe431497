/*
 * Keeps a process-wide table of effect kinds and builds effects from it when a script calls
 * create. The call looks the name up, lets the kind's creator read the arguments from the Lua
 * stack, records the new effect unless its kind shares objects, and pushes it for the script.
 * Kinds must be registered before a script asks for them. The kind table, the list of created
 * effects and the progress pointer are shared by every factory instance.
 */
#include "script/EffectFactory.h"

#include "application/LoadingProgress.h"
#include "script/Effect.h"

#include <lua.hpp>

#include <cstring>
#include <string>
#include <string_view>

const char EffectFactory::s_className[] = "EffectFactory";

const ScriptMethod<EffectFactory> EffectFactory::s_methods[] = {
    {"create", &EffectFactory::create},
    {nullptr, nullptr},
};

namespace
{
// Built on first use, so a kind can be registered even while another file's static objects are
// being initialized.
Vector<EffectKind>& Kinds()
{
    static Vector<EffectKind> kinds;
    return kinds;
}

LoadingProgress* g_pLoadingProgress = nullptr;

// Never released: effects outlive every script state and stay reachable to the end.
Vector<Effect*>& CreatedEffects()
{
    static Vector<Effect*>* created = new Vector<Effect*>();
    return *created;
}

const EffectKind* FindKindEntry(const char* name)
{
    for (const EffectKind& kind : Kinds())
        if (std::strcmp(kind.name, name) == 0)
            return &kind;
    return nullptr;
}

// Tools' warnings about a create call that names no kind, or gives arguments the kind ignores.
void WarnUnknownKind(lua_State* L, std::string_view name)
{
    if (!IsFirstWarning(EffectFactory::s_className, name))
        return;
    std::string names;
    for (const EffectKind& kind : Kinds())
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
    Warn(L, EffectFactory::s_className, "no kind '%s'; kinds: %s", PrintableName(name).c_str(),
         names.c_str());
}

void WarnIgnoredArguments(lua_State* L, const EffectKind& kind, int given)
{
    // A kind without keys is skipped, as its argument count may be just the default 0. Otherwise,
    // 3 arguments given to a kind declaring 2 are reported as "1 argument after the name ignored".
    if (kind.keys == nullptr || given <= int(kind.argumentCount) ||
        !IsFirstWarning(EffectFactory::s_className, kind.name))
        return;
    std::string names;
    for (Int32U i = 0; i < kind.argumentCount; ++i)
        names += (i > 0 ? ", " : "") + std::string(kind.arguments[i].name);
    Warn(L, EffectFactory::s_className, "%s takes %s; %d argument%s after the name ignored",
         kind.name, names.empty() ? "no arguments" : names.c_str(), given - int(kind.argumentCount),
         given - int(kind.argumentCount) == 1 ? "" : "s");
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
    // Keys and arguments stay null here, so extra arguments to such a kind bring no warning.
    EffectKind kind;
    kind.name = name;
    kind.creator = creator;
    kind.sharedObjects = sharedObjects;
    RegisterKind(kind);
}

void EffectFactory::RegisterKind(const EffectKind& kind)
{
    for (EffectKind& known : Kinds())
    {
        if (std::strcmp(known.name, kind.name) == 0)
        {
            // Overwritten in place, so the kind keeps its index and its position in the listing.
            known = kind;
            return;
        }
    }
    Kinds().PushBack(kind);
}

Int32U EffectFactory::GetKindCount()
{
    return Kinds().GetSize();
}

const EffectKind& EffectFactory::GetKind(Int32U index)
{
    return Kinds()[index];
}

EffectCreator EffectFactory::FindKind(const char* name)
{
    const EffectKind* kind = FindKindEntry(name);
    return kind != nullptr ? kind->creator : nullptr;
}

Int32U EffectFactory::GetCreatedEffectCount()
{
    return CreatedEffects().GetSize();
}

void EffectFactory::DeleteCreatedEffects()
{
    Vector<Effect*>& created = CreatedEffects();
    // Counts down with i one above the element: the index is unsigned, so a test for i >= 0 would
    // never end the loop.
    for (Int32U i = created.GetSize(); i > 0; --i)
        delete created[i - 1];
    // Emptied so that a second call does not delete the same effects again.
    created.Clear();
}

void EffectFactory::SetLoadingProgress(LoadingProgress* progress)
{
    g_pLoadingProgress = progress;
}

int EffectFactory::create(lua_State* L)
{
    const int n = lua_gettop(L);
    // lua_isstring also accepts a number, which lua_tolstring then converts to text in place on
    // the stack.
    if (n == 0 || !lua_isstring(L, 1))
        return 0;
    // Compared as raw bytes: a name with an embedded zero matches no kind.
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    const EffectKind* kind = std::strlen(name) == length ? FindKindEntry(name) : nullptr;
    if (kind == nullptr)
    {
        if (AreEffectWarningsEnabled())
            WarnUnknownKind(L, std::string_view(name, length));
        return 0;
    }
    // n counts the name too, while a kind's argumentCount covers only what follows it.
    if (AreEffectWarningsEnabled())
        WarnIgnoredArguments(L, *kind, n - 1);
    Effect* effect = kind->creator(L, n);
    // Shared objects stay off the list, or DeleteCreatedEffects would delete what another owner
    // still holds. AddUnique lists a pointer that a creator returns twice only once, so it is
    // deleted once.
    if (effect != nullptr && !kind->sharedObjects)
        CreatedEffects().AddUnique(effect);
    ScriptBinding<Effect>::Push(L, effect, false);
    if (effect == nullptr)
        return 0;
    if (g_pLoadingProgress != nullptr)
        g_pLoadingProgress->Add(1);
    return 1;
}
