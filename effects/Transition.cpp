#include "effects/Transition.h"

#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/OffscreenRender.h"
#include "effects/ShaderProgram.h"
#include "effects/Texture.h"

void Transition::AddTexture(const char* name, Texture* texture)
{
    if (m_nUsed == m_samplers.GetSize())
        m_samplers.PushBack(Sampler());
    Sampler& sampler = m_samplers[m_nUsed++];
    sampler.name = name;
    sampler.texture = texture;
}

namespace
{
const char kShaderWanted[] = "shader (a Shader effect or its get(\"this\"))";
const char kTextureWanted[] =
    "texture (a Texture or OffscreenRender effect, or its get(\"this\") / get(\"texture\"))";

const EffectKey kTransitionSetKeys[] = {
    {"shader", ValueType::EffectOrNil, 0, kShaderWanted, "none",
     "the program whose samplers display points at the texture units; nil removes it",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         ShaderProgram* shader = nullptr;
         if (value.effect != nullptr)
         {
             shader = dynamic_cast<ShaderProgram*>(value.effect);
             if (shader == nullptr)
                 WrongEffectArgument(L, 2, kShaderWanted);
         }
         static_cast<Transition&>(effect).SetShader(shader);
         return 0;
     }},
    {"texture", ValueType::Text, 2, "sampler name (string), texture (effect)", nullptr,
     "adds a texture on the next unit for the next display only",
     [](Effect& effect, lua_State* L, const ParameterValue& value) {
         Effect* given = CheckEffectArgument(L, 3, kTextureWanted);
         Texture* texture = dynamic_cast<Texture*>(given);
         if (auto* target = dynamic_cast<OffscreenRender*>(given))
             texture = &target->GetTexture();
         if (texture == nullptr)
             WrongEffectArgument(L, 3, kTextureWanted);
         static_cast<Transition&>(effect).AddTexture(value.text, texture);
         return 0;
     }},
};
} // namespace

const EffectKeys Transition::s_keys = {
    "Transition",
    "One full-screen quad over textures on consecutive units, optionally through a shader: "
    "cross-fades, wipes, full-screen passes.",
    {},
    Keys(kTransitionSetKeys),
    {}};

int Transition::display(lua_State* L)
{
    Draw(lua_gettop(L) >= 2 && IsKey(L, 2, "blend"));
    return 0;
}

void Transition::Draw(bool blend)
{
    // The textures are for this display only, drawn or not.
    if (!IsDrawing())
    {
        m_nUsed = 0;
        return;
    }
    {
        BlendScope blending(blend);
        for (Int32U i = 0; i < m_nUsed; ++i)
        {
            glActiveTexture(GL_TEXTURE0 + i);
            m_samplers[i].texture->Bind();
            // Errors are checked once, after the state is put back.
            if (m_pShader != nullptr)
                glUniform1i(m_pShader->FindUniformLocation(m_samplers[i].name.GetBuffer()),
                            GLint(i));
        }
        {
            FullScreenScope fullScreen;
            if (m_pShader != nullptr)
                DrawUnitQuad();
            else
            {
                // Every unit gets coordinates over its whole texture (texels for rectangle ones).
                static const Float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                glBegin(GL_QUADS);
                for (const auto& corner : corners)
                {
                    for (Int32U i = 0; i < m_nUsed; ++i)
                    {
                        Float s, t;
                        m_samplers[i].texture->GetTexCoordExtent(s, t);
                        glMultiTexCoord2f(GL_TEXTURE0 + i, corner[0] * s, corner[1] * t);
                    }
                    glVertex2f(corner[0], corner[1]);
                }
                glEnd();
            }
        }
        for (Int32U i = 0; i < m_nUsed; ++i)
        {
            glActiveTexture(GL_TEXTURE0 + i);
            m_samplers[i].texture->Unbind();
        }
        glActiveTexture(GL_TEXTURE0);
    }
    m_nUsed = 0;
    CheckOpenGLError();
}
