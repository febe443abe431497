// libFuzzer target: scripts against the demo classes and every effect kind, in a real GL context
// (SDL's offscreen driver) inside a started engine application, with the intro's script state
// and resources. An input is either
//   - a program of steps: create an effect of a registered kind, then action, set, get or
//     display effects, with the keys their kinds declare (now and then any other) and values
//     from a pool (numbers at the edges, NaN, texts, resource names, colour schemes, LuaWrapper
//     objects, effects and their handles, nil, tables, functions), mostly of the type the key
//     or argument reads; calls of the other demo classes' methods; collections, finalizers and
//     deletions in between; or
//   - "--lua" and a line break, then a Lua chunk run in the same prepared state, and its frame
//     function for a few frames (the seed corpus holds scenes of the benchmarks and tests in
//     this form).
// A fatal engine error ends an input as it ends the intro. A sanitizer report or a signal is a
// finding.
#include "application/EngineApplication.h"
#include "application/Entry.h"
#include "core/Exception.h"
#include "demo/DemoScripting.h"
#include "display/DisplayContext.h"
#include "display/DisplayContextLock.h"
#include "display/OpenGL.h"
#include "display/VideoSubsystem.h"
#include "files/Directory.h"
#include "resources/ResourceManager.h"
#include "resources/ShaderLoader.h"
#include "resources/TextureLoader.h"
#include "script/ColorScheme.h"
#include "script/DemoClasses.h"
#include "script/DemoContext.h"
#include "script/Effect.h"
#include "script/EffectFactory.h"
#include "script/EffectParameters.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "support/ScriptFuzzing.h"

#include <lua.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef CORVALIS_FUZZ_DATA_DIR
#define CORVALIS_FUZZ_DATA_DIR "data"
#endif

