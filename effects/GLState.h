// The fixed-function state the effects change, as scoped pairs: each object sets its piece when
// made and puts the frame's baseline back when it goes, so an effect's display cannot leave
// state behind on any path. The baseline itself is set once per frame by SetFrameBaseline.
#pragma once

#include "core/Types.h"
#include "display/OpenGL.h"

// What every frame of the intro starts from and what each effect's display returns to: depth
// test and writes on (less-or-equal), blending off, back faces culled (counter-clockwise front),
// flat shading, filled polygons, drawing into the back buffer.
void SetFrameBaseline();

// Projection and modelview pushed and replaced by the unit square [0, 1] × [0, 1]; popped again,
// ending in GL_MODELVIEW.
class UnitOrthoScope
{
public:
    UnitOrthoScope();
    ~UnitOrthoScope();
    UnitOrthoScope(const UnitOrthoScope&) = delete;
    UnitOrthoScope& operator=(const UnitOrthoScope&) = delete;
};

// Blending on with (source, destination) factors, off again; inactive when not enabled.
class BlendScope
{
public:
    explicit BlendScope(bool enabled = true, GLenum source = GL_SRC_ALPHA,
                        GLenum destination = GL_ONE_MINUS_SRC_ALPHA);
    ~BlendScope();
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    bool m_bEnabled;
};

// The active unit's texture environment mode, back to GL_MODULATE.
class TextureEnvScope
{
public:
    explicit TextureEnvScope(GLenum mode);
    ~TextureEnvScope();
    TextureEnvScope(const TextureEnvScope&) = delete;
    TextureEnvScope& operator=(const TextureEnvScope&) = delete;
};

// Colours interpolated across each polygon (smooth shading), flat again.
class SmoothShadingScope
{
public:
    SmoothShadingScope();
    ~SmoothShadingScope();
    SmoothShadingScope(const SmoothShadingScope&) = delete;
    SmoothShadingScope& operator=(const SmoothShadingScope&) = delete;
};

// Depth test and depth writes off, on again.
class DepthOffScope
{
public:
    DepthOffScope();
    ~DepthOffScope();
    DepthOffScope(const DepthOffScope&) = delete;
    DepthOffScope& operator=(const DepthOffScope&) = delete;
};

// What the post effects (glow, motion blur, transition) draw under: the unit square over the
// whole viewport with depth test and writes off.
class FullScreenScope
{
public:
    FullScreenScope() = default;

private:
    UnitOrthoScope m_ortho;
    DepthOffScope m_depth;
};

// The four corners of the unit square, counter-clockwise from (0, 0), with texture coordinates
// running from (s0, t0) to (s1, t1); inside glBegin(GL_QUADS).
void UnitQuadVertices(Float s0, Float t0, Float s1, Float t1);
// The unit square as one quad, untextured or textured from (0, 0) to (s, t).
void DrawUnitQuad();
void DrawTexturedUnitQuad(Float s, Float t);

// A corner of smooth-shaded, vertex-coloured 2D geometry.
struct ColoredVertex
{
    float x, y, r, g, b, a;
};
// Blended, smooth-shaded triangles from client arrays: count vertices taken in order, or
// indexCount indices into them when indices is not null. The arrays are disabled again.
void DrawColoredTriangles(const ColoredVertex* vertices, Int32U count,
                          const Int16U* indices = nullptr, Int32U indexCount = 0);
