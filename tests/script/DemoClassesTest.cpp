// The four demo classes as scripts see them, driven through a real host: layout, the factory's
// registry of kinds, DemoContext, ColorScheme arguments, identity and ownership of script
// objects, and what closing the state deletes.
#include "application/LoadingProgress.h"
#include "script/ColorScheme.h"
#include "script/DemoClasses.h"
#include "script/DemoContext.h"
#include "script/Effect.h"
#include "script/EffectFactory.h"
#include "script/LuaWrapper.h"
#include "script/ScriptHost.h"
#include "support/RunChunk.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

// Records the blocks handed back to the global heap while armed, so a test can see which
// objects closing the state deleted.
namespace
{
// A fixed array needs no heap memory, which matters because Record runs inside operator delete and
// a growing container would call back into these operators.
const int kMaxRecorded = 4096;
void* g_freed[kMaxRecorded];
std::atomic<int> g_freedCount{0};
std::atomic<bool> g_recordFrees{false};

// fetch_add hands out distinct slots when several threads free at once. The count keeps rising
// past kMaxRecorded while the surplus blocks are dropped, so readers must clamp it as WasFreed
// does.
void Record(void* block)
{
    if (block == nullptr || !g_recordFrees.load(std::memory_order_relaxed))
        return;
    int slot = g_freedCount.fetch_add(1);
    if (slot < kMaxRecorded)
        g_freed[slot] = block;
}

// Compares addresses without touching the memory, so the pointer may dangle. True means that a
// block starting at this address was freed while recording; it says nothing about a later reuse of
// the address.
bool WasFreed(const void* block)
{
    for (int i = 0; i < std::min(g_freedCount.load(), kMaxRecorded); ++i)
        if (g_freed[i] == block)
            return true;
    return false;
}
} // namespace

