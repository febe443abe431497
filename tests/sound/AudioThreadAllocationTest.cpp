// The audio callback allocates nothing: this program counts every malloc, calloc and realloc
// made on a thread other than the test's own while counting is on.
#include "SoundSupport.h"

#include "sound/SoundManager.h"

#include <pthread.h>

#include <atomic>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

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

void StartCounting()
{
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
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the device is running

        StartCounting();
        music->Play(); // the track's first decoding happens in the callback, counted
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Int32U position = music->GetPosition();
        music->Pause();
        int allocations = StopCounting();

        EXPECT_GT(position, c.loop ? 0u : 8000u);
        EXPECT_EQ(allocations, 0);
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
}
