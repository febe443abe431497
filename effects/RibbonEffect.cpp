/*
 * Animates a ribbon by scrolling along a growing spine and bending a mesh around the stretch it
 * has reached. Build makes a path generator, fills the template mesh from a preset and records its
 * z bounds, which Move uses to limit the scroll and extend the spine. Shape then bends the
 * template, or a spiral, into the output mesh, and Render draws that. A frame that is not drawn
 * runs only Move and sets m_bShapePending; Bent makes up for the bend later. Path kind, colours,
 * text and normals are read only by Build, while speed and outline settings act at once.
 */
#include "effects/RibbonEffect.h"

#include "display/OpenGL.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/Font.h"
#include "effects/MovementIterator.h"
#include "script/ColorScheme.h"
#include "script/DemoContext.h"

#include <cmath>
#include <cstring>

namespace
{
// One tube of a preset; the colour is an entry of the ribbon's colour scheme.
struct PresetSection
{
    // The preset this row belongs to. Build appends the rows whose number equals m_nGeo, so preset
    // 0 becomes four tubes and preset 2 a single one.
    Int32 geo;
    Int32 segments;
    Float zStart, zEnd;
    Float halfX, halfY;
    Float centreX, centreY;
    Int32U colourIndex;
    // The end rate comes first, as in TubeSection. Preset 5 has 0.3 and 0, so its tubes taper only
    // at the far end, over the last 1 / 0.3 = 3.33 spine points.
    Float rateEnd, rateStart;
    // Read only when one of the rates is not 0: preset 4 sets it, but with both rates 0 its tube
    // stays straight.
    bool bulge;
};

// In table order; presets 8 to 99 have no sections.
const PresetSection kPresets[] = {
    {0, 80, 0, 15, 0.1f, 0.1f, 0.3f, 0.3f, 0, 0.3f, 0.3f, true},
    {0, 80, 0, 15, 0.1f, 0.1f, -0.3f, 0.3f, 1, 0.3f, 0.3f, true},
    {0, 80, 0, 15, 0.1f, 0.1f, -0.3f, -0.3f, 2, 0.3f, 0.3f, true},
    {0, 80, 0, 15, 0.1f, 0.1f, 0.3f, -0.3f, 3, 0.3f, 0.3f, true},
    {1, 80, 0, 10, 0.1f, 0.1f, 0.5f, 0.5f, 0, 0.3f, 0.3f, true},
    {1, 80, 5, 15, 0.1f, 0.1f, -0.5f, 0.5f, 1, 0.3f, 0.3f, true},
    {1, 80, 10, 20, 0.1f, 0.1f, -0.5f, -0.5f, 2, 0.3f, 0.3f, true},
    {1, 80, 15, 25, 0.1f, 0.1f, 0.5f, -0.5f, 3, 0.3f, 0.3f, true},
    {2, 120, 0, 25, 0.8f, 0.8f, 0.3f, 0.3f, 0, 1, 1, false},
    {3, 240, 0, 45, 0.1f, 0.1f, 0.3f, 0.3f, 0, 0.3f, 0.3f, true},
    {3, 240, 0, 45, 0.1f, 0.1f, -0.3f, 0.3f, 1, 0.3f, 0.3f, true},
    {3, 240, 0, 45, 0.1f, 0.1f, -0.3f, -0.3f, 2, 0.3f, 0.3f, true},
    {3, 240, 0, 45, 0.1f, 0.1f, 0.3f, -0.3f, 3, 0.3f, 0.3f, true},
    {4, 100, 0, 20, 0.2f, 0, 1, 0, 0, 0, 0, true},
    {5, 80, 0, 15, 0.1f, 0.1f, 0.3f, 0.3f, 0, 0.3f, 0, true},
    {5, 80, 0, 15, 0.1f, 0.1f, -0.3f, 0.3f, 1, 0.3f, 0, true},
    {5, 80, 0, 15, 0.1f, 0.1f, -0.3f, -0.3f, 2, 0.3f, 0, true},
    {5, 80, 0, 15, 0.1f, 0.1f, 0.3f, -0.3f, 3, 0.3f, 0, true},
    {6, 50, 0, 10.02f, 0.8f, 0.8f, 0.3f, 0.3f, 0, 1, 1, false},
    {7, 100, 0, 15.02f, 0.2f, 0.1f, 0.6f, -0.5f, 0, 1, 1, false},
    {7, 100, 0, 15.02f, 0.2f, 0.1f, 0.6f, 0.5f, 0, 1, 1, false},
    {7, 25, 0, 5.02f, 0.8f, 0.8f, 0.5f, 0.3f, 0, 1, 1, false},
    {7, 25, 4, 9.02f, 0.8f, 0.8f, 0.1f, 0.3f, 0, 1, 1, false},
    {7, 25, 9, 14.02f, 0.8f, 0.8f, 0.3f, 0.5f, 0, 1, 1, false},
    {7, 25, 15, 20.02f, 0.8f, 0.8f, 0.3f, 0.1f, 0, 1, 1, false},
};

} // namespace

