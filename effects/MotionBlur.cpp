#include "effects/MotionBlur.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/OffscreenRender.h"

// The second target is released first, as members are.
MotionBlur::MotionBlur(Int32 width, Int32 height)
    : m_pTargets{std::make_unique<OffscreenRender>(width, height, true),
                 std::make_unique<OffscreenRender>(width, height, true)}
{
}

MotionBlur::~MotionBlur() = default;

int MotionBlur::action(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    if (IsKey(L, 1, "enable"))
        BeginFrame(n >= 2 ? Float(luaL_checknumber(L, 2)) : 0.8f);
    else if (IsKey(L, 1, "disable"))
        Disable();
    return 0;
}

int MotionBlur::display(lua_State*)
{
    Draw();
    return 0;
}

Int64 MotionBlur::s_nBlendedFrames = 0;

void MotionBlur::BeginFrame(Float amount)
{
    ++s_nBlendedFrames;
    const Int32 previous = m_nCurrent;
    m_nCurrent = 1 - previous;
    const Vector3Df red(1.0f, 0.0f, 0.0f);
    m_pTargets[m_nCurrent]->Enable(&red);

    {
        const Texture& texture = m_pTargets[previous]->GetTexture();
        Float s, t;
        texture.GetTexCoordExtent(s, t);
        BlendScope blend;
        texture.Bind();
        TextureEnvScope modulate(GL_MODULATE);
        FullScreenScope fullScreen;
        glColor4f(1.0f, 1.0f, 1.0f, amount);
        DrawTexturedUnitQuad(s, t);
        texture.Unbind();
    }
    CheckOpenGLError();
}

void MotionBlur::Disable()
{
    m_pTargets[m_nCurrent]->Disable();
}

void MotionBlur::Draw()
{
    {
        const Texture& texture = m_pTargets[m_nCurrent]->GetTexture();
        Float s, t;
        texture.GetTexCoordExtent(s, t);
        BlendScope blend;
        texture.Bind();
        TextureEnvScope replace(GL_REPLACE);
        FullScreenScope fullScreen;
        DrawTexturedUnitQuad(s, t);
        texture.Unbind();
    }
    CheckOpenGLError();
}
