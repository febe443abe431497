/*
 * Sets the OpenGL state a frame starts from and changes pieces of it for the length of a C++
 * scope. The destructors write fixed baseline values and do not restore what was set before, so
 * when two scopes of one kind nest, the inner one's end also ends the outer one's effect. Only the
 * matrices are truly saved, on OpenGL's own stacks.
 */
#include "effects/GLState.h"

#include <GL/glu.h>

void SetFrameBaseline()
{
    glDrawBuffer(GL_BACK);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    // OpenGL clamps both values to [0, 1], so this selects the full depth range.
    glDepthRange(0.0, 500.0);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glPointSize(4.0f);
    glEnable(GL_CULL_FACE);
    // A clip a script left on ends with its frame.
    glDisable(GL_CLIP_PLANE0);
}

UnitOrthoScope::UnitOrthoScope()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0.0, 1.0, 0.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

UnitOrthoScope::~UnitOrthoScope()
{
    // glPopMatrix acts on the current mode's stack, so each pop needs its mode selected first.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

BlendScope::BlendScope(bool enabled, GLenum source, GLenum destination) : m_bEnabled(enabled)
{
    if (!m_bEnabled)
        return;
    glEnable(GL_BLEND);
    glBlendFunc(source, destination);
}

BlendScope::~BlendScope()
{
    // Only the enable goes back; the blend factors stay as set, so code that enables blending
    // itself must choose its own.
    if (m_bEnabled)
        glDisable(GL_BLEND);
}

SmoothShadingScope::SmoothShadingScope()
{
    glShadeModel(GL_SMOOTH);
}

SmoothShadingScope::~SmoothShadingScope()
{
    glShadeModel(GL_FLAT);
}

TextureEnvScope::TextureEnvScope(GLenum mode)
{
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(mode));
}

// A transition without shader draws with whatever environment is current: always modulate.
TextureEnvScope::~TextureEnvScope()
{
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

DepthOffScope::DepthOffScope()
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
}

DepthOffScope::~DepthOffScope()
{
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void UnitQuadVertices(Float s0, Float t0, Float s1, Float t1)
{
    // glVertex takes the texture coordinate current at that moment, so each one comes before its
    // corner.
    glTexCoord2f(s0, t0);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(s1, t0);
    glVertex2f(1.0f, 0.0f);
    glTexCoord2f(s1, t1);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(s0, t1);
    glVertex2f(0.0f, 1.0f);
}

void DrawUnitQuad()
{
    glBegin(GL_QUADS);
    glVertex2f(0.0f, 0.0f);
    glVertex2f(1.0f, 0.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(0.0f, 1.0f);
    glEnd();
}

void DrawTexturedUnitQuad(Float s, Float t)
{
    glBegin(GL_QUADS);
    UnitQuadVertices(0.0f, 0.0f, s, t);
    glEnd();
}

void DrawColoredTriangles(const ColoredVertex* vertices, Int32U count, const Int16U* indices,
                          Int32U indexCount)
{
    // Blending and shading return to the baseline on return, even if the caller had them on.
    BlendScope blend;
    SmoothShadingScope smooth;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // Both arrays step by a whole ColoredVertex; the pointers must stay valid until the draw call
    // has read them.
    glVertexPointer(2, GL_FLOAT, sizeof(ColoredVertex), &vertices[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(ColoredVertex), &vertices[0].r);
    // With indices, count is not used.
    if (indices != nullptr)
        glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(count));
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