RibbonEffect::RibbonEffect()
    : m_pFont(nullptr), m_output(g_nMeshTriangles), m_template(g_nMeshTriangles),
      m_boundsMin(0.0f, 0.0f, 0.0f, 0.0f), m_boundsMax(0.0f, 0.0f, 0.0f, 0.0f), m_nPathKind(0),
      m_nGeo(0), m_nOutlines(1), m_outlineSize(2.0f), m_nNormals(0), m_speed(20.0f), m_scroll(0.0f),
      m_bBuilt(false), m_pColours(nullptr)
{
}

RibbonEffect::~RibbonEffect() = default;

// The kind is only stored. It does not ask for a rebuild, so it waits until a change of preset
// causes one.
void RibbonEffect::SetPathKind(Int32 kind)
{
    if (kind >= 0 && kind <= 3)
        m_nPathKind = kind;
}

void RibbonEffect::SetGeo(Int32 geo)
{
    // A script may set the same preset every frame without paying for a rebuild.
    if (geo == m_nGeo)
        return;
    // Has to run before m_nGeo changes, because Shape picks the template or the spiral by it.
    Bent();
    m_nGeo = geo;
    m_bBuilt = false;
}

void RibbonEffect::SetCenter(const Vector3Df& centre)
{
    // The centre is kept by the path object alone. Build makes a new one and does not pass the
    // centre on, so it has to be set again after a rebuild.
    if (m_pPath != nullptr)
        m_pPath->SetCenter(centre);
}

void RibbonEffect::SetPathObject(std::unique_ptr<MovementIterator> path)
{
    // The spine works with a raw pointer while m_pPath owns the object. The assignment destroys
    // the old generator, so the spine must get the new pointer before it is extended again.
    m_pPath = std::move(path);
    m_spine.SetPath(m_pPath.get());
}

namespace
{
const EffectKey kRibbonSetKeys[] = {
    {"color", ValueType::Scheme, 1, nullptr, "none: transparent black",
     "colours of the tubes, entry i for tube i of a preset (at the next build)",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         // Held by the script state while the effect keeps it.
         auto& ribbon = static_cast<RibbonEffect&>(effect);
         ribbon.SetColors(HoldColorScheme(L, 2, &ribbon));
         return 0;
     }},
    {"path", ValueType::Integer, 1, nullptr, "0",
     "path kind at the next build: 0 random walk, 1 and 2 Lissajous curves, 3 slow background "
     "curve; others are ignored",
     SetKey<RibbonEffect, &RibbonEffect::SetPathKind>},
    {"geo", ValueType::Integer, 1, nullptr, "0",
     "preset: 0 to 7 tube bundles, -1 as long as the text, 100 the spiral; a change rebuilds",
     SetKey<RibbonEffect, &RibbonEffect::SetGeo>},
    {"speed", ValueType::Number, 1, nullptr, "20", "spine points per second",
     SetKey<RibbonEffect, &RibbonEffect::SetSpeed>},
    {"outlines", ValueType::Integer, 1, nullptr, "1", "1 draws the black outline every frame",
     SetKey<RibbonEffect, &RibbonEffect::SetOutlines>},
    {"outlineSize", ValueType::Number, 1, nullptr, "2", "outline width in pixels",
     SetKey<RibbonEffect, &RibbonEffect::SetOutlineSize>},
    {"normals", ValueType::Integer, 1, nullptr, "0", "1 computes normals at the next build",
     SetKey<RibbonEffect, &RibbonEffect::SetNormals>},
    {"center", ValueType::Vector3, 1, nullptr, "(0, 0, 0)",
     "centre of the random walk's sphere (only once the ribbon has been displayed)",
     SetKey<RibbonEffect, &RibbonEffect::SetCenter>},
    {"text", ValueType::Text, 1, nullptr, "\"\"", "its length sets the length of preset -1",
     SetKey<RibbonEffect, &RibbonEffect::SetText>},
    {"font", ValueType::Effect, 1, "effect", "none",
     "kept when a Font (or its get(\"this\")), else none; nothing draws with it",
     [](Effect& effect, lua_State*, const ParameterValue& value) {
         static_cast<RibbonEffect&>(effect).SetFont(dynamic_cast<const Font*>(value.effect));
         return 0;
     }},
};