namespace
{
const Int32U kWidth = 64;
const Int32U kHeight = 48;

class FuzzApplication : public EngineApplication
{
public:
    explicit FuzzApplication(ArgumentList* arguments) : EngineApplication(arguments) {}
    void GetWindowConfiguration(WindowConfiguration& configuration) override
    {
        EngineApplication::GetWindowConfiguration(configuration);
        configuration.SetTitle("Effects fuzzing");
        configuration.SetSize(kWidth, kHeight);
    }
};

FuzzApplication* g_pApplication = nullptr;

std::string g_dataFolder;

// Every key any kind declares, for keys asked of the wrong kind.
std::vector<const char*> g_allKeys;

// The engine application, started once: a window and a current context for every input, the
// intro's resources and effect kinds.
bool Start()
{
    static bool tried = false;
    if (tried)
        return g_pApplication != nullptr;
    tried = true;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    RequestVideoDriver("offscreen");
    // The intro's data folder (data.wdt, the font). The working directory stays as it is:
    // libFuzzer writes its corpus and findings relative to it.
    const char* data = std::getenv("CORVALIS_FUZZ_DATA");
    g_dataFolder = data != nullptr ? data : CORVALIS_FUZZ_DATA_DIR;
    if (access((g_dataFolder + "/data.wdt").c_str(), R_OK) != 0)
    {
        std::fprintf(stderr, "no data.wdt in %s (CORVALIS_FUZZ_DATA names the data folder)\n",
                     g_dataFolder.c_str());
        return false;
    }
    static ArgumentList arguments;
    auto* app = new FuzzApplication(&arguments);
    g_pRunningApplication = app;
    if (!app->Parse())
    {
        std::fprintf(stderr, "the engine application did not start\n");
        return false;
    }
    RegisterDemoEffectKinds();
    for (Int32U k = 0; k < EffectFactory::GetKindCount(); ++k)
    {
        const EffectKeys* keys = EffectFactory::GetKind(k).keys;
        if (keys == nullptr)
            continue;
        for (const KeyList* list : {&keys->action, &keys->set, &keys->get})
            for (Int32U i = 0; i < list->count; ++i)
                g_allKeys.push_back(list->keys[i].name);
    }
    g_pApplication = app;
    return true;
}

// The intro's resources: its archive and loaders. Set up for each input and cleared after it,
// so each input starts from the same state and a finding replays alone.
void OpenResources()
{
    ResourceManagerContent& resources = ResourceManager::Instance();
    resources.SetDirectory(Directory((g_dataFolder + "/data.wdt").c_str()));
    resources.GetLoaders().AddUnique(new TextureLoader(GetDemoTextureFactory()));
    resources.GetLoaders().AddUnique(new ShaderLoader());
}

// The baseline GL state a frame starts from.
void ResetFrameState()
{
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// The pools by type, the script operations, the keeper of results and a method caller. Returns
// P, E, ops, keep, call: P holds the pools (P.any everything), E the effect objects (the
// receivers of effect steps).
const char kPrelude[] = R"(
local W = LuaWrapper
local P = {numbers = {}, texts = {}, vec3 = {}, vec4 = {}, quats = {}, schemes = {},
           effects = {}, any = {}}
local E = {}
local kMaxPool, kMaxText = 64, 4096
local function put(name, v, slot)
  local p = P[name]
  if #p < kMaxPool then p[#p + 1] = v else p[1 + (slot or 0) % #p] = v end
end
local function keep(v, slot)
  local t = type(v)
  if t == 'number' then put('numbers', v, slot)
  elseif t == 'string' then
    if #v > kMaxText then return end
    put('texts', v, slot)
  elseif t == 'lightuserdata' then put('effects', v, slot)
  elseif t == 'userdata' then
    local m = getmetatable(v)
    if m == Effect then
      put('effects', v, slot)
      if #E < kMaxPool then E[#E + 1] = v else E[1 + (slot or 0) % #E] = v end
    elseif m == ColorScheme then put('schemes', v, slot)
    else
      local ty = swig_type(v)
      if ty == '_p_Vector3Df' then put('vec3', v, slot)
      elseif ty == '_p_Vector4Df' then put('vec4', v, slot)
      elseif ty == '_p_Quaternionf' then put('quats', v, slot) end
    end
  end
  put('any', v, slot)
end
for _, n in ipairs{0, -0.0, 1, -1, 0.5, 2, 3, 7, 16, 64, 100, 255, 256, 4096, 2^31 - 1, 2^31,
                   -2^31, 2^53, 1e308, -1e308, 1e-310, 1/0, -1/0, 0/0} do
  keep(n)
end
for _, s in ipairs{'', 'x', 'hello', string.rep('t', 300), 'Hello, World\n', '\0',
                   'textures/corvalis.png', 'textures/logo.png', 'textures/card.png', 'textures/.*',
                   'shaders/plain.vs', 'shaders/plain.ps', 'shaders/plasma.ps', 'shaders/ripple.ps',
                   'shaders/fullscreen.vs', 'shaders/screen.vs', 'shaders/wipe.ps',
                   DATA .. '/DejaVuSans-Bold.ttf', 'data/DejaVuSans-Bold.ttf', 'DejaVu Sans',
                   'missing.png', 'uTime', 'uTexture'} do
  keep(s)
end
keep(true) keep(false) keep({}) keep({1, 2}) keep(print) keep(function(...) return ... end)
keep(coroutine.create(function() end)) keep(newproxy(true))
keep(W.Vector3Df(0.5, 1, 0)) keep(W.Vector3Df(0, 0, 0)) keep(W.Vector3Df(1e30, -1e30, 0/0))
keep(W.Vector4Df(1, 0, 1, 1)) keep(W.Vector4Df(0, 0, 0, 0)) keep(W.Quaternionf())
keep(W.Quaternionf(0, 0, 0, 0)) keep(W.String('s')) keep(W.Matrix4x4f()) keep(W.Reference3Df())
local empty = W.Vector3Df(1, 1, 1) W.delete_Vector3Df(empty) keep(empty)
local s = ColorScheme() s:push(W.Vector3Df(1, 0, 0)) s:push(W.Vector4Df(0, 1, 0, 1)) keep(s)
keep(ColorScheme())
do local gone = ColorScheme() gone:push(W.Vector3Df(0, 0, 1)) keep(gone) end
factory = EffectFactory()
keep(factory)
local function any(slot) local a = P.any return a[1 + (slot or 0) % #a] end
local ops = {
  function() collectgarbage() end,
  function() collectgarbage('step') end,
  function(n) collectgarbage('setpause', tonumber(n) or 0) end,
  -- a finalizer that calls a method of its arguments later
  function(f, a, b, c)
    local p = newproxy(true)
    getmetatable(p).__gc = function() if type(f) == 'function' then f(a, b, c) end end
  end,
  function(o, k, v)
    local p = newproxy(true)
    getmetatable(p).__gc = function() o:set(k, v) end
  end,
  -- deletions and collectors called by hand
  function(v) local m = getmetatable(v) if type(m) == 'table' and m.__gc then m.__gc(v) end end,
  function(v) local ty = swig_type(v) if ty then W['delete_' .. ty:sub(4)](v) end end,
  -- schemes
  function(a, b) local c = ColorScheme() c:push(a) c:push(b) return c end,
  function(c, a) c:push(a) return c end,
  function(a) return tostring(a) end,
  function(a, b) return a + b end,
  function(a, b) return a .. b end,
  function(e, k) return e:get(k) end,
}
-- A method by name, so a receiver of any type is a script error rather than a failed lookup.
local function call(o, name, ...) return o[name](o, ...) end
return P, E, ops, keep, call
)";

// Pools by value type, as the prelude names them.
const char* PoolOf(ValueType type)
{
    switch (type)
    {
    case ValueType::Float:
    case ValueType::Number:
    case ValueType::Integer:
        return "numbers";
    case ValueType::Vector3:
        return "vec3";
    case ValueType::Vector4:
        return "vec4";
    case ValueType::Quaternion:
        return "quats";
    case ValueType::Scheme:
        return "schemes";
    case ValueType::Effect:
    case ValueType::EffectOrNil:
        return "effects";
    case ValueType::Text:
        return "texts";
    default:
        return "any";
    }
}

const int kMaxSteps = 120;
const double kCallSeconds = 0.5;
const double kInputSeconds = 8.0;
const std::size_t kMemoryLimit = std::size_t(256) << 20;

void Open(lua_State* L)
{
    OpenDemoLibraries(L);
    RegisterDemoClasses(L);
    lua_settop(L, 0);
    fuzzing::FitForFuzzing(L);
}

// The program's view of the state: the prelude's results at fixed indices.
struct Program
{
    ScriptHost& host;
    DemoContext& context;
    fuzzing::Reader& in;
    lua_State* L;
    static const int kPools = 1, kEffects = 2, kOps = 3, kKeep = 4, kCall = 5;

    // Pushes a value from the pool named, or now and then (one in sixteen) anything: nil, the
    // context, any value.
    void PushValue(const char* pool)
    {
        const unsigned choice = in.Byte();
        const unsigned pick = in.Byte();
        if (choice == 255)
        {
            lua_pushnil(L);
            return;
        }
        if (choice == 254)
        {
            lua_getglobal(L, "ctx");
            return;
        }
        lua_getfield(L, kPools, choice < 240 ? pool : "any");
        const int size = int(lua_objlen(L, -1));
        if (size == 0)
            lua_pushnil(L);
        else
            lua_rawgeti(L, -1, 1 + int(pick % unsigned(size)));
        lua_remove(L, -2);
    }

    // factory:create(kind, arguments of the kind's types, sometimes one too few or too many)
    int Create()
    {
        const EffectKind& kind = EffectFactory::GetKind(in.Byte() % EffectFactory::GetKindCount());
        lua_pushvalue(L, kCall);
        lua_getglobal(L, "factory");
        lua_pushliteral(L, "create");
        lua_pushstring(L, kind.name);
        const unsigned shape = in.Byte();
        int count = int(kind.argumentCount);
        if (shape % 8 == 0 && count > 0)
            --count;
        else if (shape % 8 == 1)
            ++count;
        for (int a = 0; a < count; ++a)
            PushValue(a < int(kind.argumentCount) ? PoolOf(kind.arguments[a].type) : "any");
        return 3 + count;
    }

    // effect:action/set/get(key, values) with a key of the effect's kind (or any key)
    int KeyStep(KeyOperation operation)
    {
        static const char* const kMethod[] = {"action", "set", "get"};
        lua_pushvalue(L, kCall);
        Effect* effect = nullptr;
        if (!PushReceiver(effect))
            return -1;
        lua_pushstring(L, kMethod[int(operation)]);
        const EffectKeys* keys = effect != nullptr ? effect->GetKeys() : nullptr;
        const KeyList* list = keys != nullptr ? &keys->Of(operation) : nullptr;
        const unsigned pick = in.Byte();
        const unsigned shape = in.Byte();
        if (list != nullptr && list->count > 0 && pick < 224)
        {
            const EffectKey& key = list->keys[pick % list->count];
            lua_pushstring(L, key.name);
            int count = key.needed;
            if (shape % 8 == 0 && count > 0)
                --count;
            else if (shape % 8 == 1)
                ++count;
            for (int v = 0; v < count; ++v)
                PushValue(v < key.needed ? PoolOf(key.type) : "any");
            return 3 + count;
        }
        if (pick < 250 && !g_allKeys.empty())
            lua_pushstring(L, g_allKeys[pick % g_allKeys.size()]);
        else
            PushValue("any");
        const int count = int(shape % 4);
        for (int v = 0; v < count; ++v)
            PushValue("any");
        return 3 + count;
    }

    // effect:display(ctx), the context advanced by up to two seconds
    int Display()
    {
        lua_pushvalue(L, kCall);
        Effect* effect = nullptr;
        if (!PushReceiver(effect))
            return -1;
        lua_pushliteral(L, "display");
        context.SetDeltaTime((in.Byte() % 64) / 32.0);
        context.SetElapsedTime(context.GetElapsedTime() + context.GetDeltaTime());
        lua_getglobal(L, "ctx");
        return 3;
    }

    // A method of the context or of a colour scheme, with any values
    int DemoMethod()
    {
        const unsigned pick = in.Byte();
        lua_pushvalue(L, kCall);
        if (pick % 2 == 0)
        {
            int n = 0;
            while (DemoContext::s_methods[n].name != nullptr)
                ++n;
            lua_getglobal(L, "ctx");
            lua_pushstring(L, DemoContext::s_methods[(pick / 2) % unsigned(n)].name);
        }
        else
        {
            PushValue("schemes");
            lua_pushliteral(L, "push");
        }
        const int count = int(in.Byte() % 3);
        for (int v = 0; v < count; ++v)
            PushValue((pick / 2) % 4 == 0 ? "any" : "vec4");
        return 2 + count;
    }

    int Operation()
    {
        lua_rawgeti(L, kOps, 1 + int(in.Byte() % unsigned(lua_objlen(L, kOps))));
        const int count = int(in.Byte() % 4);
        for (int v = 0; v < count; ++v)
            PushValue("any");
        return count;
    }

    // The effect object a step acts on, and its effect (null once deleted); false when there
    // is none yet.
    bool PushReceiver(Effect*& effect)
    {
        const int size = int(lua_objlen(L, kEffects));
        const unsigned pick = in.Byte();
        if (size == 0)
            return false;
        lua_rawgeti(L, kEffects, 1 + int(pick % unsigned(size)));
        effect = nullptr;
        if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1))
        {
            luaL_getmetatable(L, Effect::s_className);
            if (lua_rawequal(L, -1, -2))
                effect = *static_cast<Effect**>(lua_touserdata(L, -3));
            lua_pop(L, 2);
        }
        return true;
    }