// Kept out of line: inlined into this file's own code, GCC pairs them up as a mismatch.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    // malloc(0) may return null, which would look like a failure here, so a zero size asks for one
    // byte.
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
// The nothrow forms return malloc's null instead of throwing, and still use malloc because
// operator delete below releases with free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}
__attribute__((noinline)) void operator delete(void* block) noexcept
{
    Record(block);
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    operator delete(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    operator delete(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    operator delete(block);
}

namespace
{
// g_sharedProbe counts itself here, so the number is not zero even when no test has made a probe;
// tests compare against a value read beforehand.
int g_probesAlive = 0;

// A kind of effect for these tests: reports what its methods received.
class ProbeEffect : public Effect
{
public:
    ProbeEffect() { ++g_probesAlive; }
    ~ProbeEffect() override { --g_probesAlive; }

    // display(...) returns its argument count and its first argument.
    int display(lua_State* L) override
    {
        // The count is taken before anything is pushed. Called without arguments, index 1 is the
        // count just pushed, so the result is 0 twice.
        const int n = lua_gettop(L);
        lua_pushnumber(L, n);
        lua_pushvalue(L, 1);
        return 2;
    }
    // action() throws an engine exception, as a failed GL check would.
    int action(lua_State*) override { throw OpenglException("invalid operation"); }
};

// Lives in static storage and must never be deleted, so the kinds returning it are registered with
// the extra true that keeps it off the factory's list.
ProbeEffect g_sharedProbe;

Effect* CreateProbe(lua_State*, int)
{
    return new ProbeEffect();
}
Effect* CreateShared(lua_State*, int)
{
    return &g_sharedProbe;
}
Effect* CreateNothing(lua_State*, int)
{
    return nullptr;
}
// Reports its argument count through the effect it returns, as a number in a global.
Effect* CreateCounting(lua_State* L, int n)
{
    lua_pushnumber(L, n);
    lua_setglobal(L, "creatorArguments");
    return &g_sharedProbe;
}

// As the demo opens its state: libraries, the engine module, then the demo classes.
void OpenDemo(lua_State* L)
{
    luaL_openlibs(L);
    luaopen_LuaWrapper(L);
    lua_settop(L, 0);
    RegisterDemoClasses(L);
}

// GoogleTest builds a new fixture for each test, so each gets its own host, state and context,
// while the registered kinds and the created effects are kept statically and outlive them. Scripts
// leave their results in globals, which Number, Text and Object read back from C++.
struct DemoClasses : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EffectFactory::RegisterKind("Probe", CreateProbe);
        EffectFactory::RegisterKind("Shared", CreateShared, true);
        EffectFactory::RegisterKind("Nothing", CreateNothing);
        EffectFactory::RegisterKind("Counting", CreateCounting, true);
    }

    void TearDown() override
    {
        // The state goes first, while the effects its script objects point to still exist; only
        // then are the effects deleted. In a test that has already closed the host, the first call
        // does nothing.
        host.reset();
        EffectFactory::DeleteCreatedEffects();
    }

    std::unique_ptr<ScriptHost> host = std::make_unique<ScriptHost>(OpenDemo);
    lua_State* L = host->GetState();
    DemoContext context;

    void SetUp() override
    {
        // false leaves ownership with the fixture: context is a member, so closing the state must
        // not delete it.
        ScriptBinding<DemoContext>::Push(L, &context, false);
        lua_setglobal(L, "ctx");
    }

    // Runs chunk and expects it to finish; failures show the script's error.
    void Run(const char* chunk)
    {
        // A nonzero status leaves the error on top of the stack. ASSERT_EQ returns from Run alone,
        // so the calling test goes on with its own checks.
        int status = host->RunString(chunk, "test");
        ASSERT_EQ(status, 0) << lua_tostring(L, -1) << "\nin: " << chunk;
    }

    // The message of the engine exception chunk ends with, or "" when it ends without one.
    std::string EngineError(const char* chunk) { return EngineErrorOf(*host, chunk); }

    double Number(const char* global)
    {
        // A global that is nil or cannot be converted reads as 0, since lua_tonumber does not
        // report failure.
        lua_getglobal(L, global);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    std::string Text(const char* global)
    {
        lua_getglobal(L, global);
        // Copied before the pop, after which Lua may collect the string. lua_isstring accepts
        // numbers too, and these come back as text.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
        lua_pop(L, 1);
        return value;
    }

    // The engine object behind a global holding a script object of class T, or null.
    template <class T>
    T* Object(const char* global)
    {
        lua_getglobal(L, global);
        T* object = nullptr;
        if (lua_isuserdata(L, -1) && lua_getmetatable(L, -1))
        {
            // With this the stack holds the userdata at -3, its own metatable at -2 and the one
            // registered for T at -1. Only when the two tables are the same does the userdata hold
            // a T*, so the cast has to wait for the comparison.
            luaL_getmetatable(L, T::s_className);
            if (lua_rawequal(L, -1, -2))
                object = *static_cast<T**>(lua_touserdata(L, -3));
            lua_pop(L, 2);
        }
        lua_pop(L, 1);
        return object;
    }
};

TEST_F(DemoClasses, ScriptSideLayoutOfEachClass)
{
    // Lists the function-valued keys of each class table, sorted because pairs has no fixed order.
    // The whole strings are compared below, so an added, missing or renamed method fails the test.
    Run(R"(
        function methods(t)
            local names = {}
            for k, v in pairs(t) do
                if type(v) == 'function' then names[#names + 1] = k end
            end
            table.sort(names)
            return table.concat(names, ' ')
        end
        factory = methods(EffectFactory)
        context = methods(DemoContext)
        effect = methods(Effect)
        scheme = methods(ColorScheme)
        effectCallable = pcall(Effect)
        f = EffectFactory()
        sameTable = getmetatable(f) == EffectFactory and getmetatable(EffectFactory.new()) == EffectFactory
    )");
    EXPECT_EQ(Text("factory"), "create new");
    EXPECT_EQ(Text("context"),
              "getDeltaTime getElapsedSamples getElapsedTime getMouseX getMouseY getStart getStop "
              "isEditMode log new setStart setStop");
    EXPECT_EQ(Text("effect"), "action display get set");
    EXPECT_EQ(Text("scheme"), "new push");
    lua_getglobal(L, "effectCallable");
    EXPECT_FALSE(lua_toboolean(L, -1)) << "Effect has no constructor";
    lua_getglobal(L, "sameTable");
    EXPECT_TRUE(lua_toboolean(L, -1));
}

TEST_F(DemoClasses, DemoContextCannotBeMadeByScripts)
{
    Run(R"(
        ok1, called = pcall(DemoContext)
        ok2, viaNew = pcall(DemoContext.new)
    )");
    EXPECT_EQ(Text("called"), "DemoContext shouldn't be instanciated from Lua.");
    EXPECT_EQ(Text("viaNew"), "DemoContext shouldn't be instanciated from Lua.");
}

TEST_F(DemoClasses, DemoContextReadsAndMarks)
{
    context.SetElapsedTime(12.5);
    context.SetDeltaTime(0.02);
    context.SetElapsedSamples(555000);
    context.SetEditMode(true);
    // The setters return the argument itself but store it truncated toward zero: -3.7 is returned
    // whole and kept as -3, where rounding down would give -4. log returns nothing for text, no
    // argument, a number or an object, so the four counts sum to 0, while a table raises a script
    // error.
    Run(R"(
        seconds, delta, samples = ctx:getElapsedTime(), ctx:getDeltaTime(), ctx:getElapsedSamples()
        edit = ctx:isEditMode()
        startResult = ctx:setStart(12.9)
        stopResult = ctx:setStop(-3.7)
        start, stop = ctx:getStart(), ctx:getStop()
        logged = select('#', ctx:log('hello')) + select('#', ctx:log()) +
                 select('#', ctx:log(42)) + select('#', ctx:log(ctx))
        badLog, logError = pcall(ctx.log, ctx, {})
    )");
    EXPECT_DOUBLE_EQ(Number("seconds"), 12.5);
    EXPECT_DOUBLE_EQ(Number("delta"), 0.02);
    EXPECT_EQ(Number("samples"), 555000);
    lua_getglobal(L, "edit");
    EXPECT_TRUE(lua_isboolean(L, -1) && lua_toboolean(L, -1));
    EXPECT_DOUBLE_EQ(Number("startResult"), 12.9) << "setStart returns its last argument";
    EXPECT_DOUBLE_EQ(Number("stopResult"), -3.7);
    EXPECT_EQ(Number("start"), 12);
    EXPECT_EQ(Number("stop"), -3);
    EXPECT_EQ(context.GetStart(), 12);
    EXPECT_EQ(context.GetStop(), -3);
    EXPECT_EQ(Number("logged"), 0);
    EXPECT_NE(Text("logError").find("bad argument"), std::string::npos) << Text("logError");
}

TEST_F(DemoClasses, MethodsCalledFromACoroutineReadItsOwnStack)
{
    // A method has to read its arguments from the coroutine that calls it, as the main state's
    // stack does not hold them. The yield carries setStop's result out as 7.5, while the mark
    // itself becomes 7.
    Run(R"(
        coroutine.wrap(function() inner = ctx:setStart(5) end)()
        local co = coroutine.create(function(n) coroutine.yield(ctx:setStop(n)) end)
        ok, fromYield = coroutine.resume(co, 7.5)
    )");
    EXPECT_EQ(context.GetStart(), 5);
    EXPECT_EQ(Number("inner"), 5);
    EXPECT_EQ(context.GetStop(), 7);
    EXPECT_DOUBLE_EQ(Number("fromYield"), 7.5);
    EXPECT_EQ(EngineError("coroutine.wrap(function() ctx:setStart('x') end)()"),
              "Verif lua_isnumber(m_pState, nIndex) failed.");
}

TEST_F(DemoClasses, WrongArgumentsToTheMarksAreFatalEvenInsidePcall)
{
    // A string that is no number, a table and a missing argument. pcall catches script errors
    // only, so the engine exception still reaches the host.
    const char* chunks[] = {
        "ctx:setStart('x')",
        "pcall(ctx.setStop, ctx, {})",
        "pcall(function() ctx:setStart() end)",
    };
    for (const char* chunk : chunks)
        EXPECT_EQ(EngineError(chunk), "Verif lua_isnumber(m_pState, nIndex) failed.") << chunk;
}

TEST_F(DemoClasses, WithoutAWindowTheMouseIsUnscaled)
{
    context.SetMouse(3.0f, 0.0f);
    Run("x, y = ctx:getMouseX(), ctx:getMouseY()");
    EXPECT_EQ(Number("x"), 3.0);
    EXPECT_EQ(Number("y"), 1.0);
}

TEST_F(DemoClasses, FactoryCreatesRegisteredKindsOnly)
{
    LoadingProgress progress;
    // With a total of 100, one created object is worth 0.01 of the bar.
    progress.SetTotal(100);
    EffectFactory::SetLoadingProgress(&progress);
    Run(R"(
        f = EffectFactory()
        counts = {
            select('#', f:create()),
            select('#', f:create('Unknown')),
            select('#', f:create('probe')),      -- names are case-sensitive
            select('#', f:create('Probe\0')),    -- and compared as whole byte strings
            select('#', f:create(12)),
            select('#', f:create({})),
            select('#', f:create('Nothing')),    -- the kind made no object
            select('#', f:create('Probe')),
        }
        counts = table.concat(counts, ' ')
        probe = f:create('Probe')
        kind = tostring(probe):match('^(%a+) %(')
        f:create('Counting', 'a', 3)
    )");
    // The factory was given a pointer to a local, so it is cleared before progress leaves scope.
    EffectFactory::SetLoadingProgress(nullptr);
    EXPECT_EQ(Text("counts"), "0 0 0 0 0 0 0 1");
    EXPECT_EQ(Text("kind"), "Effect");
    EXPECT_EQ(Number("creatorArguments"), 3) << "the name counts among the arguments";
    // Two probes and the shared one were created; nothing else advanced the bar.
    EXPECT_FLOAT_EQ(progress.GetFraction(), 0.03f);
}

TEST_F(DemoClasses, EffectMethodsAreVirtualCallsWithoutSelf)
{
    // Called with a colon, yet display sees only 'a' and 'b': the object itself is removed first,
    // so index 1 is the first real argument. Effect.display applied to the factory is stopped by
    // the type check with an ordinary script error.
    Run(R"(
        f = EffectFactory()
        probe = f:create('Probe')
        n, first = probe:display('a', 'b')
        setCount = select('#', probe:set('anything', 1))
        getCount = select('#', probe:get('anything'))
        okSelf, selfError = pcall(Effect.display, f)
    )");
    EXPECT_EQ(Number("n"), 2);
    EXPECT_EQ(Text("first"), "a");
    EXPECT_EQ(Number("setCount"), 0);
    EXPECT_EQ(Number("getCount"), 0);
    EXPECT_NE(Text("selfError").find("Effect expected"), std::string::npos) << Text("selfError");
    EXPECT_EQ(EngineError("pcall(function() probe:action() end)"), "invalid operation")
        << "an engine exception inside a method must not become a script error";
}

TEST_F(DemoClasses, OneEngineObjectHasOneScriptObject)
{
    // rawequal ignores __eq, so it proves that there is one userdata and not two that compare
    // equal.
    Run(R"(
        f = EffectFactory()
        a, b = f:create('Shared'), f:create('Shared')
        same = rawequal(a, b)
        c, d = f:create('Probe'), f:create('Probe')
        different = not rawequal(c, d)
    )");
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "different");
    EXPECT_TRUE(lua_toboolean(L, -1));

    // From C++ too: the context pushed in SetUp comes back as the same userdata, its index the
    // new top.
    const int top = lua_gettop(L);
    EXPECT_EQ(ScriptBinding<DemoContext>::Push(L, &context, true), top + 1);
    lua_getglobal(L, "ctx");
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    // A null object pushes nil and returns 0, an index no real stack slot has.
    EXPECT_EQ(ScriptBinding<DemoContext>::Push(L, nullptr, true), 0);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, top);
}

TEST_F(DemoClasses, TextFormIsClassNameAndAddress)
{
    char expected[64];
    std::snprintf(expected, sizeof expected, "DemoContext (%p)", static_cast<void*>(&context));
    Run(R"(
        contextText = tostring(ctx)
        factoryText = tostring(EffectFactory())
        schemeText = tostring(ColorScheme.new())
    )");
    EXPECT_EQ(Text("contextText"), expected);
    EXPECT_EQ(Text("factoryText").rfind("EffectFactory (", 0), 0u) << Text("factoryText");
    EXPECT_EQ(Text("schemeText").rfind("ColorScheme (", 0), 0u) << Text("schemeText");
}

TEST_F(DemoClasses, PushWithoutRegisteredClassesIsAScriptError)
{
    ScriptHost bare([](lua_State* state) { luaL_openlibs(state); });
    lua_State* B = bare.GetState();
    // Runs under lua_pcall because a script error outside a protected call would end in Lua's
    // panic function.
    lua_pushcfunction(B, [](lua_State* state) {
        static DemoContext lonely;
        ScriptBinding<DemoContext>::Push(state, &lonely, false);
        return 1;
    });
    ASSERT_NE(lua_pcall(B, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(B, -1), "DemoContext missing metatable");
}

TEST_F(DemoClasses, ColorSchemeRefusesWhatIsNoModuleObject)
{
    // The number of arguments matters before their type: two numbers or nothing at all are ignored
    // without an error, while a single wrong value is fatal.
    Run(R"(
        s = ColorScheme()
        twoArguments = select('#', s:push(1, 2))
        none = select('#', s:push())
    )");
    EXPECT_EQ(Number("twoArguments"), 0);
    EXPECT_EQ(Object<ColorScheme>("s")->GetCount(), 0u);
    // A number, and a demo object (too small to be a module object), fail the host's check.
    const char* chunks[] = {"s:push(0.5)", "pcall(s.push, s, ctx)", "s:push('1')"};
    for (const char* chunk : chunks)
        EXPECT_EQ(EngineError(chunk), "Verif lua_isuserdata(m_pState, nIndex) failed.") << chunk;
    EXPECT_EQ(Object<ColorScheme>("s")->GetCount(), 0u);
}

TEST_F(DemoClasses, ColorSchemeTakesTheFirstThreeComponentsOfAVector)
{
    // 0.5 gives 127.5, cut to 127; 1.5 and -1 are clamped to 255 and 0; 0.2 gives 51. The fourth
    // component, 0.9, is ignored and alpha stays 0. The call with two vectors adds nothing, hence
    // three colours in the end.
    Run(R"(
        s = ColorScheme()
        s:push(LuaWrapper.Vector3Df(0.5, 1.5, -1))
        s:push(LuaWrapper.Vector4Df(1, 0, 0.2, 0.9))
        pushResults = select('#', s:push(LuaWrapper.Vector3Df(0, 0, 0)))
        twoVectors = select('#', s:push(LuaWrapper.Vector3Df(1, 1, 1), LuaWrapper.Vector3Df(1, 1, 1)))
        okString, stringError = pcall(s.push, s, LuaWrapper.String('abc'))
        okMatrix = pcall(s.push, s, LuaWrapper.Matrix4x4f())
    )");
    ColorScheme* scheme = Object<ColorScheme>("s");
    ASSERT_NE(scheme, nullptr);
    ASSERT_EQ(scheme->GetCount(), 3u);
    const char* expected[] = {"127 255 0 0", "255 0 51 0", "0 0 0 0"};
    for (Int32U i = 0; i < 3; ++i)
    {
        const SchemeColor& c = scheme->GetColor(i);
        EXPECT_EQ(std::to_string(c.red) + " " + std::to_string(c.green) + " " +
                      std::to_string(c.blue) + " " + std::to_string(c.alpha),
                  expected[i]);
    }
    EXPECT_EQ(Number("pushResults"), 0);
    EXPECT_EQ(Number("twoVectors"), 0);
    // Module objects that hold no vector are refused, not read as floats.
    EXPECT_NE(Text("stringError").find("Vector3Df or Vector4Df expected"), std::string::npos)
        << Text("stringError");
    lua_getglobal(L, "okMatrix");
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST(ColorComponent, TimesTwoHundredFiftyFiveTruncatedAndClamped)
{
    // 0.999 gives 254.745 and ends at 254, since nothing is rounded up. NaN fails any ordering
    // comparison and has no defined conversion to an integer, so it needs a result of its own: 0.
    const struct
    {
        double value;
        int byte;
    } cases[] = {{0.5, 127},   {1.5, 255},  {-1.0, 0}, {1.0, 255},     {0.0, 0},
                 {0.999, 254}, {-0.001, 0}, {NAN, 0},  {INFINITY, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(ColorComponentToByte(c.value), c.byte) << c.value;
}

TEST_F(DemoClasses, ClosingTheStateDeletesScriptOwnedObjectsOnly)
{
    Run(R"(
        f = EffectFactory()
        s = ColorScheme()
        probe = f:create('Probe')
        shared = f:create('Shared')
        EffectFactory() -- unreferenced, may already be collected
    )");
    // The addresses must be read now, as the globals vanish with the state; later they are only
    // compared.
    EffectFactory* factory = Object<EffectFactory>("f");
    ColorScheme* scheme = Object<ColorScheme>("s");
    Effect* probe = Object<Effect>("probe");
    const int probesBefore = g_probesAlive;

    // Recording covers just the closing, so blocks freed earlier, such as the unreferenced factory
    // if already collected, are not counted.
    g_freedCount = 0;
    g_recordFrees = true;
    host.reset();
    g_recordFrees = false;

    EXPECT_TRUE(WasFreed(factory));
    EXPECT_TRUE(WasFreed(scheme));
    EXPECT_FALSE(WasFreed(probe));
    EXPECT_FALSE(WasFreed(&context));
    EXPECT_EQ(g_probesAlive, probesBefore) << "effects outlive the state";
}

TEST_F(DemoClasses, FactoryKeepsWhatItMadeUntilAskedToDeleteIt)
{
    // Created effects are kept statically, so they are cleared before the baseline is read.
    EffectFactory::DeleteCreatedEffects();
    const int probesBefore = g_probesAlive;
    Run(R"(
        f = EffectFactory()
        for i = 1, 3 do f:create('Probe') end
        f:create('Shared')
        f:create('Shared')
    )");
    EXPECT_EQ(EffectFactory::GetCreatedEffectCount(), 3u) << "shared objects are not the factory's";
    EXPECT_EQ(g_probesAlive, probesBefore + 3);
    // Closing the state first shows that the probes do not depend on it. TearDown repeats both
    // calls, which by then find nothing to do.
    host.reset();
    EffectFactory::DeleteCreatedEffects();
    EXPECT_EQ(g_probesAlive, probesBefore);
    EXPECT_EQ(EffectFactory::GetCreatedEffectCount(), 0u);
}

TEST_F(DemoClasses, CollectingANotOwnedObjectKeepsIt)
{
    Run("probe = EffectFactory():create('Probe')");
    Effect* probe = Object<Effect>("probe");
    const int probesBefore = g_probesAlive;
    // Two full collections: in Lua the first one calls the finalizer, and the userdata's memory
    // goes in the next.
    Run(R"(
        probe = nil
        collectgarbage('collect')
        collectgarbage('collect')
    )");
    EXPECT_EQ(g_probesAlive, probesBefore);
    // Pushed again after its script object was collected: a fresh userdata for the live object.
    ScriptBinding<Effect>::Push(L, probe, false);
    lua_setglobal(L, "probe");
    Run("n = probe:display(1, 2, 3)");
    EXPECT_EQ(Number("n"), 3);
}

} // namespace
