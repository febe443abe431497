/*
 * Blends one colour over the viewport, either as a single quad or, once edges are set, as
 * concentric rings whose opacity grows outwards. Draw picks between the two by the outer edge. The
 * ring geometry is cached in two steps: SetEdges empties it, the next DrawRings builds the
 * positions again, and the colours are rewritten when the colour or alpha differs from the last
 * ones used.
 */
#include "effects/ColorLayer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"

#include <algorithm>
#include <cmath>

namespace
{
const EffectKey kColorLayerSetKeys[] = {
    {"alpha", ValueType::Float, 1, nullptr, "1",
     "opacity of the colour (display(ctx, colour), white by default)",
     SetKey<ColorLayer, &ColorLayer::SetAlpha>},
    {"edges", ValueType::Number, 2, "inner, outer (numbers, 0 <= inner < outer, or 0, 0)", "0, 0",
     "only towards the edges, for a vignette: clear inside inner, the full colour past outer, a "
     "smooth ramp between (distances from the centre, 1 the middle of an edge); 0, 0: the whole "
     "viewport",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         const Float inner = Float(value.number), outer = Float(luaL_checknumber(L, 3));
         const bool whole = inner == 0.0f && outer == 0.0f;
         // The range test is written as a negation so that NaN, which fails every comparison, is
         // refused too.
         if (!whole &&
             !(std::isfinite(inner) && std::isfinite(outer) && inner >= 0.0f && inner < outer))
             luaL_argerror(L, 2, "inner, outer: finite, 0 <= inner < outer, or 0, 0");
         static_cast<ColorLayer&>(effect).SetEdges(inner, outer);
         return 0;
     }},
};

// 0 at 0, 1 at 1, flat at both ends.
Float Ramp(Float t)
{
    return t * t * (3.0f - 2.0f * t);
}
} // namespace

const EffectKeys ColorLayer::s_keys = {
    "ColorLayer",
    "One translucent colour over the whole viewport, for fades; or only towards its edges, for "
    "a vignette (set(\"edges\", inner, outer)).",
    {},
    Keys(kColorLayerSetKeys),
    {}};

int ColorLayer::display(lua_State* L)
{
    // The colour is read before the drawing test, so a wrong argument fails in the same way when
    // drawing is off.
    const Vector3Df color =
        lua_gettop(L) > 1 ? GetVector3Argument(L, 2) : Vector3Df(1.0f, 1.0f, 1.0f);
    if (IsDrawing())
        Draw(color);
    return 0;
}

void ColorLayer::SetEdges(Float inner, Float outer)
{
    // Setting the same edges every frame keeps the built rings.
    if (inner == m_inner && outer == m_outer)
        return;
    m_inner = inner;
    m_outer = outer;
    // An empty vertex list is what tells DrawRings to build again.
    m_vertices.clear();
    m_indices.clear();
}

void ColorLayer::Draw(const Vector3Df& color)
{
    // Edges accepted by the key have 0 <= inner < outer, so a positive outer is enough to tell
    // them from 0, 0.
    if (m_outer > 0.0f)
    {
        DrawRings(color);
        return;
    }
    {
        UnitOrthoScope ortho;
        BlendScope blend;
        // Depth test stays on: the quad sits at depth 0 of the orthographic volume.
        const GLfloat rgba[4] = {color.x, color.y, color.z, m_alpha};
        glColor4fv(rgba);
        DrawUnitQuad();
    }
    CheckOpenGLError();
}

void ColorLayer::BuildRings()
{
    // Rings 0 to s_nRings run from inner to outer; one more, at full colour, lies beyond the
    // corners (1.41), wide enough that its chords clear them too.
    const Int32U rings = s_nRings + 2;
    m_vertices.resize(std::size_t(rings) * s_nSegments);
    // A chord's middle is nearer the centre than its ends, by cos(pi/32), about 0.995. At the
    // least value, 1.6, it still lies at about 1.59, past the corners.
    const Float far = std::max(m_outer, 1.5f) + 0.1f;
    const Float step = 2.0f * 3.14159265358979f / Float(s_nSegments);
    for (Int32U ring = 0; ring < rings; ++ring)
    {
        // With edges 0.4 and 1.2, ring 0 lies at 0.4, ring 4 at 0.8 and ring 8 at 1.2.
        const Float d =
            ring <= s_nRings ? m_inner + (m_outer - m_inner) * Float(ring) / Float(s_nRings) : far;
        for (Int32U i = 0; i < s_nSegments; ++i)
        {
            ColoredVertex& v = m_vertices[std::size_t(ring) * s_nSegments + i];
            v.x = 0.5f + 0.5f * d * std::cos(step * Float(i));
            v.y = 0.5f + 0.5f * d * std::sin(step * Float(i));
        }
    }
    m_indices.resize(std::size_t(rings - 1) * s_nSegments * 6);
    std::size_t n = 0;
    for (Int32U ring = 0; ring + 1 < rings; ++ring)
        for (Int32U i = 0; i < s_nSegments; ++i)
        {
            // The remainder joins the last point of a ring to its first: for ring 0 and i = 31, a,
            // b, c, d are 31, 0, 63, 32. The 10 rings of 32 points need indices up to 319, well
            // within 16 bits.
            const Int16U a = Int16U(ring * s_nSegments + i),
                         b = Int16U(ring * s_nSegments + (i + 1) % s_nSegments),
                         c = Int16U(a + s_nSegments), d = Int16U(b + s_nSegments);
            // Counter-clockwise, as a face that culling keeps.
            for (Int16U index : {a, d, b, a, c, d})
                m_indices[n++] = index;
        }
    m_builtAlpha = -1.0f;
}

void ColorLayer::DrawRings(const Vector3Df& color)
{
    if (m_vertices.empty())
        BuildRings();
    if (color.x != m_builtColor.x || color.y != m_builtColor.y || color.z != m_builtColor.z ||
        m_alpha != m_builtAlpha)
    {
        for (std::size_t k = 0; k < m_vertices.size(); ++k)
        {
            // Vertices are stored ring by ring, so the division gives the ring: vertex 100 is on
            // ring 3, where Ramp(0.375) gives about 0.32 of the alpha.
            const Int32U ring = Int32U(k / s_nSegments);
            ColoredVertex& v = m_vertices[k];
            v.r = color.x;
            v.g = color.y;
            v.b = color.z;
            v.a = m_alpha * (ring >= s_nRings ? 1.0f : Ramp(Float(ring) / Float(s_nRings)));
        }
        m_builtColor = color;
        m_builtAlpha = m_alpha;
    }
    {
        UnitOrthoScope ortho;
        DrawColoredTriangles(m_vertices.data(), Int32U(m_vertices.size()), m_indices.data(),
                             Int32U(m_indices.size()));
    }
    CheckOpenGLError();
}
