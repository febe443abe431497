// The sound system behind SoundManagerContent and Music: one SDL output device and a fixed
// set of channels that the audio callback mixes. Internal to sound/: only its .cpp files
// include this header, so SDL and mpg123 stay out of the engine's headers.
//
// Threads: the main thread changes a channel only while it holds the device lock
// (SDL_LockAudioDevice), which the audio thread holds for the length of one callback. The
// callback decodes straight from the file into preallocated buffers: it allocates nothing and
// never waits for the main thread beyond that lock, which the main thread holds only for a
// few field copies.
#pragma once

#include "core/Types.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

class Music;

const int g_nSoundChannelCount = 32;   // virtual channels of the system
const int g_nSoundOutputRate = 44100;  // the device runs at this rate, 16-bit stereo
const int g_nSoundBufferFrames = 1024; // one callback: about 23 ms
const int g_nSoundOutputChannels = 2;

struct SoundChannel
{
    // Set by the main thread (under the device lock).
    mpg123_handle* decoder = nullptr; // null: the channel is free
    bool paused = false;
    bool loop = false;
    float volume = 1.0f;

    // Set by the callback. Counts are output frames given to the device since the channel
    // started, loops included; they only grow.
    Int64U handed = 0;
    Int64U handedBefore = 0; // before the last callback that served this channel
    Int64 callbackTime = 0;  // steady-clock nanoseconds of that callback
    Int64U wrapAt = 0;       // handed count where the track last restarted (loop)
    Int64U previousWrapAt = 0;
    Int64U sinceWrap = 0; // frames decoded since the last restart
    bool ended = false;   // the track ran out and does not loop

    void Reset() { *this = SoundChannel(); }
};

struct SoundSystem
{
    SDL_AudioDeviceID device = 0; // 0 when no output could be opened at all
    bool audioStarted = false;    // we hold a reference on SDL's audio subsystem
    char driverName[32] = {};     // SDL driver that plays ("pulseaudio", "alsa", "dummy", ...)
    // Nobody hears this output (SDL's dummy): the music clock follows real time instead of the
    // device, whose pace drifts behind under load (it sleeps a buffer's length after each
    // callback, so the callback's own time and every late wake-up add up).
    bool realTimeClock = false;
    int bufferFrames = g_nSoundBufferFrames;
    SoundChannel channels[g_nSoundChannelCount];
    // Callback work space, sized for one device buffer when the device opens.
    Int16* decodeBuffer = nullptr;
    float* mixBuffer = nullptr;
    // Every live Music created on this system (main thread only), so that shutting the system
    // down can detach them.
    Music* firstMusic = nullptr;
};

// Steady-clock time in nanoseconds; the same base on every thread.
Int64 SoundClockNow();
