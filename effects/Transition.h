// One full-screen quad with any number of textures on consecutive texture units, optionally
// through a shader program whose samplers it points at those units: cross-fades and wipes
// between render targets, and full-screen shader passes. The shader is kept across frames;
// the textures are forgotten after every display.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "script/Effect.h"

class ShaderProgram;
class Texture;

class Transition : public Effect
{
public:
    Transition() = default;
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    // set("shader", shader): a Shader effect or its get("this"); a value that is no userdata
    // removes the shader. set("texture", sampler name, texture): appends a Texture or an
    // OffscreenRender's texture (the effect, or texture:get("this") / target:get("texture")).
    // Anything that is no live effect of those kinds is a script argument error.
    const EffectKeys* GetKeys() const override { return &s_keys; }
    static const EffectKeys s_keys;
    // display(context [, "blend"]).
    int display(lua_State* L) override;

    void SetShader(ShaderProgram* shader) { m_pShader = shader; }
    ShaderProgram* GetShader() const { return m_pShader; }
    void AddTexture(const char* name, Texture* texture);
    Int32U GetTextureCount() const { return m_nUsed; }
    // Draws the quad with the textures added since the last draw, then forgets them.
    void Draw(bool blend);

private:
    struct Sampler
    {
        String name;
        Texture* texture = nullptr;
    };

    ShaderProgram* m_pShader = nullptr;
    // In order, duplicates kept. Slots are reused from frame to frame, so a warm frame that
    // sets the same names again allocates nothing.
    Vector<Sampler> m_samplers;
    Int32U m_nUsed = 0;
};
