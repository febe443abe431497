#include "effects/Layer.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/Texture.h"
#include "math/MathUtils.h"

namespace
{
// The 2D overlay maps this reference screen onto the unit square.
const Float kReferenceWidth = 800.0f;
const Float kReferenceHeight = 600.0f;
} // namespace

Layer::Layer(Texture* texture)
    : m_pTexture(texture), m_alpha(1.0f), m_position(0.0f, 0.0f, 0.0f), m_size(1.0f, 1.0f, 1.0f),
      m_scale(1.0f, 1.0f, 1.0f), m_rotation(0.0f)
{
}

namespace
{
const EffectKey kLayerSetKeys[] = {
    {"alpha", ValueType::Float, 1, nullptr, "1", "opacity; 0 or less draws nothing",
     SetKey<Layer, &Layer::SetAlpha>},
    {"position", ValueType::Vector3, 1, nullptr, "(0, 0, 0)",
     "centre of the quad (x and y in the 2D overlay's unit square)",
     SetKey<Layer, &Layer::SetPosition>},
    {"scale", ValueType::Vector3, 1, nullptr, "(1, 1, 1)", "multiplies the quad's size (x and y)",
     SetKey<Layer, &Layer::SetScale>},
    {"size", ValueType::Vector3, 1, nullptr, "(1, 1, 1)",
     "size of the quad in 3D (x and y); the 2D overlay uses the texture's pixel size",
     SetKey<Layer, &Layer::SetSize>},
    {"rotation", ValueType::Float, 1, nullptr, "0", "turn in radians (2D overlay only)",
     SetKey<Layer, &Layer::SetRotation>},
};

const EffectKey kLayerGetKeys[] = {
    {"alpha", ValueType::None, 0, nullptr, nullptr, "the opacity",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         lua_pushnumber(L, static_cast<Layer&>(effect).GetAlpha());
         return 1;
     }},
};
} // namespace

const EffectKeys Layer::s_keys = {
    "Layer",
    "A texture drawn as one blended quad, in 3D or in a 2D overlay (display(ctx, \"2D\")).",
    {},
    Keys(kLayerSetKeys),
    Keys(kLayerGetKeys)};

int Layer::display(lua_State* L)
{
    const bool overlay = lua_gettop(L) >= 2 && (IsKey(L, 2, "2D") || IsKey(L, 2, "2d"));
    if (IsDrawing())
        Draw(overlay);
    return 0;
}

void Layer::Draw(bool overlay)
{
    if (m_alpha <= 0.0f || m_pTexture == nullptr)
        return;
    if (overlay)
    {
        UnitOrthoScope ortho;
        DrawQuad(true);
    }
    else
    {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        DrawQuad(false);
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    CheckOpenGLError();
}

// Overlay quads are sized by the texture against the reference screen and placed by the
// modelview matrix; scene quads are sized and placed in world units.
void Layer::DrawQuad(bool overlay)
{
    m_pTexture->Bind();
    TextureEnvScope modulate(GL_MODULATE);
    BlendScope blend;

    Float smax, tmax;
    m_pTexture->GetTexCoordExtent(smax, tmax);
    Float hw, hh, px = 0.0f, py = 0.0f, pz = 0.0f;
    if (overlay)
    {
        hw = (m_pTexture->GetWidth() / kReferenceWidth) * 0.5f * m_scale.x;
        hh = (m_pTexture->GetHeight() / kReferenceHeight) * 0.5f * m_scale.y;
        glTranslatef(m_position.x, m_position.y, 0.0f);
        if (m_rotation != 0.0f)
            glRotatef(RadToDeg(m_rotation), 0.0f, 0.0f, 1.0f);
    }
    else
    {
        hw = m_size.x * 0.5f * m_scale.x;
        hh = m_size.y * 0.5f * m_scale.y;
        px = m_position.x;
        py = m_position.y;
        pz = m_position.z;
    }
    glBegin(GL_QUADS);
    glColor4f(1.0f, 1.0f, 1.0f, m_alpha);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(px - hw, py - hh, pz);
    glTexCoord2f(smax, 0.0f);
    glVertex3f(px + hw, py - hh, pz);
    glTexCoord2f(smax, tmax);
    glVertex3f(px + hw, py + hh, pz);
    glTexCoord2f(0.0f, tmax);
    glVertex3f(px - hw, py + hh, pz);
    glEnd();
    m_pTexture->Unbind();
}