const EffectKey kRibbonGetKeys[] = {
    {"distance", ValueType::Vector3, 1, "point (vector)", nullptr,
     "distance from the point to the nearest spine node in use",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         // Before the first build the spine holds just its node at the origin, so the result is
         // then the length of the point vector.
         lua_pushnumber(L, static_cast<RibbonEffect&>(effect).GetSpine().Distance(value.vector3));
         return 1;
     }},
};
} // namespace

const EffectKeys RibbonEffect::s_keys = {
    "Ribbon",
    "A bundle of tubes (or a spiral) snaking along an endless generated path "
    "(display(ctx [, \"outline\"])).",
    {},
    Keys(kRibbonSetKeys, true),
    Keys(kRibbonGetKeys, true)};

int RibbonEffect::display(lua_State* L)
{
    if (!m_bBuilt)
    {
        Build();
        m_bBuilt = true;
    }
    const int nArguments = lua_gettop(L);
    // Without a context both stay 0: the scroll stands still and the twist has phase 0.
    Float64 delta = 0.0, elapsed = 0.0;
    if (nArguments >= 1)
    {
        // luaL_checkudata raises a Lua error for any other type of argument. The userdata holds a
        // pointer, which may be null, hence the test below.
        DemoContext* context =
            *static_cast<DemoContext**>(luaL_checkudata(L, 1, DemoContext::s_className));
        if (context != nullptr)
        {
            delta = context->GetDeltaTime();
            elapsed = context->GetElapsedTime();
        }
    }
    if (nArguments >= 2 && IsKey(L, 2, "outline"))
    {
        if (IsDrawing())
        {
            // The last frame may have moved without drawing; its bend has to be made before the
            // output can be outlined.
            Bent();
            DrawOutline();
        }
        return 0;
    }
    // Not drawn, the ribbon still moves on; its mesh is bent once something draws it.
    if (IsDrawing())
        Advance(delta, elapsed);
    else
    {
        Move(delta, elapsed);
        // Several undrawn frames in a row leave one bend to make, with the scroll and frames of
        // the latest.
        m_bShapePending = true;
    }
    return 0;
}

void RibbonEffect::DrawOutline() const
{
    m_output.DrawOutline(m_outlineSize, 5.5f);
}

void RibbonEffect::Advance(Float64 delta, Float64 elapsed)
{
    Update(delta, elapsed);
    Render();
}

void RibbonEffect::Update(Float64 delta, Float64 elapsed)
{
    Move(delta, elapsed);
    Shape();
    m_bShapePending = false;
}

