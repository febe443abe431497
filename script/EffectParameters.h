// Declared effect parameters. Each effect kind lists its script keys once, as data: the key,
// the type of its value, its default and one line on what it does. action, set and get look the
// key up in that list, read the value with the one reader all types share, and call the key's
// handler. The same lists make corvalis-render's --list-kinds and, when a tool switches them on,
// the warnings about keys, kinds and values that would otherwise do nothing without a word.
//
// Unknown keys, a key that is no string and too few (or, for lists that want an exact count,
// other) values do nothing and return 0, as every effect always did; a value of the wrong type
// raises the reader's error.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "math/Quaternion.h"
#include "math/Vector3D.h"
#include "math/Vector4D.h"

#include <lua.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

class ColorScheme;
class Effect;

enum class ValueType : Int8U
{
    None,       // the key takes no value
    Float,      // a number read through the host's accessor: anything else is fatal ("Verif")
    Number,     // a number; anything else is a script argument error
    Integer,    // a number truncated toward zero, saturated to 32 bits (NaN gives 0)
    Vector3,    // the first three components of a Vector3Df or Vector4Df
    Vector4,    // a Vector4Df, or a Vector3Df read with w = 1
    Quaternion, // a Quaternionf or a Vector4Df: x, y, z, w
    Scheme,     // a ColorScheme
    Effect, // an effect: its script object, or the handle its get("this") or get("texture") gave
    EffectOrNil, // the same, where anything that is no userdata stands for none
    Text,        // a string (numbers are converted)
    Custom,      // the key reads its values itself
};

// The value of a key (index 2), read by ReadValue. Only the members of the key's type are set.
struct ParameterValue
{
    bool present = false; // a value was given and read
    lua_Number number = 0;
    Int32 integer = 0;
    Vector3Df vector3;
    Vector4Df vector4;
    Quaternionf quaternion;
    const ColorScheme* scheme = nullptr;
    Effect* effect = nullptr;
    const char* text = nullptr;
    size_t length = 0;
};

// What a key does with its value; returns the number of values it pushed.
typedef int (*KeyHandler)(Effect& effect, lua_State* L, const ParameterValue& value);

struct EffectKey
{
    const char* name;
    ValueType type;        // of the value at index 2
    Int8 needed;           // values the key needs to act; with fewer it does nothing
    const char* value;     // how the reference shows the values; null: the type's name
    const char* byDefault; // the value before any set, or what an omitted value means; null: none
    const char* description;
    KeyHandler handler;
};

struct KeyList
{
    const EffectKey* keys = nullptr;
    Int32U count = 0;
    // The key acts only with exactly its needed values, not more.
    bool exact = false;
};

template <size_t N>
constexpr KeyList Keys(const EffectKey (&keys)[N], bool exact = false)
{
    return KeyList{keys, Int32U(N), exact};
}

enum class KeyOperation
{
    Action,
    Set,
    Get
};

// Everything a kind's script object answers to, under the kind's name.
struct EffectKeys
{
    const char* kind;
    const char* summary; // what the kind is, in one line
    KeyList action;
    KeyList set;
    KeyList get;

    const KeyList& Of(KeyOperation operation) const
    {
        return operation == KeyOperation::Action ? action
               : operation == KeyOperation::Set  ? set
                                                 : get;
    }
};

// What effects' action, set and get do: finds the key at index 1 in the list of the operation,
// reads its value and calls its handler. No allocation.
int DispatchKey(lua_State* L, Effect& effect, const EffectKeys& keys, KeyOperation operation);

// Reads the value at index as type (not None or Custom) into value and marks it present.
// wanted names the effect an Effect key wants, for its error message.
void ReadValue(lua_State* L, int index, ValueType type, ParameterValue& value,
               const char* wanted = nullptr);

// The effect given at index: an "Effect" script object or a handle from get("this") /
// get("texture"), looked up among the live effects (an address that is no live effect is never
// used). Otherwise the script argument error "<wanted> expected".
Effect* CheckEffectArgument(lua_State* L, int index, const char* wanted);

// The name the reference gives a value type ("number", "vector", ...).
const char* ValueTypeName(ValueType type);

// Warnings for authoring tools: with them on, an unknown key or kind, a value of the wrong type
// and a key ignored for its number of values print one line on standard error, once per kind
// and key, naming the script's file:line and the valid names. Off by default: the intro says
// nothing. Switching forgets which warnings were given.
void SetEffectWarnings(bool enabled);
bool AreEffectWarningsEnabled();
// True when warnings are on and none was given for kind and topic yet (it counts as given now);
// false for good once a run has given 100 different warnings (the next one says so instead).
bool IsFirstWarning(const char* kind, std::string_view topic);
// A script's name as a warning shows it: control bytes escaped ("\0", "\x1b"), cut after 64
// bytes with "...".
std::string PrintableName(std::string_view name);
// "file:line: warning: <kind>: <text>" on standard error, the place being the innermost script
// function running.
void Warn(lua_State* L, const char* kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Both: one warning per kind and topic.
void WarnOnce(lua_State* L, const char* kind, const char* topic, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Handlers shared by several kinds.
// get("this"): the effect's handle, a light userdata holding its address.
int PushEffectHandle(Effect& effect, lua_State* L, const ParameterValue& value);
// "enable" and "disable" of kinds with Enable() and Disable().
template <class T>
int EnableKey(Effect& effect, lua_State*, const ParameterValue&)
{
    static_cast<T&>(effect).Enable();
    return 0;
}
template <class T>
int DisableKey(Effect& effect, lua_State*, const ParameterValue&)
{
    static_cast<T&>(effect).Disable();
    return 0;
}

// A key that hands its value to a setter of T taking one of Float (Float and Number keys), Int32
// (Integer keys), Vector3Df, Vector4Df, Quaternionf, const ColorScheme* or String (Text keys).
template <class T, class A>
A SetterArgument(void (T::*)(A));

template <class A>
A ValueAs(const ParameterValue& value)
{
    if constexpr (std::is_same_v<A, Float>)
        return Float(value.number);
    else if constexpr (std::is_same_v<A, Int32>)
        return value.integer;
    else if constexpr (std::is_same_v<A, Vector3Df>)
        return value.vector3;
    else if constexpr (std::is_same_v<A, Vector4Df>)
        return value.vector4;
    else if constexpr (std::is_same_v<A, Quaternionf>)
        return value.quaternion;
    else if constexpr (std::is_same_v<A, const ColorScheme*>)
        return value.scheme;
    else if constexpr (std::is_same_v<A, String>)
        return String(value.text, int(value.length));
    else
        static_assert(sizeof(A) == 0, "a setter argument no value type gives");
}

template <class T, auto Setter>
int SetKey(Effect& effect, lua_State*, const ParameterValue& value)
{
    using A = std::remove_cvref_t<decltype(SetterArgument(Setter))>;
    (static_cast<T&>(effect).*Setter)(ValueAs<A>(value));
    return 0;
}

// The script argument error for an effect of the wrong kind at index: "<wanted> expected".
[[noreturn]] void WrongEffectArgument(lua_State* L, int index, const char* wanted);
