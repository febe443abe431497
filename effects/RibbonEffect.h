// A ribbon: a bundle of square tubes (or a three-strand spiral) snaking through space along an
// endless generated path. The tube geometry is built once from a numbered preset in ribbon
// space (x, y across, z along in spine points); every frame the effect scrolls along the
// spine, grows it ahead, recomputes its frames, bends the template along them and draws it,
// with a black cartoon outline when asked.
#pragma once

#include "core/String.h"
#include "effects/IndexedMesh.h"
#include "effects/RibbonSpine.h"
#include "math/Vector4D.h"
#include "script/Effect.h"

#include <memory>

class ColorScheme;
class Font;
class MovementIterator;

// One tube of a preset: segments rings from zStart on, step zEnd / segments, tapering towards
// its ends at rateStart and rateEnd (0 = none) and bulging along z.
struct TubeSection
{
    Int32 segments;
    Float zStart, zEnd;
    Float halfX, halfY;
    Float centreX, centreY;
    PackedColour colour;
    Float rateEnd, rateStart;
    bool bulge;
};

class RibbonEffect : public Effect
{
public:
    // The spiral preset; presets up to 99 bend the template.
    static const Int32 s_nSpiralGeo = 100;
    // The spine stops growing there: the ribbon then stays at its end.
    static const Int32 s_nMaxSpinePoints = Int32(RibbonSpine::s_nMaxNodes);

    RibbonEffect();
    ~RibbonEffect() override;
    RibbonEffect(const RibbonEffect&) = delete;
    RibbonEffect& operator=(const RibbonEffect&) = delete;

    // set(key, value) with exactly two arguments: "color" (ColorScheme), "path" (0..3; other
    // kinds are ignored like unknown keys), "geo", "speed", "outlines", "outlineSize",
    // "normals", "center" (vector), "text" (string), "font" (an effect, kept when a Font);
    // get("distance", point): distance from point to the nearest spine node in use.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context [, "outline"]): advances and draws, or with "outline" draws only the
    // outline of the previous frame's mesh.
    int display(lua_State* L) override;

    // What display does with the context's frame delta and elapsed time (seconds): Update,
    // then Render.
    void Advance(Float64 delta, Float64 elapsed);
    // The processor's part: builds when needed, scrolls, grows the spine, recomputes its
    // frames and bends the geometry of this frame into the output.
    void Update(Float64 delta, Float64 elapsed);
    // Draws the output (after its outline, when outlines is 1).
    void Render() const;
    void DrawOutline() const;

    // Appends a tube section to the template.
    void AppendSection(const TubeSection& section);

    void SetColors(const ColorScheme* colours) { m_pColours = colours; }
    // Kinds outside 0..3 are ignored.
    void SetPathKind(Int32 kind);
    void SetGeo(Int32 geo);
    void SetSpeed(Float speed) { m_speed = speed; }
    void SetOutlines(Int32 outlines) { m_nOutlines = outlines; }
    void SetOutlineSize(Float size) { m_outlineSize = size; }
    void SetNormals(Int32 normals) { m_nNormals = normals; }
    void SetCenter(const Vector3Df& centre);
    void SetText(const String& text) { m_text = text; }
    void SetFont(const Font* font) { m_pFont = font; }

    Int32 GetPathKind() const { return m_nPathKind; }
    Int32 GetGeo() const { return m_nGeo; }
    Float GetSpeed() const { return m_speed; }
    Float GetScroll() const { return m_scroll; }
    Int32 GetOutlines() const { return m_nOutlines; }
    Float GetOutlineSize() const { return m_outlineSize; }
    bool IsBuilt() const { return m_bBuilt; }
    const Font* GetFont() const { return m_pFont; }
    const String& GetText() const { return m_text; }
    const IndexedMesh32& GetOutput() const { return m_output; }
    const IndexedMesh32& GetTemplate() const { return m_template; }
    const Vector4Df& GetBoundsMin() const { return m_boundsMin; }
    const Vector4Df& GetBoundsMax() const { return m_boundsMax; }
    const RibbonSpine& GetSpine() const { return m_spine; }
    MovementIterator* GetPathObject() const { return m_pPath.get(); }
    // Replaces the path object (owned from now on), as a build would, for reproducible runs.
    void SetPathObject(std::unique_ptr<MovementIterator> path);
    // Update without the bend: what a frame that does not draw needs. The bend it leaves out
    // is made by Bent before anything uses the output or changes what the bend reads.
    void Move(Float64 delta, Float64 elapsed);
    void Shape();
    void Bent();

private:
    void Build();

    String m_text;
    const Font* m_pFont;
    IndexedMesh32 m_output;
    IndexedMesh32 m_template;
    Vector4Df m_boundsMin;
    Vector4Df m_boundsMax;
    Int32 m_nPathKind;
    Int32 m_nGeo;
    Int32 m_nOutlines;
    Float m_outlineSize;
    Int32 m_nNormals;
    Float m_speed;
    Float m_scroll;
    bool m_bBuilt;
    bool m_bShapePending = false;
    RibbonSpine m_spine;
    std::unique_ptr<MovementIterator> m_pPath;
    const ColorScheme* m_pColours;
};
