/*
 * Keeps one 16-bit quad mesh of ten random chains of boxes and redraws it between regenerations.
 * The key table's setters store the chain length, start and colours, and display runs Step, which
 * on about half its calls clears the mesh and has Chain refill it. The random numbers come from
 * ClusterRandom, shared with GrappeEffect, and are taken whether or not the frame is drawn.
 */
#include "effects/Grappe2Effect.h"

#include "effects/Drawing.h"
#include "effects/GrappeEffect.h"
#include "script/ColorScheme.h"
#include "script/DemoContext.h"

// 10 chains of 819 cubes with 8 corners need 65520 vertices, within 16-bit indices; 820 would need
// 65600.
static_assert(Grappe2Effect::s_nMaxRec == 819);

Grappe2Effect::Grappe2Effect()
    : m_mesh(g_nMeshQuads), m_nRec(10), m_position(0.0f, 0.0f, 0.0f, 1.0f), m_pColours(nullptr)
{
}

namespace
{
const EffectKey kGrappe2SetKeys[] = {
    {"rec", ValueType::Integer, 1, nullptr, "10",
     "cubes per chain, at most 819 (0 or less draws nothing); shows at the next regeneration",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         // Longer chains would wrap the 16-bit indices and draw garbage.
         if (value.integer > Grappe2Effect::s_nMaxRec)
             luaL_argerror(L, 2, "at most 819 cubes per chain");
         static_cast<Grappe2Effect&>(effect).SetRec(value.integer);
         return 0;
     }},
    {"position", ValueType::Vector4, 1, nullptr, "(0, 0, 0, 1)", "where the chains start",
     SetKey<Grappe2Effect, &Grappe2Effect::SetPosition>},
    {"color", ValueType::Scheme, 1, nullptr, "none: transparent black",
     "colours of the cubes, entry n for the cube n places from the chain's end",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         // Held by the script state while the effect keeps it.
         auto& grappe = static_cast<Grappe2Effect&>(effect);
         grappe.SetColors(HoldColorScheme(L, 2, &grappe));
         return 0;
     }},
};
} // namespace

const EffectKeys Grappe2Effect::s_keys = {
    "Grappe2",
    "Ten chains of shrinking cubes growing from a position, regenerated at random every other "
    "frame or so (display(ctx)).",
    {},
    Keys(kGrappe2SetKeys, true),
    {}};

int Grappe2Effect::display(lua_State* L)
{
    if (m_nRec <= 0)
        return 0;
    if (lua_gettop(L) == 1)
        luaL_checkudata(L, 1, DemoContext::s_className);
    Step();
    return 0;
}

void Grappe2Effect::Step()
{
    if (m_nRec <= 0)
        return;
    MersenneTwister& random = ClusterRandom();
    if (random.NextReal() < 0.5)
    {
        m_mesh.Clear();
        for (int chain = 0; chain < 10; ++chain)
        {
            // Separate statements fix the order of the draws; as arguments of one call they could
            // be evaluated in any order.
            const Float u1 = Float(random.NextReal());
            const Float u2 = Float(random.NextReal());
            const Float u3 = Float(random.NextReal());
            const Vector4Df v = Vector4Df(u1 - 0.5f, u2 - 0.5f, u3 - 0.5f, 0.0f) * 0.2f;
            Chain(m_position, v, Vector4Df(0.0f, 0.0f, 0.0f, 0.0f), m_nRec);
        }
    }
    // The chains stay for the frames that do not regenerate them, drawn or not.
    if (IsDrawing())
        m_mesh.Draw();
}

// The step is normalised to length 0.3, so d bends the path without changing the spacing. d starts
// at zero and gets its first kick after v is computed, so the first two steps run the same way.
void Grappe2Effect::Chain(Vector4Df p, Vector4Df v, Vector4Df d, Int32 n)
{
    MersenneTwister& random = ClusterRandom();
    for (; n > 0; --n)
    {
        Vector4Df l = v;
        l.Normalize();
        l = l * 0.3f;
        // Where n % 6 is 5 the drift counts four times (k * k), a sharper bend; with 10 cubes that
        // happens once, at n = 5.
        const Float k = n % 6 == 5 ? 2.0f : 1.0f;
        // n counts down, so with 10 cubes the sizes run from 1.1 to 0.2.
        const Float s = Float(n + 1) * 0.1f;
        m_mesh.AddBox(p, Vector4Df(s, s, s, 0.0f), SchemeEntry(m_pColours, Int32U(n)));
        p = p + l;
        v = l + d * (k * k);
        const Float u1 = Float(random.NextReal());
        const Float u2 = Float(random.NextReal());
        const Float u3 = Float(random.NextReal());
        d = d + Vector4Df(u1 - 0.5f, u2 - 0.5f, u3 - 0.5f, 0.0f) * 0.1f;
    }
}
