#include "effects/Transition.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"
#include "effects/GLState.h"
#include "effects/ShaderProgram.h"
#include "effects/Texture.h"

namespace
{
// The effect behind a handle from get("this") or get("texture"), of the wanted class. Every
// light userdata those hand out is an effect's address; anything else is refused rather than
// used as an object of the wrong kind.
template <class T>
T* HandleArgument(lua_State* L, int index, const char* expected)
{
    T* object = nullptr;
    if (lua_islightuserdata(L, index))
        object = dynamic_cast<T*>(static_cast<Effect*>(lua_touserdata(L, index)));
    if (object == nullptr)
        luaL_argerror(L, index, expected);
    return object;
}
} // namespace

void Transition::AddTexture(const char* name, Texture* texture)
{
    if (m_nUsed == m_samplers.GetSize())
        m_samplers.PushBack(Sampler());
    Sampler& sampler = m_samplers[m_nUsed++];
    sampler.name = name;
    sampler.texture = texture;
}

int Transition::set(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    if (IsKey(L, 1, "shader"))
    {
        if (lua_isuserdata(L, 2))
            m_pShader = HandleArgument<ShaderProgram>(L, 2, "shader handle expected (get(\"this\"))");
        else
            m_pShader = nullptr;
    }
    else if (IsKey(L, 1, "texture") && n >= 3)
    {
        const char* name = luaL_checklstring(L, 2, nullptr);
        Texture* texture = HandleArgument<Texture>(
            L, 3, "texture handle expected (get(\"this\") or get(\"texture\"))");
        AddTexture(name, texture);
    }
    return 0;
}

int Transition::display(lua_State* L)
{
    Draw(lua_gettop(L) >= 2 && IsKey(L, 2, "blend"));
    return 0;
}

void Transition::Draw(bool blend)
{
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
