// A GLSL program of one vertex and one fragment shader. Scripts switch it on around what it
// should shade and set its uniforms by name while it is in use; Transition reads its sampler
// locations through get("this").
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "script/Effect.h"

class ShaderProgram : public Effect
{
public:
    ShaderProgram() = default;
    ~ShaderProgram() override;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles both sources and links them. Throws RunTimeException with the driver's log on
    // a compile error ("Vertex shader compilation failed : ", "Pixel shader compilation
    // failed : ") or a link error ("Shader program link failed : "); no GL object is left.
    void Build(const String& vertexSource, const String& fragmentSource);

    // -1 when the program has no such active uniform. Checks for GL errors.
    int GetUniformLocation(const char* name) const;
    // The same without the error check, for callers that check once after drawing.
    int FindUniformLocation(const char* name) const;

    void Enable();
    void Disable();

    // action("enable" | "disable"); set("uniform", name, "Float" | "float" | "Vector3Df" |
    // "Vector4Df", value), and set("enable" | "disable") as action; get("this").
    const EffectKeys* GetKeys() const override { return &s_keys; }
    int display(lua_State* L) override;
    static const EffectKeys s_keys;

    // set("uniform", ...) with the name at index 2, the type at 3 and the value at 4.
    void SetUniform(lua_State* L);

    Int32U GetProgram() const { return m_nProgram; }

private:
    void Release();

    Int32U m_nProgram = 0;
};