void RibbonEffect::Move(Float64 delta, Float64 elapsed)
{
    // Update, Advance and Move can be called without display, so the first build has to be
    // possible here too.
    if (!m_bBuilt)
    {
        Build();
        m_bBuilt = true;
    }
    // A long stall counts as one second.
    const Float step = Float((delta < 1.0 ? delta : 1.0) * m_speed);
    // At speed 20 a frame of 0.016 s moves 0.32 points and a stall of 5 s moves 20. A sum that is
    // infinite or not a number is dropped, because NaN would fail both comparisons below and stay
    // in m_scroll for good.
    const Float scroll = m_scroll + step;
    if (std::isfinite(scroll))
        m_scroll = scroll;
    // Going backwards stops at the first spine node: no ribbon point may lie before it.
    if (m_scroll + m_boundsMin.z < 0.0f)
        m_scroll = -m_boundsMin.z;
    // Going forwards stops where the spine would outgrow its limit (a runaway speed would
    // otherwise take all memory).
    const Float last = Float(s_nMaxSpinePoints) - m_boundsMax.z - 2.0f;
    // When the ribbon is longer than the spine may become, last falls below the backward limit,
    // and the backward limit wins.
    if (m_scroll > last)
        m_scroll = last > -m_boundsMin.z ? last : -m_boundsMin.z;

    // The 2 extra points cover what the last vertices read. With scroll 10.5 and bounds 0 to 15,
    // the far end lies at 25.5 and blends nodes 25 and 26, and the direction of node 26 needs node
    // 27. The end passed is 27.5, which makes nodes 0 to 27 exist.
    m_spine.Extend(m_scroll + m_boundsMin.z, m_scroll + m_boundsMax.z + 2.0f);
    // Must follow Extend, which adds nodes without a computed frame. The phase grows by 3 radians
    // per second at speed 20 and in proportion at other speeds.
    m_spine.UpdateFrames(elapsed * 3.0 * m_speed / 20.0);
}

void RibbonEffect::Shape()
{
    // Both bends append to the output, so without this the mesh would grow with each frame.
    m_output.Clear();
    if (m_nGeo > 99)
        m_spine.BendSpiral(m_output, m_scroll);
    else
        m_spine.Bend(m_template, m_output, m_scroll);
}

void RibbonEffect::Bent()
{
    if (!m_bShapePending)
        return;
    Shape();
    m_bShapePending = false;
}

// Draws the output as it stands, so Update or Bent must have run since the last Move. The spiral
// is drawn without an outline, whatever m_nOutlines says.
void RibbonEffect::Render() const
{
    if (m_nGeo > 99)
        glColor3f(0.0f, 0.0f, 0.0f);
    else if (m_nOutlines == 1)
        DrawOutline();
    m_output.Draw();
}

// Leaves m_scroll alone, so a new preset appears where the old one was, and leaves setting
// m_bBuilt to the caller. A preset below -1 matches no branch and keeps the bounds, template and
// primitive kind.
void RibbonEffect::Build()
{
    // A bend left for later uses the template and the kind of the frame that moved.
    Bent();
    // A new generator continues from the spine's last node; the kind is always 0..3 here.
    SetPathObject(NewMovementIterator(m_nPathKind));

    if (m_nGeo == -1)
    {
        // Only the bounds depend on the text, one spine point per character: a length of 12 gives
        // a z range of 0 to 12. The template keeps what it holds.
        m_boundsMin = Vector4Df(0.0f, 0.0f, 0.0f, 1.0f);
        m_boundsMax = Vector4Df(1.0f, 1.0f, Float(m_text.GetLength()), 1.0f);
        m_output.SetPrimitiveKind(g_nMeshTriangles);
    }
    else if (m_nGeo >= 0 && m_nGeo <= 99)
    {
        // A preset replaces the sections of the one before (a script flickering between presets
        // would otherwise grow the template without end); 8..99 keep what the template holds.
        if (m_nGeo <= 7)
            m_template.Clear();
        for (const PresetSection& p : kPresets)
            if (p.geo == m_nGeo)
                AppendSection(TubeSection{p.segments, p.zStart, p.zEnd, p.halfX, p.halfY, p.centreX,
                                          p.centreY, SchemeEntry(m_pColours, p.colourIndex),
                                          p.rateEnd, p.rateStart, p.bulge});
        // Has to follow the appending, since Move takes its scroll limits and the length of spine
        // it needs from these bounds.
        m_template.GetBounds(&m_boundsMin, &m_boundsMax);
        if (m_nNormals == 1)
            m_template.ComputeNormals(true, true);
        // Back from the spiral, the bent template is drawn as triangles again.
        m_output.SetPrimitiveKind(g_nMeshTriangles);
    }
    else if (m_nGeo == s_nSpiralGeo)
    {
        // BendSpiral emits index pairs, not triples. Its strands cover 6.28 points from the scroll
        // on, well inside the z range of 20 set here.
        m_output.SetPrimitiveKind(g_nMeshLines);
        m_boundsMin = Vector4Df(-1.0f, -1.0f, 0.0f, 1.0f);
        m_boundsMax = Vector4Df(1.0f, 1.0f, 20.0f, 1.0f);
    }
    // Every preset above 99 draws the spiral, which is made of lines.
    else if (m_nGeo > s_nSpiralGeo)
        m_output.SetPrimitiveKind(g_nMeshLines);
}

