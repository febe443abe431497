#include "script/Effect.h"

#include <unordered_set>

const char Effect::s_className[] = "Effect";

const ScriptMethod<Effect> Effect::s_methods[] = {
    {"action", &Effect::action},   {"set", &Effect::set}, {"get", &Effect::get},
    {"display", &Effect::display}, {nullptr, nullptr},
};

namespace
{
// Every effect alive now, by address. Never released: effects may be deleted after static
// destruction has begun.
std::unordered_set<const void*>& LiveEffects()
{
    static auto* live = new std::unordered_set<const void*>();
    return *live;
}

int Dispatch(Effect& effect, lua_State* L, KeyOperation operation)
{
    const EffectKeys* keys = effect.GetKeys();
    return keys != nullptr ? DispatchKey(L, effect, *keys, operation) : 0;
}
} // namespace

Effect::Effect()
{
    LiveEffects().insert(this);
}

Effect::Effect(const Effect&) : Effect()
{
}

Effect::~Effect()
{
    LiveEffects().erase(this);
}

Effect* Effect::FindLive(const void* address)
{
    if (address == nullptr || LiveEffects().count(address) == 0)
        return nullptr;
    // The address is exactly one registered by an effect's constructor.
    return static_cast<Effect*>(const_cast<void*>(address));
}

const EffectKeys* Effect::GetKeys() const
{
    return nullptr;
}

int Effect::action(lua_State* L)
{
    return Dispatch(*this, L, KeyOperation::Action);
}

int Effect::set(lua_State* L)
{
    return Dispatch(*this, L, KeyOperation::Set);
}

int Effect::get(lua_State* L)
{
    return Dispatch(*this, L, KeyOperation::Get);
}
