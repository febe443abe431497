/*
 * Turns a script call on an effect, a key name followed by values on the Lua stack, into one call
 * of that key's handler. DispatchKey drives it: it picks the operation's list, finds the key,
 * checks how many values came, lets ReadValue fill a ParameterValue from index 2 and returns the
 * handler's result count. A value ReadValue cannot read ends in an error before the handler runs.
 * The warnings work beside this path, on a switch and a list of given warnings shared by all Lua
 * states. IsFirstWarning both asks and records, so it is called once per message, just before
 * printing.
 */
#include "script/EffectParameters.h"

#include "math/MathUtils.h"
#include "script/ColorScheme.h"
#include "script/Effect.h"
#include "script/ScriptBinding.h"
#include "script/wrap/TypeDescriptors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Tested by IsFirstWarning and DispatchKey, not by Warn, which prints whenever it is called.
bool g_bWarnings = false;
// Set once a run has said it shows no more warnings.
bool g_bWarningsCapped = false;

const EffectKey* FindKey(const KeyList& list, const char* name, size_t length)
{
    for (Int32U i = 0; i < list.count; ++i)
    {
        const EffectKey& key = list.keys[i];
        // Script strings may hold zero bytes: a name matches only with all its bytes.
        if (std::strlen(key.name) == length && std::memcmp(key.name, name, length) == 0)
            return &key;
    }
    return nullptr;
}

const char* OperationName(KeyOperation operation)
{
    return operation == KeyOperation::Action ? "action"
           : operation == KeyOperation::Set  ? "set"
                                             : "get";
}

// "color, path, geo" or "none".
std::string KeyNames(const KeyList& list)
{
    if (list.count == 0)
        return "none";
    std::string names;
    for (Int32U i = 0; i < list.count; ++i)
    {
        if (i > 0)
            names += ", ";
        names += list.keys[i].name;
    }
    return names;
}

// Whether the value at index is a script object of the demo class className.
bool IsObjectOf(lua_State* L, int index, const char* className)
{
    // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack as it
    // was.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index))
        return false;
    // Pushes nil when no such class is registered; the comparison below is then false. Both pushed
    // values are popped before returning.
    luaL_getmetatable(L, className);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

bool IsEffectObject(lua_State* L, int index)
{
    return IsObjectOf(L, index, Effect::s_className);
}

// Whether the value at index can be read as type without an error (warnings only).
bool Fits(lua_State* L, int index, ValueType type)
{
    // These tests only decide on a warning; ReadValue still has the last word. Numeric strings
    // pass as numbers, and for vectors and quaternions any userdata but an effect passes.
    switch (type)
    {
    case ValueType::Float:
    case ValueType::Number:
    case ValueType::Integer:
        return lua_isnumber(L, index) != 0;
    case ValueType::Vector3:
    case ValueType::Vector4:
    case ValueType::Quaternion:
        return lua_type(L, index) == LUA_TUSERDATA && !IsEffectObject(L, index);
    case ValueType::Scheme:
        return IsObjectOf(L, index, ColorScheme::s_className);
    case ValueType::Effect:
        return IsEffectObject(L, index) || (lua_type(L, index) == LUA_TLIGHTUSERDATA &&
                                            Effect::FindLive(lua_touserdata(L, index)) != nullptr);
    // Stricter than ReadValue, which takes any value that is no userdata for none: false or 5
    // gives a warning here and still reads as a null effect.
    case ValueType::EffectOrNil:
        return lua_isnoneornil(L, index) || Fits(L, index, ValueType::Effect);
    case ValueType::Text:
        return lua_isstring(L, index) != 0;
    case ValueType::None:
    case ValueType::Custom:
        break;
    }
    return true;
}

Quaternionf QuaternionArgument(lua_State* L, int index)
{
    // The null test on object comes first in the condition below, so block->type is not read when
    // there is no object. A four-component vector is accepted because its floats are read in the
    // same order, x, y, z, w.
    const void* object = HostOf(L).GetUserdata(index);
    const auto* block = static_cast<const ScriptObject*>(lua_touserdata(L, index));
    if (object == nullptr || (block->type != TypeOf<Quaternionf>::Get() &&
                              block->type != TypeOf<Vector4D<Float>>::Get()))
        luaL_argerror(L, index, "Quaternionf expected");
    const float* q = static_cast<const float*>(object);
    return Quaternionf(q[0], q[1], q[2], q[3]);
}

// Past this many different warnings a run says no more.
const std::size_t kMaxWarnings = 100;
// Longer names are cut in a warning.
const std::size_t kMaxShownName = 64;

// Warned kind and topic pairs, kept as "kind\ntopic". Looked up without allocating, so a script
// repeating its mistake every frame costs no memory.

std::vector<std::string>& Warned()
{
    // Allocated once and never deleted, so the list stays usable even while other static objects
    // are destroyed at exit.
    static auto* warned = new std::vector<std::string>();
    return *warned;
}
} // namespace

