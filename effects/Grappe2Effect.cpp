#include "effects/Grappe2Effect.h"

#include "effects/EffectArguments.h"
#include "effects/GrappeEffect.h"
#include "script/ColorScheme.h"
#include "script/DemoContext.h"

static_assert(Grappe2Effect::s_nMaxRec == 819);

Grappe2Effect::Grappe2Effect()
    : m_mesh(g_nMeshQuads), m_nRec(10), m_position(0.0f, 0.0f, 0.0f, 1.0f), m_pColours(nullptr)
{
}

int Grappe2Effect::set(lua_State* L)
{
    if (lua_gettop(L) != 2)
        return 0;
    if (IsKey(L, 1, "rec"))
    {
        const lua_Number rec = luaL_checknumber(L, 2);
        // Longer chains would wrap the 16-bit indices and draw garbage.
        if (rec >= Float64(s_nMaxRec) + 1.0)
            luaL_argerror(L, 2, "at most 819 cubes per chain");
        m_nRec = rec > -2147483648.0 ? Int32(rec) : 0;
    }
    else if (IsKey(L, 1, "position"))
    {
        int components = 0;
        const float* v = GetVectorArgument(L, 2, &components);
        if (v == nullptr)
            luaL_argerror(L, 2, "the object holds no vector");
        m_position = Vector4Df(v[0], v[1], v[2], components == 4 ? v[3] : 1.0f);
    }
    else if (IsKey(L, 1, "color"))
        m_pColours = HoldColorScheme(L, 2, this);
    return 0;
}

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
            const Float u1 = Float(random.NextReal());
            const Float u2 = Float(random.NextReal());
            const Float u3 = Float(random.NextReal());
            const Vector4Df v = Vector4Df(u1 - 0.5f, u2 - 0.5f, u3 - 0.5f, 0.0f) * 0.2f;
            Chain(m_position, v, Vector4Df(0.0f, 0.0f, 0.0f, 0.0f), m_nRec);
        }
    }
    m_mesh.Draw();
}

void Grappe2Effect::Chain(Vector4Df p, Vector4Df v, Vector4Df d, Int32 n)
{
    MersenneTwister& random = ClusterRandom();
    for (; n > 0; --n)
    {
        Vector4Df l = v;
        l.Normalize();
        l = l * 0.3f;
        const Float k = n % 6 == 5 ? 2.0f : 1.0f;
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
