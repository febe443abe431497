// The sound manager: unusable music files, the silent fallback output, the driver list and
// the life cycle of the system and its musics.
#include "SoundSupport.h"

#include "sound/SoundManager.h"

#include <fstream>

namespace
{
using Clock = std::chrono::steady_clock;

SoundDevice Driver(Int32 index)
{
    return SoundDevice(String("driver"), index == 0, index);
}
} // namespace

// No music for a file that is missing or is not MPEG audio, and not a word on the console.
TEST(SoundManager, CreateMusicGivesNullForUnusableFilesSilently)
{
    ScratchFolder folder;
    std::ofstream(folder / "empty.mp3").close();
    std::ofstream(folder / "text.mp3") << "this is not MPEG audio\n";
    std::filesystem::create_directory(folder / "folder.mp3");
    std::string cases[] = {folder / "missing.mp3", folder / "no-folder/music.mp3",
                           folder / "folder.mp3", folder / "empty.mp3", folder / "text.mp3"};

    ScopedEnvironment env({{"SDL_AUDIODRIVER", "dummy"}});
    SoundManagerContent& sound = SoundManager::Instance();
    ASSERT_TRUE(sound.Initialize(Driver(0)));
    for (const std::string& path : cases)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Music* music = sound.CreateMusic(path.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(music, nullptr) << path;
        EXPECT_EQ(out + err, "") << path;
    }
    EXPECT_EQ(sound.CreateMusic(nullptr), nullptr);
    sound.Shutdown();
}

// Whatever the machine has (here: an ALSA library without any sound card, where libasound
// reports each failed probe on standard error), listing the drivers and starting the sound
// system print nothing.
TEST(SoundManager, StartsOnTheMachinesOwnOutputWithoutAWord)
{
    ScopedEnvironment env({{"SDL_AUDIODRIVER", nullptr}});
    SoundManagerContent& sound = SoundManager::Instance();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    List<SoundDevice*> devices;
    EnumerateSoundDevices(devices);
    ASSERT_GE(devices.GetSize(), 1u);
    bool started = sound.Initialize(**devices.begin());
    std::string driver = sound.GetOutputDriverName();
    sound.Shutdown();
    for (SoundDevice* device : devices)
        delete device;
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(started);
    EXPECT_NE(driver, "");
    EXPECT_EQ(out + err, "");
    std::printf("the machine's default output plays through \"%s\"\n", driver.c_str());
}

// When the chosen backend or device cannot play, the system still starts: on the default
// output of the same backend, else on SDL's silent dummy output, which consumes the track at
// the real-time rate so the music clock runs.
TEST(SoundManager, FallsBackWhenTheOutputCannotOpen)
{
    const TestTrack& track = MakeTrack("half.mp3", 44100, 2, 22050);
    ScratchFolder folder;
    std::string writable = folder / "out.raw";
    struct Case
    {
        const char* driver;
        std::string file;
        Int32 index;
        const char* expected;
    } cases[] = {
        {"no-such-backend", "", 0, "dummy"},
        {"disk", "/nonexistent-folder/out.raw", 0, "dummy"}, // the device cannot open
        {"disk", writable, 7, "disk"},                       // no such driver index
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.driver) + " " + c.file);
        ScopedEnvironment env({{"SDL_AUDIODRIVER", c.driver},
                               {"SDL_DISKAUDIOFILE", c.file.empty() ? nullptr : c.file.c_str()},
                               {"SDL_DISKAUDIODELAY", nullptr}});
        SoundManagerContent& sound = SoundManager::Instance();
        ASSERT_TRUE(sound.Initialize(Driver(c.index)));
        EXPECT_TRUE(sound.IsInitialized());
        EXPECT_STREQ(sound.GetOutputDriverName(), c.expected);

        Music* music = sound.CreateMusic(track.path.c_str());
        ASSERT_NE(music, nullptr);
        Clock::time_point start = Clock::now();
        music->Play();
        EXPECT_TRUE(
            WaitFor([&] { return music->GetPosition() == 22050u; }, std::chrono::seconds(60)));
        // Half a second of sound takes about half a second: the clock runs at the real rate.
        EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(400));
        sound.DestroyMusic(music);
        sound.Shutdown();
    }
}

// Driver 0 is the default output and the only one flagged default; the backend's named
// devices follow. Without a working backend the list still holds the default output.
TEST(SoundManager, EnumerateListsTheDefaultOutputFirst)
{
    ScratchFolder folder;
    std::string file = folder / "out.raw";
    struct Case
    {
        const char* driver;
        Int32U count;
    } cases[] = {{"disk", 2}, {"no-such-backend", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.driver);
        ScopedEnvironment env({{"SDL_AUDIODRIVER", c.driver}, {"SDL_DISKAUDIOFILE", file.c_str()}});
        List<SoundDevice*> devices;
        EnumerateSoundDevices(devices);
        ASSERT_EQ(devices.GetSize(), c.count);
        Int32 index = 0;
        for (SoundDevice* device : devices)
        {
            EXPECT_EQ(device->driverIndex, index);
            EXPECT_EQ(device->isDefault, index == 0);
            EXPECT_FALSE(device->name.IsEmpty());
            EXPECT_LT(device->name.GetLength(), 64);
            ++index;
            delete device;
        }
    }
}

// Before its first Play a music has no channel; after Shutdown a music is silent and holds
// its position; Shutdown twice and destroying such a music are harmless.
TEST(SoundManager, LifeCycleOfSystemAndMusic)
{
    const TestTrack& track = MakeTrack("half.mp3", 44100, 2, 22050);
    ScopedEnvironment env({{"SDL_AUDIODRIVER", "dummy"}});
    SoundManagerContent& sound = SoundManager::Instance();
    EXPECT_STREQ(sound.GetOutputDriverName(), "");
    ASSERT_TRUE(sound.Initialize(Driver(0)));
    ASSERT_TRUE(sound.Initialize(Driver(0))); // a second start replaces the first
    EXPECT_STREQ(sound.GetOutputDriverName(), "dummy");

    Music* music = sound.CreateMusic(track.path.c_str());
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->IsPlaying());
    music->Pause();
    music->SetVolume(0.5f);
    EXPECT_EQ(music->GetPosition(), 0u);
    EXPECT_FALSE(music->IsPlaying());

    music->Play();
    EXPECT_TRUE(music->IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return music->GetPosition() > 2000; }, std::chrono::seconds(60)));
    music->Pause();
    EXPECT_FALSE(music->IsPlaying());

    sound.Shutdown();
    EXPECT_FALSE(sound.IsInitialized());
    Int32U held = music->GetPosition();
    music->Play();
    EXPECT_TRUE(music->IsPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(music->GetPosition(), held);
    sound.Shutdown();
    sound.DestroyMusic(music);
    sound.DestroyMusic(nullptr);
}
