/*
 * Draws evenly spaced, soft-edged rays around a centre as alpha-faded triangles. Script keys reach
 * the setters through the table below. Ray count, softness, colour and alpha are baked into
 * m_vertices, so their setters mark it dirty when a value changes, and Draw has Build remake it
 * before use. Position, size and rotation are applied as matrices in Draw, so moving, resizing or
 * turning the rays costs no rebuild.
 */
#include "effects/Sunburst.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "math/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace
{
// A key handing a finite number to Setter; anything else is a script argument error.
template <void (Sunburst::*Setter)(Float)>
int SetFiniteKey(Effect& effect, lua_State* L, const ParameterValue& value)
{
    // A NaN would slip through the clamp in SetSoftness and, being unequal to itself, mark the
    // geometry dirty on each call.
    if (!std::isfinite(value.number))
        luaL_argerror(L, 2, "a finite number");
    (static_cast<Sunburst&>(effect).*Setter)(Float(value.number));
    return 0;
}

const EffectKey kSunburstSetKeys[] = {
    {"rays", ValueType::Integer, 1, nullptr, "16", "number of rays, at most 256 (0 or less: none)",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         // Too many rays is a script error here, although SetRays would clamp the count; zero and
         // negative values pass and become 0.
         if (value.integer > Sunburst::s_nMaxRays)
             luaL_argerror(L, 2, "at most 256 rays");
         static_cast<Sunburst&>(effect).SetRays(value.integer);
         return 0;
     }},
    {"softness", ValueType::Number, 1, nullptr, "0.1",
     "part of each ray's width fading out at either side, 0 (hard edges) to 0.5",
     SetFiniteKey<&Sunburst::SetSoftness>},
    {"color", ValueType::Vector3, 1, nullptr, "(1, 1, 1)", "colour of the rays",
     SetKey<Sunburst, &Sunburst::SetColor>},
    {"alpha", ValueType::Number, 1, nullptr, "1",
     "opacity of the rays where they are whole; 0 or less draws nothing",
     SetFiniteKey<&Sunburst::SetAlpha>},
    {"position", ValueType::Vector3, 1, nullptr, "(0, 0, 0)", "centre of the rays",
     SetKey<Sunburst, &Sunburst::SetPosition>},
    {"size", ValueType::Vector3, 1, nullptr, "(1, 1, 1)",
     "width and height of the disc the rays fill (x and y)", SetKey<Sunburst, &Sunburst::SetSize>},
    {"rotation", ValueType::Number, 1, nullptr, "0",
     "turn about the centre in radians (the first ray starts at +x, counter-clockwise)",
     SetFiniteKey<&Sunburst::SetRotation>},
};

// Across a ray: its start, the ends of its soft edges and its end (fractions of its width),
// with the opacity at each. Along it: the centre, the ends of the fade in and the start of the
// fade out, and the rim (fractions of the radius).
const Float kAcrossOpacity[4] = {0.0f, 1.0f, 1.0f, 0.0f};
const Float kRings[4] = {0.0f, 1.0f / 3.0f, 0.75f, 1.0f};
const Float kAlongOpacity[4] = {0.0f, 1.0f, 1.0f, 0.0f};
// Three bands across times three along, two triangles each.
const int kVerticesPerRay = 3 * 3 * 6;
} // namespace

const EffectKeys Sunburst::s_keys = {
    "Sunburst",
    "Soft-edged rays around a centre in one colour, fading in from the centre and out at the "
    "rim, drawn as geometry in 3D.",
    {},
    Keys(kSunburstSetKeys),
    {}};

void Sunburst::SetRays(Int32 rays)
{
    // Clamped before the comparison, so going from 0 to -5 causes no rebuild.
    rays = std::clamp(rays, Int32(0), s_nMaxRays);
    m_bDirty |= rays != m_nRays;
    m_nRays = rays;
}

void Sunburst::SetSoftness(Float softness)
{
    // The limit keeps m_softness <= 1 - m_softness, so the edges in Build stay in order: at 0.5
    // the solid middle band shrinks to nothing, at 0 the two soft ones do.
    softness = std::clamp(softness, 0.0f, 0.5f);
    m_bDirty |= softness != m_softness;
    m_softness = softness;
}

void Sunburst::SetColor(const Vector3Df& color)
{
    m_bDirty |= color.x != m_color.x || color.y != m_color.y || color.z != m_color.z;
    m_color = color;
}

void Sunburst::SetAlpha(Float alpha)
{
    m_bDirty |= alpha != m_alpha;
    m_alpha = alpha;
}

int Sunburst::display(lua_State*)
{
    if (IsDrawing())
        Draw();
    return 0;
}

void Sunburst::Build()
{
    m_bDirty = false;
    // Must match what the loops write through out, which is not bounds-checked: nine bands of six
    // vertices make 54 per ray, 864 for 16 rays.
    m_vertices.resize(size_t(m_nRays) * kVerticesPerRay);
    // A ray fills half its share of the circle: 16 rays are 11.25 degrees wide and start 22.5
    // degrees apart. Draw returns before this division when there are no rays.
    const Float width = g_fPi / Float(m_nRays);
    const Float across[4] = {0.0f, m_softness, 1.0f - m_softness, 1.0f};
    ColoredVertex* out = m_vertices.data();
    for (Int32 ray = 0; ray < m_nRays; ++ray)
    {
        const Float start = 2.0f * width * Float(ray);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The corners of one band, counter-clockwise seen from +z.
                ColoredVertex corner[4];
                // In the innermost band corners 0 and 3 meet at the centre, so its second triangle
                // has no area.
                const int ai[4] = {i, i, i + 1, i + 1}, rj[4] = {j, j + 1, j + 1, j};
                for (int k = 0; k < 4; ++k)
                {
                    const Float angle = start + width * across[ai[k]];
                    const Float radius = kRings[rj[k]];
                    // Zero on a ray's edges, at the centre and on the rim; interpolation between
                    // the corners makes the fades.
                    const Float opacity = m_alpha * kAcrossOpacity[ai[k]] * kAlongOpacity[rj[k]];
                    corner[k] = {radius * std::cos(angle),
                                 radius * std::sin(angle),
                                 m_color.x,
                                 m_color.y,
                                 m_color.z,
                                 opacity};
                }
                *out++ = corner[0];
                *out++ = corner[1];
                *out++ = corner[2];
                *out++ = corner[0];
                *out++ = corner[2];
                *out++ = corner[3];
            }
    }
}

void Sunburst::Draw()
{
    // m_bDirty is left alone, so changes made while nothing shows are built at the next visible
    // draw.
    if (m_alpha <= 0.0f || m_nRays <= 0)
        return;
    if (m_bDirty)
        Build();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(m_position.x, m_position.y, m_position.z);
    if (m_rotation != 0.0f)
        glRotatef(RadToDeg(m_rotation), 0.0f, 0.0f, 1.0f);
    // The vertices fill a disc of radius 1, hence the half. The scale acts before the turn, so an
    // oval disc turns with its rays.
    glScalef(m_size.x * 0.5f, m_size.y * 0.5f, 1.0f);
    DrawColoredTriangles(m_vertices.data(), Int32U(m_vertices.size()));
    // glPopMatrix works on the current mode; selecting it again matches the push above whatever
    // mode the draw call leaves.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    CheckOpenGLError();
}
