#include "effects/OffscreenRender.h"

#include "effects/CheckOpenGLError.h"
#include "effects/EffectArguments.h"

OffscreenRender::OffscreenRender(Int32 width, Int32 height, bool clear)
    : m_target(width, height, true, clear)
{
}

OffscreenRender::~OffscreenRender() = default;

void OffscreenRender::Enable(const Vector3Df* clearColour)
{
    if (clearColour != nullptr)
    {
        const Float rgba[4] = {clearColour->x, clearColour->y, clearColour->z, 0.0f};
        m_target.Bind(rgba);
    }
    else
        m_target.Bind(nullptr);
    CheckOpenGLError();
}

void OffscreenRender::Disable()
{
    m_target.Unbind();
    CheckOpenGLError();
}

int OffscreenRender::action(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n < 1)
        return 0;
    if (IsKey(L, 1, "enable"))
    {
        if (n >= 2)
        {
            const Vector3Df colour = GetVector3Argument(L, 2);
            Enable(&colour);
        }
        else
            Enable(nullptr);
    }
    else if (IsKey(L, 1, "disable"))
        Disable();
    return 0;
}

int OffscreenRender::get(lua_State* L)
{
    if (!IsKey(L, 1, "texture"))
        return 0;
    lua_pushlightuserdata(L, static_cast<Effect*>(&m_target.GetTexture()));
    return 1;
}

int OffscreenRender::display(lua_State*)
{
    return 0;
}