    void Run()
    {
        const auto start = std::chrono::steady_clock::now();
        for (int step = 0; step < kMaxSteps && in.More(); ++step)
        {
            if (std::chrono::steady_clock::now() - start >
                std::chrono::duration<double>(kInputSeconds))
                break;
            const int base = lua_gettop(L);
            const unsigned op = in.Byte();
            int arguments = -1;
            switch (op % 8)
            {
            case 0:
                arguments = Create();
                break;
            case 1:
                arguments = KeyStep(KeyOperation::Set);
                break;
            case 2:
                arguments = KeyStep(KeyOperation::Get);
                break;
            case 3:
                arguments = KeyStep(KeyOperation::Action);
                break;
            case 4:
            case 5:
                arguments = Display();
                break;
            case 6:
                arguments = DemoMethod();
                break;
            default:
                arguments = Operation();
                break;
            }
            if (arguments < 0)
            {
                lua_settop(L, base);
                continue;
            }
            fuzzing::Trace(L, arguments);
            const int status = host.Call(arguments, LUA_MULTRET);
            fuzzing::Report(L, status, "step");
            if (status == 0)
            {
                // Up to two results join the pools.
                for (int r = base + 1, last = lua_gettop(L); r <= last && r <= base + 2; ++r)
                {
                    lua_pushvalue(L, kKeep);
                    lua_pushvalue(L, r);
                    lua_pushinteger(L, lua_Integer(op / 8 + r));
                    fuzzing::Report(L, host.Call(2, 0), "keep");
                }
            }
            lua_settop(L, base);
        }
    }
};

