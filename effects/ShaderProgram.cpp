// The shader entry points of OpenGL 2.0; their handles are the ones the uniform functions take.
#include "effects/ShaderProgram.h"

#include "core/Exception.h"
#include "display/OpenGL.h"
#include "effects/CheckOpenGLError.h"
#include "effects/Drawing.h"
#include "effects/EffectArguments.h"

namespace
{
// The driver's logs are read into a buffer of this size, so a message carries at most 2047
// characters of them.
const GLsizei kLogSize = 2048;

GLuint CompileShader(GLenum kind, const String& source, char* log)
{
    const GLuint shader = glCreateShader(kind);
    // The stage ends the text as a comment line (the lines of the driver's messages stay the
    // source's). Mesa's shader cache knows a source by its text alone: a text once compiled for
    // the other stage passed this compile unchecked, and the link then read freed memory (a
    // fragment shader named as the vertex shader of a program).
    const GLchar* texts[2] = {source.GetBuffer(), kind == GL_VERTEX_SHADER
                                                      ? "\n// vertex shader\n"
                                                      : "\n// fragment shader\n"};
    glShaderSource(shader, 2, texts, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE)
    {
        log[0] = 0;
        glGetShaderInfoLog(shader, kLogSize, nullptr, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

ShaderProgram::~ShaderProgram()
{
    Release();
}

void ShaderProgram::Release()
{
    if (m_nProgram != 0)
        glDeleteProgram(m_nProgram);
    m_nProgram = 0;
}

void ShaderProgram::Build(const String& vertexSource, const String& fragmentSource)
{
    Release();
    char log[kLogSize];

    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
    if (vs == 0)
        throw RunTimeException(String("Vertex shader compilation failed : ") + log);
    const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (fs == 0)
    {
        glDeleteShader(vs);
        throw RunTimeException(String("Pixel shader compilation failed : ") + log);
    }

    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // They live on while attached and go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    glLinkProgram(program);
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        log[0] = 0;
        glGetProgramInfoLog(program, kLogSize, nullptr, log);
        glDeleteProgram(program);
        throw RunTimeException(String("Shader program link failed : ") + log);
    }
    m_nProgram = program;
    CheckOpenGLError();
}

int ShaderProgram::FindUniformLocation(const char* name) const
{
    return glGetUniformLocation(m_nProgram, name);
}

int ShaderProgram::GetUniformLocation(const char* name) const
{
    const int location = FindUniformLocation(name);
    CheckOpenGLError();
    return location;
}

void ShaderProgram::Enable()
{
    if (!IsDrawing())
        return;
    glUseProgram(m_nProgram);
    CheckOpenGLError();
}

void ShaderProgram::Disable()
{
    if (!IsDrawing())
        return;
    glUseProgram(0);
    CheckOpenGLError();
}

void ShaderProgram::SetUniform(lua_State* L)
{
    const char* name = luaL_checklstring(L, 2, nullptr);
    luaL_checklstring(L, 3, nullptr);
    // Without drawing, the arguments are still checked as they would be.
    const bool drawing = IsDrawing();
    const int location = drawing ? GetUniformLocation(name) : -1;
    if (IsKey(L, 3, "Float") || IsKey(L, 3, "float"))
    {
        const GLfloat value = static_cast<GLfloat>(luaL_checknumber(L, 4));
        if (!drawing)
            return;
        glUniform1f(location, value);
        CheckOpenGLError();
    }
    else if (IsKey(L, 3, "Vector3Df"))
    {
        const Vector3Df v = GetVector3Argument(L, 4);
        if (!drawing)
            return;
        const GLfloat values[3] = {v.x, v.y, v.z};
        glUniform3fv(location, 1, values);
        CheckOpenGLError();
    }
    else if (IsKey(L, 3, "Vector4Df"))
    {
        // Four floats are read only out of a vector that has four.
        int components = 0;
        const float* v = GetVectorArgument(L, 4, &components);
        if (v == nullptr || components != 4)
            luaL_argerror(L, 4, "Vector4Df expected");
        if (!drawing)
            return;
        glUniform4fv(location, 1, v);
        CheckOpenGLError();
    }
}

namespace
{
constexpr EffectKey kEnable = {"enable",
                               ValueType::None,
                               0,
                               nullptr,
                               nullptr,
                               "use the program for what is drawn next",
                               EnableKey<ShaderProgram>};
constexpr EffectKey kDisable = {"disable",
                                ValueType::None,
                                0,
                                nullptr,
                                nullptr,
                                "back to the fixed-function pipeline",
                                DisableKey<ShaderProgram>};
const EffectKey kShaderProgramActionKeys[] = {kEnable, kDisable};
const EffectKey kShaderProgramSetKeys[] = {
    {"uniform", ValueType::Custom, 0,
     "name, \"float\" (or \"Float\") and a number, or \"Vector3Df\" / \"Vector4Df\" and a vector",
     nullptr, "sets a uniform of the program in use (enable it first); other types set nothing",
     [](Effect& effect, lua_State* L, const ParameterValue&) {
         static_cast<ShaderProgram&>(effect).SetUniform(L);
         return 0;
     }},
    kEnable,
    kDisable,
};
const EffectKey kShaderProgramGetKeys[] = {
    {"this", ValueType::None, 0, nullptr, nullptr,
     "the program's handle (a light userdata) for Transition; the program itself works as well",
     PushEffectHandle},
};
} // namespace

const EffectKeys ShaderProgram::s_keys = {
    "Shader",
    "A GLSL program of a vertex and a fragment shader, switched on around what it shades.",
    Keys(kShaderProgramActionKeys), Keys(kShaderProgramSetKeys), Keys(kShaderProgramGetKeys)};

int ShaderProgram::display(lua_State*)
{
    return 0;
}
