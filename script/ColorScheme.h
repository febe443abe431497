// A growable list of colours that scripts fill and hand to effects. Scripts make and own it;
// an effect given one reads it but does not own it.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "script/ScriptBinding.h"

struct lua_State;

struct SchemeColor
{
    Byte red;
    Byte green;
    Byte blue;
    Byte alpha;
};

class ColorScheme
{
public:
    ColorScheme() = default;
    explicit ColorScheme(lua_State* L);

    void Push(const SchemeColor& color) { m_colors.PushBack(color); }
    Int32U GetCount() const { return m_colors.GetSize(); }
    // Throws InvalidArgumentException outside [0, count[.
    const SchemeColor& GetColor(Int32U index) const { return m_colors[index]; }

    // Script method: push(vector) appends the vector's first three components as a colour.
    int push(lua_State* L);

    static const char s_className[];
    static const ScriptMethod<ColorScheme> s_methods[];
    static constexpr bool s_bScriptConstructible = true;

private:
    Vector<SchemeColor> m_colors;
};

// Entry i mod n of scheme as four bytes red, green, blue, alpha in memory order (the layout of
// the effects' packed colours); 0, transparent black, without a scheme or with an empty one.
Int32U SchemeEntry(const ColorScheme* scheme, Int32U i);

// The ColorScheme argument at index (the standard argument error for anything else), for holder
// (an effect) to read from later: the state keeps the scheme's script object alive while holder
// holds it, that is until the next call for the same holder or the state closes.
const ColorScheme* HoldColorScheme(lua_State* L, int index, const void* holder);

// A colour component in [0, 1] as a byte: times 255, truncated toward zero, clamped to 0..255.
Byte ColorComponentToByte(Float64 value);