void SetEffectWarnings(bool enabled)
{
    // Calling this with the value already set still starts a new run: the list is emptied and the
    // cap lifted.
    g_bWarnings = enabled;
    g_bWarningsCapped = false;
    Warned().clear();
}

bool AreEffectWarningsEnabled()
{
    return g_bWarnings;
}

bool IsFirstWarning(const char* kind, std::string_view topic)
{
    if (!g_bWarnings)
        return false;
    const std::string_view k(kind);
    // A stored entry must match in length first, which keeps the substr calls and the newline test
    // within its bytes. For kind "blur" and topic "size" the entry is "blur\nsize", 4 + 1 + 4 = 9
    // bytes.
    std::vector<std::string>& warned = Warned();
    for (const std::string& seen : warned)
        if (seen.size() == k.size() + 1 + topic.size() &&
            std::string_view(seen).substr(0, k.size()) == k && seen[k.size()] == '\n' &&
            std::string_view(seen).substr(k.size() + 1) == topic)
            return false;
    // A script inventing a new mistake every frame (a key name built from a counter) would
    // otherwise fill standard error and the list, and slow every look-up down.
    if (warned.size() >= kMaxWarnings)
    {
        // Reached by a pair not in the list once it holds 100: the first such pair prints the
        // notice, later ones are silent. Pairs already listed have returned above.
        if (!g_bWarningsCapped)
            std::fprintf(stderr,
                         "warning: more than %u different script warnings; no more are shown\n",
                         unsigned(kMaxWarnings));
        g_bWarningsCapped = true;
        return false;
    }
    // The pair counts as given from here on, so a caller that gets true has to print the message
    // itself.
    warned.push_back(std::string(k) + '\n' + std::string(topic));
    return true;
}

std::string PrintableName(std::string_view name)
{
    std::string shown;
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        // Counts bytes of the name, not of the escaped text, which may be longer. A name of
        // exactly 64 bytes is shown whole; the 65th byte brings the dots.
        if (i == kMaxShownName)
        {
            shown += "...";
            break;
        }
        // Unsigned, so that bytes from 0x80 up are not negative and taken for control bytes; they
        // pass unchanged, which keeps UTF-8 text readable.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == 0)
            shown += "\\0";
        else if (c < 0x20 || c == 0x7f)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c));
            shown += escaped;
        }
        else
            shown += char(c);
    }
    return shown;
}

namespace
{
void WarnWith(lua_State* L, const char* kind, const char* format, va_list arguments)
{
    // The script's place: the innermost function written in Lua.
    std::string where;
    lua_Debug frame;
    // Level 0 is the running C function itself, so the search starts at its caller. C functions
    // have no current line (-1) and are passed over; with no Lua function on the stack the place
    // stays empty.
    for (int level = 1; lua_getstack(L, level, &frame); ++level)
    {
        lua_getinfo(L, "Sl", &frame);
        if (frame.currentline > 0)
        {
            // A file's whole path (short_src cuts long ones), else the chunk's short name.
            const char* source = frame.source != nullptr && frame.source[0] == '@'
                                     ? frame.source + 1
                                     : frame.short_src;
            where = std::string(source) + ":" + std::to_string(frame.currentline) + ": ";
            break;
        }
    }
    // Longer text, such as a long list of key names, is cut to 1023 bytes.
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::fprintf(stderr, "%swarning: %s: %s\n", where.c_str(), kind, text);
}
} // namespace

