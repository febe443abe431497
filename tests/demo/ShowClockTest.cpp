// The show's clock with music on: the music leads while it can reach the stop, the timer takes
// over when it cannot (a cut or damaged soundtrack, a stalled device), and the show goes on.
#include "demo/IntroInvitApp.h"
#include "demo/ShowClock.h"
#include "sound/SoundManager.h"
#include "sound/SoundSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

namespace
{
const Int32U kStop = IntroInvitApp::s_nStopSamples;

struct Look
{
    Int32U position, length;
    bool playing;
    Int64U timer;    // microseconds of the virtual timer
    Int64U real;     // microseconds of real time
    Int32U expected; // what the clock answers
    bool onTimer;
};

TEST(ShowClock, TheMusicLeadsUntilItCannotReachTheStop)
{
    const struct
    {
        const char* what;
        std::vector<Look> looks;
    } cases[] = {
        {"a music that plays on leads",
         {{0, kStop + 100, true, 0, 0, 0, false},
          {44100, kStop + 100, true, 900000, 900000, 44100, false},
          {kStop, kStop + 100, true, 2000000, 2000000, kStop, false}}},
        {"a stream that ended short of the stop hands over at once, going on from its end",
         {{44100, 88200, true, 0, 0, 44100, false},
          {88200, 88200, true, 1000000, 1000000, 88200, true},
          {88200, 88200, true, 2000000, 2000000, 88200 + 44400, true}}},
        {"a position standing still for a second of real time once it moved hands over",
         {{0, 0, true, 0, 0, 0, false},
          {1000, 0, true, 100000, 100000, 1000, false},
          {1000, 0, true, 1099999, 1099999, 1000, false},
          {1000, 0, true, 1100000, 1100000, 1000 + 44400, true},
          // The music moving again later changes nothing: no jump back.
          {90000, 0, true, 1600000, 1600000, 1000 + 66600, true}}},
        {"a music that never starts hands over after a few seconds of real time",
         {{0, 0, true, 0, 0, 0, false},
          {0, 0, true, 4999999, 4999999, 0, false},
          {0, 0, true, 5000000, 5000000, 44400 * 5, true}}},
        // Slow first frames: the timer takes at most 250 ms a frame while real time runs on,
        // and the device's first buffer comes late. Timer time is no measure of a stall.
        {"a music that starts late under slow frames keeps the lead",
         {{0, kStop + 100, true, 0, 0, 0, false},
          {0, kStop + 100, true, 250000, 2000000, 0, false},
          {0, kStop + 100, true, 500000, 4000000, 0, false},
          {0, kStop + 100, true, 1250000, 4900000, 0, false},
          {300, kStop + 100, true, 1500000, 4950000, 300, false},
          {44400, kStop + 100, true, 2500000, 6000000, 44400, false},
          {88200, kStop + 100, true, 2750000, 6900000, 88200, false}}},
        {"slow frames with a moving music: a frame of 1 s of timer time is no stall",
         {{0, kStop + 100, true, 0, 0, 0, false},
          {1000, kStop + 100, true, 250000, 250000, 1000, false},
          {1000, kStop + 100, true, 1250000, 1000000, 1000, false},
          {50000, kStop + 100, true, 1500000, 1200000, 50000, false}}},
        {"a paused music stands still on purpose",
         {{1000, 0, false, 0, 0, 1000, false}, {1000, 0, false, 5000000, 9000000, 1000, false}}},
        {"a music that reached the stop does not hand over",
         {{kStop, kStop, true, 0, 0, kStop, false},
          {kStop, kStop, true, 500000, 500000, kStop, false}}},
    };
    for (const auto& c : cases)
    {
        ShowClock clock;
        for (const Look& look : c.looks)
        {
            EXPECT_EQ(clock.Update(look.position, look.length, look.playing, look.timer, look.real),
                      look.expected)
                << c.what << " at " << look.timer;
            EXPECT_EQ(clock.IsOnTimer(), look.onTimer) << c.what << " at " << look.timer;
        }
    }
}

// Real soundtracks that stop early, played by SDL's disk backend as fast as it can write: a
// track cut to half its bytes (its tag still claims the whole length) and random bytes. Either
// the sound system refuses the file (the intro then runs on its timer) or the clock hands over
// to the timer, after which the timer alone reaches the stop.
TEST(ShowClock, ACutOrRandomSoundtrackStillReachesTheStop)
{
    ScratchFolder folder;
    const std::string cut = folder / "cut.mp3", noise = folder / "noise.mp3";
    const int rate = 44100, frames = rate * 20;
    WriteMp3(cut, SynthesizeSignal(rate, 2, frames), rate, 2);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    {
        std::mt19937 random(22);
        std::ofstream out(noise, std::ios::binary);
        for (int i = 0; i < 400000; ++i)
            out.put(char(random() & 0xff));
    }

    ScopedEnvironment output = DiskOutput(folder / "out.raw", "0");
    SoundManagerContent& sound = SoundManager::Instance();
    ASSERT_TRUE(sound.Initialize(SoundDevice(String("driver"), true, 0)));
    for (const std::string& path : {cut, noise})
    {
        SCOPED_TRACE(path);
        Music* music = sound.CreateMusic(path.c_str());
        if (!music)
            continue; // refused: the intro runs on its timer from the start
        music->SetLoop(false);
        music->Play();
        ShowClock clock;
        const auto began = std::chrono::steady_clock::now();
        auto timer = [&] {
            return Int64U(std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - began)
                              .count());
        };
        Int32U shown = 0, lastMusic = 0;
        while (!clock.IsOnTimer() && timer() < 60000000)
        {
            lastMusic = music->GetPosition();
            shown =
                clock.Update(lastMusic, music->GetLength(), music->IsPlaying(), timer(), timer());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(clock.IsOnTimer()) << "the music never handed over; at " << shown;
        EXPECT_LT(lastMusic, kStop);
        EXPECT_GE(shown, lastMusic);
        EXPECT_GE(clock.Update(music->GetPosition(), music->GetLength(), true,
                               timer() + 170000000ull, timer() + 170000000ull),
                  kStop);
        sound.DestroyMusic(music);
    }
    sound.Shutdown();
}
} // namespace
