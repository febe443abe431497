// Shared by the tests of shaders, render targets, motion blur, glow and transitions: a script
// host whose resource manager reads shader sources from a scratch folder, reading a texture
// back, and the common GL baseline every effect must leave behind.
#pragma once

#include "EffectsFixture.h"
#include "support/FileFixtures.h"

#include "display/OpenGL.h"
#include "effects/Texture.h"
#include "files/Directory.h"
#include "resources/ResourceManager.h"
#include "resources/ShaderLoader.h"

#include <utility>

struct Rgba
{
    int r, g, b, a;
};

// Sources the tests build programs from. The quad shaders see the unit square of the effects'
// full-screen quads as uv.
inline const std::vector<std::pair<std::string, std::string>>& TestShaderSources()
{
    static const std::vector<std::pair<std::string, std::string>> sources = {
        {"quad.vs", "varying vec2 uv;\n"
                    "void main() { uv = gl_Vertex.xy; gl_Position = ftransform(); }\n"},
        {"tint.ps", "uniform vec3 tint;\nuniform float level;\nuniform vec4 extra;\n"
                    "void main() { gl_FragColor = vec4(tint * level + extra.rgb, 1.0); }\n"},
        {"fade.ps",
         "uniform sampler2D first;\nuniform sampler2D second;\n"
         "uniform float mixing;\nvarying vec2 uv;\n"
         "void main() { gl_FragColor = vec4(mix(texture2D(first, uv).rgb,\n"
         "                                      texture2D(second, uv).rgb, mixing), 1.0); }\n"},
        // White on odd pixel columns of whatever it draws into, black on even ones.
        {"columns.ps", "void main() { gl_FragColor = vec4(vec3(mod(floor(gl_FragCoord.x), 2.0)),"
                       " 1.0); }\n"},
        {"halfred.ps", "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 0.5); }\n"},
        {"broken.vs", "void main() { gl_Position = ; }\n"},
        {"broken.ps", "void main() { gl_FragColor = vec4(1.0) +; }\n"},
        // Compiles, but a program needs a main to link.
        {"nomain.vs", "float twice(float x) { return 2.0 * x; }\n"},
    };
    return sources;
}

class PostEffectsFixture : public ScriptedEffectsFixture
{
protected:
    void SetUp() override
    {
        ScriptedEffectsFixture::SetUp();
        const std::string scratch = MakeTestScratchFolder(CORVALIS_BINARY_DIR "/test-tmp/effects");
        for (const auto& [name, text] : TestShaderSources())
            WriteBytes(scratch + "/" + name, text);
        ResourceManagerContent& manager = ResourceManager::Instance();
        manager.Clear();
        manager.SetDirectory(Directory(scratch.c_str()));
        manager.GetLoaders().AddUnique(new ShaderLoader());
        Run("V3 = LuaWrapper.Vector3Df ; V4 = LuaWrapper.Vector4Df ; f = EffectFactory()");
        // The default environment on the units ExpectBaseline looks at, whatever ran before.
        for (int unit = 3; unit >= 0; --unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
    }

    void TearDown() override
    {
        glUseProgram(0);
        ScriptedEffectsFixture::TearDown();
        ResourceManager::Instance().Clear();
    }

    // Level 0 of a texture, bottom row first.
    static std::vector<Rgba> ReadTexture(const Texture& texture)
    {
        std::vector<unsigned char> bytes(std::size_t(texture.GetWidth()) * texture.GetHeight() * 4);
        glFinish();
        glBindTexture(texture.GetTarget(), texture.GetName());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(texture.GetTarget(), 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        glBindTexture(texture.GetTarget(), 0);
        std::vector<Rgba> texels;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return texels;
    }

    // The state every effect assumes and puts back (texture units 0 to 3 looked at), with
    // the matrices as they were before the call and the window as drawing destination.
    static void ExpectBaseline(const GLfloat projection[16], const GLfloat modelview[16])
    {
        GLfloat p[16], m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(std::memcmp(p, projection, sizeof p), 0) << "projection";
        EXPECT_EQ(std::memcmp(m, modelview, sizeof m), 0) << "modelview";
        GLint value = -1;
        glGetIntegerv(GL_MATRIX_MODE, &value);
        EXPECT_EQ(value, GL_MODELVIEW);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0);
        for (int unit = 0; unit < 4; ++unit)
        {
            SCOPED_TRACE(testing::Message() << "texture unit " << unit);
            glActiveTexture(GL_TEXTURE0 + unit);
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
            EXPECT_FALSE(glIsEnabled(GL_TEXTURE_RECTANGLE_ARB));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
            EXPECT_EQ(value, 0);
            glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &value);
            EXPECT_EQ(value, 0);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
            EXPECT_EQ(value, GL_MODULATE);
        }
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &value);
        EXPECT_EQ(value, 0);
        glGetIntegerv(GL_CURRENT_PROGRAM, &value);
        EXPECT_EQ(value, 0);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], GLint(kWindowWidth));
        EXPECT_EQ(viewport[3], GLint(kWindowHeight));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};