void Warn(lua_State* L, const char* kind, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WarnWith(L, kind, format, arguments);
    va_end(arguments);
}

void WarnOnce(lua_State* L, const char* kind, const char* topic, const char* format, ...)
{
    // The topic ends at its first zero byte here. Names that come from scripts go to
    // IsFirstWarning with their length instead.
    if (!IsFirstWarning(kind, topic))
        return;
    va_list arguments;
    va_start(arguments, format);
    WarnWith(L, kind, format, arguments);
    va_end(arguments);
}

const char* ValueTypeName(ValueType type)
{
    switch (type)
    {
    case ValueType::None:
        return "none";
    case ValueType::Float:
    case ValueType::Number:
        return "number";
    case ValueType::Integer:
        return "integer";
    case ValueType::Vector3:
        return "vector";
    case ValueType::Vector4:
        return "vector (4 components)";
    case ValueType::Quaternion:
        return "quaternion";
    case ValueType::Scheme:
        return "ColorScheme";
    case ValueType::Effect:
        return "effect";
    case ValueType::EffectOrNil:
        return "effect or nil";
    case ValueType::Text:
        return "string";
    case ValueType::Custom:
        break;
    }
    return "values";
}

void WrongEffectArgument(lua_State* L, int index, const char* wanted)
{
    // The message is built on the Lua stack, so Lua owns it and nothing is left to free when
    // luaL_argerror leaves without returning.
    lua_pushfstring(L, "%s expected", wanted != nullptr ? wanted : "effect");
    luaL_argerror(L, index, lua_tostring(L, -1));
    __builtin_unreachable();
}

Effect* CheckEffectArgument(lua_State* L, int index, const char* wanted)
{
    // A handle is the effect's address itself, while a script object is a block that holds the
    // address. Both go through FindLive before use, so a stale address ends in the argument error
    // and the result is never null.
    Effect* effect = nullptr;
    if (lua_type(L, index) == LUA_TLIGHTUSERDATA)
        effect = Effect::FindLive(lua_touserdata(L, index));
    else if (IsEffectObject(L, index))
        effect = Effect::FindLive(*static_cast<Effect**>(lua_touserdata(L, index)));
    if (effect == nullptr)
        WrongEffectArgument(L, index, wanted);
    return effect;
}

void ReadValue(lua_State* L, int index, ValueType type, ParameterValue& value, const char* wanted)
{
    switch (type)
    {
    case ValueType::Float:
        value.number = HostOf(L).GetFloat(index);
        break;
    case ValueType::Number:
        value.number = luaL_checknumber(L, index);
        break;
    case ValueType::Integer:
        // For example 2.9 gives 2, -2.9 gives -2 and 1e10 gives 2147483647.
        value.integer = SaturatingTruncate<Int32>(luaL_checknumber(L, index));
        break;
    case ValueType::Vector3:
    case ValueType::Vector4:
    {
        int components = 0;
        // Both vector members are filled whichever type was asked for. The fourth float is read
        // only when there are four components: (1, 2, 3) becomes (1, 2, 3, 1) in vector4.
        const float* v = GetVectorArgument(L, index, &components);
        if (v == nullptr)
            luaL_argerror(L, index, "the object holds no vector");
        value.vector3 = Vector3Df(v[0], v[1], v[2]);
        value.vector4 = Vector4Df(v[0], v[1], v[2], components == 4 ? v[3] : 1.0f);
        break;
    }
    case ValueType::Quaternion:
        value.quaternion = QuaternionArgument(L, index);
        break;
    case ValueType::Scheme:
        value.scheme = ScriptBinding<ColorScheme>::Check(L, index);
        break;
    case ValueType::Effect:
        value.effect = CheckEffectArgument(L, index, wanted);
        break;
    case ValueType::EffectOrNil:
        // A handle counts as userdata too, so a handle or object that is no live effect raises the
        // error rather than reading as none.
        value.effect = lua_isuserdata(L, index) ? CheckEffectArgument(L, index, wanted) : nullptr;
        break;
    case ValueType::Text:
        // The text belongs to Lua and is valid while the string stays on the stack; a handler that
        // keeps it must copy it. It may hold zero bytes, hence the length.
        value.text = luaL_checklstring(L, index, &value.length);
        break;
    case ValueType::None:
    case ValueType::Custom:
        return;
    }
    value.present = true;
}

