// Warm frames of shaders, render targets, motion blur, glow and transitions driven by a script
// allocate nothing: neither the engine's counted blocks nor the interpreter's.
#include "PostEffectsFixture.h"

#include "core/Memory.h"
#include "display/OpenGL.h"

#include <atomic>

namespace
{
std::atomic<long> g_scriptAllocations{0};
// The interpreter's own allocator: it must be set before CountingScriptAllocator is installed,
// which forwards every request to it.
lua_Alloc g_scriptAllocator = nullptr;

void* CountingScriptAllocator(void* ud, void* block, size_t oldSize, size_t newSize)
{
    // Only growth counts: 32 to 64 bytes is one allocation, while a shrink or a free (newSize 0)
    // is none.
    if (newSize > oldSize)
        ++g_scriptAllocations;
    return g_scriptAllocator(ud, block, oldSize, newSize);
}

using PostEffectsAllocation = PostEffectsFixture;

TEST_F(PostEffectsAllocation, WarmFramesAllocateNothing)
{
    // The colour is built once outside the loop, since a new vector per frame would itself
    // allocate. The uniform gets a new value each pass, i / n, so 0.005 and then 0.01 for 200
    // frames.
    Run(R"(
        s = f:create('Shader', 'quad.vs', 'fade.ps')
        r = f:create('OffscreenRender') ; rr = f:create('OffscreenRender', 100, 60)
        m = f:create('MotionBlur') ; g = f:create('Glow') ; t = f:create('Transition')
        local red = V3(1, 0, 0)
        function frames(n)
            for i = 1, n do
                r:action('enable', red) ; r:action('disable')
                m:action('enable', 0.7) ; m:action('disable') ; m:display(ctx)
                g:set('enable') ; g:set('disable') ; g:display(ctx, 20)
                t:set('shader', s:get('this'))
                s:action('enable')
                s:set('uniform', 'mixing', 'float', i / n)
                t:set('texture', 'first', r:get('texture'))
                t:set('texture', 'second', rr:get('texture'))
                t:display(ctx, 'blend')
                s:set('disable')
                t:set('shader')
                t:set('texture', 'a name longer than the ones before', rr:get('texture'))
                t:display(ctx)
            end
        end
    )");
    void* data = nullptr;
    g_scriptAllocator = lua_getallocf(L, &data);
    // Calls the compiled function straight from the stack, because compiling script text for each
    // call would allocate in the interpreter.
    auto frames = [&](int n) {
        lua_getglobal(L, "frames");
        lua_pushnumber(L, n);
        ASSERT_EQ(host->Call(1, 0), 0) << lua_tostring(L, -1);
    };
    // Warm-up: first-time allocations, such as those for texture names, happen here, before either
    // counter is read.
    frames(5);
    // The original data pointer is kept, so blocks made under one allocator can be resized or
    // freed under the other.
    lua_setallocf(L, CountingScriptAllocator, data);
    const long scriptBefore = g_scriptAllocations.load();
    const Int32 before = MainMemoryManager::Instance().GetAllocCount();
    frames(200);
    const Int32 after = MainMemoryManager::Instance().GetAllocCount();
    const long scriptAfter = g_scriptAllocations.load();
    // Put back before the fixture goes on using the state; both counters have been read by now.
    lua_setallocf(L, g_scriptAllocator, data);
    EXPECT_EQ(after - before, 0);
    EXPECT_EQ(scriptAfter - scriptBefore, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The engine's counter counts: a fresh transition's first name allocates.
    Run("t2 = f:create('Transition')");
    // Taken after t2 exists, so its construction cannot satisfy the check below.
    const Int32 check = MainMemoryManager::Instance().GetAllocCount();
    Run("t2:set('texture', 'first', r:get('texture'))");
    EXPECT_GT(MainMemoryManager::Instance().GetAllocCount(), check);
}

} // namespace
