// Effects run the way the demo runs them: inside a started engine application (window, GL
// context current on the main thread, the process-wide application pointer set), driven from
// C++ or from scripts through a real host. One application serves the whole test program.
#pragma once

#include "application/EngineApplication.h"
#include "application/Entry.h"
#include "core/Exception.h"
#include "display/OpenGL.h"
#include "script/DemoClasses.h"
#include "script/DemoContext.h"
#include "script/Effect.h"
#include "script/EffectFactory.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"
#include "support/RunChunk.h"
#include "effects/EffectKinds.h"
#include "resources/DecodedImage.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

const Int32U kWindowWidth = 160;
const Int32U kWindowHeight = 120;

class EffectsTestApplication : public EngineApplication
{
public:
    explicit EffectsTestApplication(ArgumentList* arguments) : EngineApplication(arguments) {}

    void GetWindowConfiguration(WindowConfiguration& configuration) override
    {
        EngineApplication::GetWindowConfiguration(configuration);
        configuration.SetTitle("Effects Test");
        configuration.SetSize(kWindowWidth, kWindowHeight);
    }
};

// The application of this test program, null until started.
inline EffectsTestApplication*& TestApplicationSlot()
{
    static EffectsTestApplication* application = nullptr;
    return application;
}

// Starts the application on first use; EffectsTestEnvironment.cpp ends it after the last test.
inline EffectsTestApplication* RunningTestApplication()
{
    static ArgumentList arguments;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        auto* app = new EffectsTestApplication(&arguments);
        g_pRunningApplication = app;
        if (app->Parse())
            TestApplicationSlot() = app;
        else
        {
            g_pRunningApplication = nullptr;
            delete app;
        }
    }
    return TestApplicationSlot();
}

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline bool Near(const Rgb& a, const Rgb& b, int tolerance = 1)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// An 8-bit image as the PNG decoder delivers it: rows bottom first, tightly packed.
inline DecodedImage MakeImage(Int32U width, Int32U height, bool alpha,
                              const std::function<Rgb(Int32U x, Int32U y)>& pixel)
{
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.bitDepth = 8;
    image.format = alpha ? g_nImageFormatRGBA : g_nImageFormatRGB;
    image.components = alpha ? 4 : 3;
    image.rowBytes = width * image.components;
    image.pixels.reset(new Byte[std::size_t(image.rowBytes) * height]);
    for (Int32U y = 0; y < height; ++y)
        for (Int32U x = 0; x < width; ++x)
        {
            Byte* p = image.pixels.get() + std::size_t(y) * image.rowBytes + x * image.components;
            const Rgb c = pixel(x, y);
            p[0] = Byte(c.r), p[1] = Byte(c.g), p[2] = Byte(c.b);
            if (alpha)
                p[3] = 255;
        }
    return image;
}

class EffectsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(RunningTestApplication(), nullptr) << "the engine application did not start";
        // The frame step's baseline state.
        glViewport(0, 0, kWindowWidth, kWindowHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        while (glGetError() != GL_NO_ERROR)
        {
        }
    }

    static void Clear(const Rgb& colour)
    {
        glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The whole back buffer, bottom row first.
    static std::vector<Rgb> ReadFrame()
    {
        std::vector<unsigned char> bytes(kWindowWidth * kWindowHeight * 3);
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWindowWidth, kWindowHeight, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
        std::vector<Rgb> frame;
        for (std::size_t i = 0; i < bytes.size(); i += 3)
            frame.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
        return frame;
    }

    static Rgb At(const std::vector<Rgb>& frame, Int32U x, Int32U y)
    {
        return frame[std::size_t(y) * kWindowWidth + x];
    }

    static int Count(const std::vector<Rgb>& frame, const Rgb& colour)
    {
        int n = 0;
        for (const Rgb& c : frame)
            n += Near(c, colour, 2) ? 1 : 0;
        return n;
    }
};

// A fixture with a script host holding the demo classes and the effect kinds, and a DemoContext
// in the global ctx.
class ScriptedEffectsFixture : public EffectsFixture
{
protected:
    // As the demo opens its state: libraries, the engine module, then the demo classes.
    static void Open(lua_State* L)
    {
        luaL_openlibs(L);
        luaopen_LuaWrapper(L);
        lua_settop(L, 0);
        RegisterDemoClasses(L);
    }

    void SetUp() override
    {
        EffectsFixture::SetUp();
        RegisterEffectKinds();
        host = std::make_unique<ScriptHost>(Open);
        L = host->GetState();
        ScriptBinding<DemoContext>::Push(L, &context, false);
        lua_setglobal(L, "ctx");
    }

    // The state goes first, then what its scripts created, while the context is current.
    void TearDown() override
    {
        host.reset();
        EffectFactory::DeleteCreatedEffects();
    }

    void Run(const std::string& chunk)
    {
        int status = host->RunString(chunk.c_str(), "test");
        ASSERT_EQ(status, 0) << lua_tostring(L, -1) << "\nin: " << chunk;
    }

    // The message of the engine exception the chunk ends with, or "" when it ends without one.
    std::string EngineError(const std::string& chunk) { return EngineErrorOf(*host, chunk); }

    // The message of the script error the chunk raises, or "<no error>".
    std::string ScriptError(const std::string& chunk)
    {
        Run("ok, message = pcall(function() " + chunk + " end)");
        lua_getglobal(L, "message");
        std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<no error>";
        lua_pop(L, 1);
        return message;
    }

    double Number(const char* global)
    {
        lua_getglobal(L, global);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    template <class T>
    T* EffectAt(const char* global)
    {
        lua_getglobal(L, global);
        T* effect = dynamic_cast<T*>(ScriptBinding<Effect>::Check(L, -1));
        lua_pop(L, 1);
        return effect;
    }

    DemoContext context;
    std::unique_ptr<ScriptHost> host;
    lua_State* L = nullptr;
};