int DispatchKey(lua_State* L, Effect& effect, const EffectKeys& keys, KeyOperation operation)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    const KeyList& list = keys.Of(operation);
    // The exact type is tested because lua_isstring would also accept a number as a key name.
    if (lua_type(L, 1) != LUA_TSTRING)
    {
        if (g_bWarnings)
            WarnOnce(L, keys.kind, OperationName(operation), "%s wants a key name first, not a %s",
                     OperationName(operation), luaL_typename(L, 1));
        return 0;
    }
    size_t length = 0;
    const char* name = lua_tolstring(L, 1, &length);
    const EffectKey* key = FindKey(list, name, length);
    if (key == nullptr)
    {
        // The list of names is made only for a warning not given yet.
        if (g_bWarnings && IsFirstWarning(keys.kind, std::string_view(name, length)))
        {
            // IsFirstWarning has just recorded this name, so the message goes through Warn;
            // WarnOnce would find it already given and print nothing.
            const std::string names = KeyNames(list);
            const std::string shown = PrintableName(std::string_view(name, length));
            if (operation == KeyOperation::Set)
                Warn(L, keys.kind, "no key '%s'; keys: %s", shown.c_str(), names.c_str());
            else if (operation == KeyOperation::Action)
                Warn(L, keys.kind, "no action '%s'; actions: %s", shown.c_str(), names.c_str());
            else
                Warn(L, keys.kind, "no get key '%s'; get keys: %s", shown.c_str(), names.c_str());
        }
        return 0;
    }
    // An explicit nil counts as a value. With needed 1 and two values given, an exact list does
    // nothing (2 != 1), while another list goes on (2 < 1 is false) and leaves the extra value on
    // the stack for the handler.
    const int values = n - 1;
    if (list.exact ? values != key->needed : values < key->needed)
    {
        if (g_bWarnings)
            WarnOnce(L, keys.kind, key->name,
                     "key '%s' does nothing with %d value%s; it wants %s%d (%s)", key->name, values,
                     values == 1 ? "" : "s", list.exact ? "exactly " : "", int(key->needed),
                     key->value != nullptr ? key->value : ValueTypeName(key->type));
        return 0;
    }
    ParameterValue value;
    // A key that needs no value may be called without one; value.present then stays false and
    // tells the handler so. Custom keys find their values on the stack from index 2.
    if (values >= 1 && key->type != ValueType::None && key->type != ValueType::Custom)
    {
        // Must come before ReadValue, which may not return. This warning shares kind and key name
        // with the one on the number of values, so whichever comes first silences the other.
        if (g_bWarnings && !Fits(L, 2, key->type))
            WarnOnce(L, keys.kind, key->name, "key '%s': %s expected, got %s", key->name,
                     key->value != nullptr ? key->value : ValueTypeName(key->type),
                     luaL_typename(L, 2));
        ReadValue(L, 2, key->type, value, key->value);
    }
    return key->handler(effect, L, value);
}

int PushEffectHandle(Effect& effect, lua_State* L, const ParameterValue&)
{
    // The handle keeps nothing alive: it is a bare address, which CheckEffectArgument looks up
    // again when a script passes it back.
    lua_pushlightuserdata(L, &effect);
    return 1;
}