// Walks along z, adding a ring of four corners and the 24 indices that join it to the ring after
// it. For z 0 to 15 with 80 segments the step is 0.1875, which gives 80 rings and a closing one:
// 324 vertices and 1920 indices.
void RibbonEffect::AppendSection(const TubeSection& s)
{
    const bool tapered = s.rateEnd != 0.0f || s.rateStart != 0.0f;
    Float q = 1.0f;
    MeshArray<Vector4Df>& vertices = m_template.Vertices();
    MeshArray<Int32U>& indices = m_template.Indices();
    // Sections share one vertex array, so the indices of this tube start at the number of vertices
    // already there.
    Int32U r = vertices.GetSize();
    // The divisor applies to zEnd, not to the tube's length: from 5 to 15 with 80 segments the
    // step is still 0.1875, so the loop makes 54 rings.
    const Float step = s.zEnd / Float(s.segments);
    const Float cx = s.centreX, cy = s.centreY, hx = s.halfX, hy = s.halfY;
    // q is captured by reference and read at each call. It scales the centre as well as the half
    // sizes, so the tubes of a bundle draw together towards the axis where they taper.
    auto ring = [&](Float z) {
        vertices.PushBack(Vector4Df(q * (cx - hx), q * (cy + hy), z, 1.0f));
        vertices.PushBack(Vector4Df(q * (cx + hx), q * (cy + hy), z, 1.0f));
        vertices.PushBack(Vector4Df(q * (cx + hx), q * (cy - hy), z, 1.0f));
        vertices.PushBack(Vector4Df(q * (cx - hx), q * (cy - hy), z, 1.0f));
    };

    Float z = s.zStart;
    // A step that cannot move z (no segments, or z too large to change) ends the tube.
    if (s.zEnd > s.zStart && step > 0.0f)
        do
        {
            if (tapered)
            {
                q = 1.0f;
                // With rate 0.3 and zStart 0, q is 0.45 at z 1.5 and stays 1 from about z 3.33 on.
                if (s.rateStart != 0.0f && s.rateStart * (z - s.zStart) < 1.0f)
                    q = s.rateStart * (z - s.zStart);
                // Compared with the q found so far, so the smaller taper wins where a short tube
                // has both overlapping.
                if (s.rateEnd != 0.0f && s.rateEnd * (s.zEnd - z) <= q)
                    q = s.rateEnd * (s.zEnd - z);
                if (s.bulge)
                {
                    // Preset 3 swells to between 1 and 2.2 times its size; the other presets vary
                    // between 0.5 and 1.5 times.
                    if (m_nGeo == 3)
                    {
                        const Float sz = std::sin(z);
                        q = q * (1.0f + 1.2f * sz * sz);
                    }
                    else
                        q = q * (1.0f + 0.5f * std::sin(0.3f * z));
                }
                // Applies to tapered tubes only: before any bulge, a half size of 0.1 at centre
                // 0.3 becomes 0.05 at 0.15.
                q = q * 0.5f;
            }
            ring(z);
            // Two triangles for each of the four sides. r to r + 3 are the ring just added and r +
            // 4 to r + 7 the next one, which does not exist yet: the next pass or the closing ring
            // must supply it.
            const Int32U joins[24] = {r,     r + 5, r + 1, r,     r + 4, r + 5, r + 1, r + 6,
                                      r + 2, r + 1, r + 5, r + 6, r + 2, r + 7, r + 3, r + 2,
                                      r + 6, r + 7, r + 3, r + 4, r,     r + 3, r + 7, r + 4};
            std::memcpy(indices.Extend(24), joins, sizeof joins);
            r += 4;
            const Float next = z + step;
            if (!(next > z))
                break;
            z = next;
        } while (z < s.zEnd);

    // The closing ring: a tapered tube closes to a point on the ribbon's axis.
    if (tapered)
        q = 0.0f;
    ring(z);
    // One colour per vertex, sized only now that the number of rings is known.
    m_template.Colours().Resize(vertices.GetSize(), s.colour);
}
