// The audio callback allocates nothing: this program counts every malloc, calloc and realloc
// made on a thread other than the test's own while counting is on. A sanitizer build owns the
// allocator, so there the count comes from its allocation hook; elsewhere the C allocator is
// wrapped.
#include "SoundSupport.h"

#include "sound/SoundManager.h"

#include <pthread.h>

#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define CORVALIS_ALLOCATION_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVALIS_ALLOCATION_HOOK 1
#endif
#endif

#if CORVALIS_ALLOCATION_HOOK
// The sanitizer runtimes' allocation hook (GCC ships no header declaring it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);
#endif

namespace
{
std::atomic<bool> g_bCounting{false};
std::atomic<int> g_nForeignAllocations{0};
pthread_t g_countingThread;

void NoteAllocation()
{
    if (g_bCounting.load(std::memory_order_relaxed) &&
        !pthread_equal(pthread_self(), g_countingThread))
        g_nForeignAllocations.fetch_add(1, std::memory_order_relaxed);
}

#if CORVALIS_ALLOCATION_HOOK
void OnAllocation(const volatile void*, size_t)
{
    NoteAllocation();
}

void OnFree(const volatile void*)
{
}

void InstallHook()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);
    (void)installed;
}
#else
void InstallHook()
{
}
#endif

void StartCounting()
{
    InstallHook();
    g_countingThread = pthread_self();
    g_nForeignAllocations = 0;
    g_bCounting = true;
}

int StopCounting()
{
    g_bCounting = false;
    return g_nForeignAllocations.load();
}
} // namespace

#if !CORVALIS_ALLOCATION_HOOK
extern "C" void* malloc(size_t size) noexcept
{
    NoteAllocation();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) noexcept
{
    NoteAllocation();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) noexcept
{
    NoteAllocation();
    return __libc_realloc(block, size);
}

extern "C" void free(void* block) noexcept
{
    __libc_free(block);
}
#endif

TEST(AudioThread, CountsAllocationsOfOtherThreads)
{
    StartCounting();
    std::thread([] {
        void* volatile block = malloc(64);
        free(block);
    }).join();
    EXPECT_GT(StopCounting(), 0);
}

// From the first decoded frame on, through loop restarts too.
TEST(AudioThread, PlayingAllocatesNothingOnTheAudioThread)
{
    struct Case
    {
        const char* name;
        int frames;
        bool loop;
    } cases[] = {{"one.mp3", 44100, false}, {"tenth.mp3", 4410, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TestTrack& track = MakeTrack(c.name, 44100, 2, c.frames);
        ScratchFolder folder;
        ScopedEnvironment env = DiskOutput(folder / "out.raw");
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(SoundDevice(String("Default output"), true, 0)));
        ASSERT_STREQ(sound.GetOutputDriverName(), "disk");
        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        music->SetLoop(c.loop);
        // The device thread has started (and made its own allocations) once it writes.
        ASSERT_TRUE(WaitFor(
            [&] {
                std::error_code error;
                return std::filesystem::file_size(folder / "out.raw", error) > 0 && !error;
            },
            std::chrono::seconds(60)));

        StartCounting();
        music->Play(); // the track's first decoding happens in the callback, counted
        // Well into the track, and for a looping one past its first restart.
        Int32U last = 0;
        bool wrapped = false;
        const bool played = WaitFor(
            [&] {
                const Int32U position = music->GetPosition();
                wrapped = wrapped || position < last;
                last = position;
                return c.loop ? wrapped : position > 8000u;
            },
            std::chrono::seconds(60));
        music->Pause();
        int allocations = StopCounting();

        EXPECT_TRUE(played) << "position " << last;
        EXPECT_EQ(allocations, 0);
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
}