// A scene: the chunk, then a few frames of its frame function.
void RunScene(ScriptHost& host, DemoContext& context, const std::uint8_t* data, std::size_t size)
{
    lua_State* L = host.GetState();
    int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(data), size, "=input");
    if (status == 0)
        status = host.Call(0, 0);
    fuzzing::Report(L, status, "input");
    for (int frame = 0; status == 0 && frame < 3; ++frame)
    {
        lua_getglobal(L, "frame");
        if (!lua_isfunction(L, -1))
            break;
        context.SetDeltaTime(0.04);
        context.SetElapsedTime(0.04 * frame);
        lua_getglobal(L, "ctx");
        status = host.Call(1, 0);
        fuzzing::Report(L, status, "frame");
    }
}

void RunInput(const std::uint8_t* data, std::size_t size)
{
    DemoContext context;
    ScriptHost host(Open);
    lua_State* L = host.GetState();
    fuzzing::MemoryCeiling::Apply(L, kMemoryLimit);
    host.SetTimeLimit(kCallSeconds);
    ScriptBinding<DemoContext>::Push(L, &context, false);
    lua_setglobal(L, "ctx");
    lua_pushstring(L, g_dataFolder.c_str());
    lua_setglobal(L, "DATA");
    if (luaL_loadbuffer(L, kPrelude, sizeof kPrelude - 1, "=prelude") != 0 || host.Call(0, 5) != 0)
    {
        std::fprintf(stderr, "the prelude failed: %s\n", lua_tostring(L, -1));
        std::abort();
    }
    static const char kText[] = "--lua\n";
    if (size >= sizeof kText - 1 && std::memcmp(data, kText, sizeof kText - 1) == 0)
        RunScene(host, context, data, size);
    else
    {
        fuzzing::Reader in{data, size};
        Program program{host, context, in, L};
        program.Run();
    }
    // The state closes while the context it was handed is alive, as in the intro.
    host.Close();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!Start())
        std::abort();
    DisplayContextLock lock(*g_pApplication->GetContext());
    ResetFrameState();
    OpenResources();
    try
    {
        RunInput(data, size);
    }
    catch (const Exception& e)
    {
        // A fatal engine error: the end the intro would take.
        if (fuzzing::Verbose())
            std::fprintf(stderr, "engine error: %s\n", e.GetMessage().GetBuffer());
    }
    catch (const std::exception& e)
    {
        if (fuzzing::Verbose())
            std::fprintf(stderr, "engine error: %s\n", e.what());
    }
    // What the scripts created and loaded goes while the context is current, as at the intro's
    // end.
    EffectFactory::DeleteCreatedEffects();
    ResourceManager::Instance().Clear();
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return 0;
}
