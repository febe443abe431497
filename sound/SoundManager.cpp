// Sound manager: SDL audio output, the mixing callback and the driver list.
#include "sound/SoundManager.h"

#include "core/Exception.h"
#include "sound/SoundSystem.h"

#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstring>

Int64 SoundClockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace
{
const int g_nFrameBytes = int(sizeof(Int16)) * g_nSoundOutputChannels;

// Decodes up to frames output frames of channel into out; returns how many it got. Runs on
// the audio thread: reads the file through mpg123, which works in buffers it set up when the
// track was opened.
int DecodeInto(SoundChannel& channel, Int16* out, int frames)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(out);
    const size_t wanted = size_t(frames) * g_nFrameBytes;
    size_t filled = 0;
    int idle = 0;
    while (filled < wanted && !channel.ended)
    {
        size_t done = 0;
        int result = mpg123_read(channel.decoder, bytes + filled, wanted - filled, &done);
        done -= done % g_nFrameBytes;
        filled += done;
        channel.sinceWrap += done / g_nFrameBytes;
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT)
        {
            // A decoder that keeps answering with nothing would spin here forever.
            idle = done ? 0 : idle + 1;
            if (idle < 4)
                continue;
        }
        else if (result == MPG123_DONE && channel.loop && channel.sinceWrap > 0 &&
                 mpg123_seek(channel.decoder, 0, SEEK_SET) >= 0)
        {
            channel.previousWrapAt = channel.wrapAt;
            channel.wrapAt = channel.handed + filled / g_nFrameBytes;
            channel.sinceWrap = 0;
            continue;
        }
        // End of the track, or a stream error the decoder cannot get past.
        channel.ended = true;
    }
    return int(filled / g_nFrameBytes);
}

void SDLCALL MixChannels(void* user, Uint8* stream, int length)
{
    SoundSystem& system = *static_cast<SoundSystem*>(user);
    int frames = length / g_nFrameBytes;
    if (frames > system.bufferFrames)
        frames = system.bufferFrames;
    const int samples = frames * g_nSoundOutputChannels;
    const Int64 now = SoundClockNow();

    float* mix = system.mixBuffer;
    for (int i = 0; i < samples; ++i)
        mix[i] = 0.0f;

    for (SoundChannel& channel : system.channels)
    {
        if (!channel.decoder || channel.paused)
            continue;
        channel.handedBefore = channel.handed;
        channel.callbackTime = now;
        if (channel.ended)
            continue;
        int got = DecodeInto(channel, system.decodeBuffer, frames);
        const float volume = channel.volume;
        const Int16* decoded = system.decodeBuffer;
        for (int i = 0; i < got * g_nSoundOutputChannels; ++i)
            mix[i] += float(decoded[i]) * volume;
        channel.handed += Int64U(got);
    }

    // One channel at full volume goes through unchanged, bit for bit.
    Int16* out = reinterpret_cast<Int16*>(stream);
    for (int i = 0; i < samples; ++i)
    {
        long value = std::lrint(mix[i]);
        out[i] = Int16(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
    }
    if (samples * int(sizeof(Int16)) < length)
        std::memset(stream + samples * sizeof(Int16), 0, size_t(length) - samples * sizeof(Int16));
}

// libasound reports every failed device probe on standard error ("ALSA lib ... Unknown PCM
// default" on a machine without a sound card), and the engine writes no diagnostics of its own
// there. SDL loads the library at run time, so its message hook is reached the same way; the
// library stays loaded so the hook survives SDL unloading it.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...)
{
}

void SilenceAlsaMessages()
{
    static bool s_bDone = false;
    if (s_bDone)
        return;
    s_bDone = true;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return;
    typedef void (*ErrorHandler)(const char*, int, const char*, int, const char*, ...);
    typedef int (*SetErrorHandler)(ErrorHandler);
    auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler)
        setHandler(IgnoreAlsaMessage);
}

SDL_AudioDeviceID OpenOutput(SoundSystem* system, const char* deviceName)
{
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = g_nSoundOutputRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Uint8(g_nSoundOutputChannels);
    wanted.samples = Uint16(g_nSoundBufferFrames);
    wanted.callback = MixChannels;
    wanted.userdata = system;
    SDL_AudioSpec obtained;
    // No changes allowed: SDL converts for the hardware, the callback always sees this format.
    return SDL_OpenAudioDevice(deviceName, 0, &wanted, &obtained, 0);
}

// Starts SDL audio on the backend it picks (or SDL_AUDIODRIVER names) and opens the output
// for driverIndex, else the default output. False, with SDL audio stopped, when nothing opens.
bool OpenChosenOutput(SoundSystem* system, Int32 driverIndex)
{
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (driverIndex > 0 && driverIndex <= SDL_GetNumAudioDevices(0))
    {
        const char* name = SDL_GetAudioDeviceName(driverIndex - 1, 0);
        if (name)
            system->device = OpenOutput(system, name);
    }
    if (!system->device)
        system->device = OpenOutput(system, nullptr);
    if (!system->device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// SDL's "dummy" backend consumes sound at the real-time rate and plays nothing.
bool OpenSilentOutput(SoundSystem* system)
{
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started)
        return false;
    system->device = OpenOutput(system, nullptr);
    if (!system->device)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
} // namespace

SoundManagerContent::SoundManagerContent() : m_pSystem(nullptr)
{
}

SoundManagerContent::~SoundManagerContent()
{
}

Bool SoundManagerContent::Initialize(const SoundDevice& device)
{
    Shutdown();

    SoundSystem* system = new SoundSystem;
    system->decodeBuffer = new Int16[size_t(g_nSoundBufferFrames) * g_nSoundOutputChannels];
    system->mixBuffer = new float[size_t(g_nSoundBufferFrames) * g_nSoundOutputChannels];

    system->audioStarted = OpenChosenOutput(system, device.driverIndex);
    if (!system->audioStarted)
        system->audioStarted = OpenSilentOutput(system);
    if (system->device)
    {
        const char* driver = SDL_GetCurrentAudioDriver();
        std::strncpy(system->driverName, driver ? driver : "", sizeof system->driverName - 1);
        system->realTimeClock = std::strcmp(system->driverName, "dummy") == 0;
        SDL_PauseAudioDevice(system->device, 0);
    }
    SDL_ClearError();
    m_pSystem = system;
    return true;
}

void SoundManagerContent::Update()
{
}

void SoundManagerContent::Shutdown()
{
    SoundSystem* system = m_pSystem;
    if (!system)
        return;
    m_pSystem = nullptr;

    // Closing joins the audio thread: no callback runs after this.
    if (system->device)
        SDL_CloseAudioDevice(system->device);
    if (system->audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);

    // Musics outlive the system only as silent streams; they no longer point at it.
    for (Music* music = system->firstMusic; music;)
    {
        Music* next = music->m_pNext;
        music->m_pSystem = nullptr;
        music->m_pChannel = nullptr;
        music->m_pPrevious = music->m_pNext = nullptr;
        music = next;
    }

    delete[] system->decodeBuffer;
    delete[] system->mixBuffer;
    delete system;
}

Music* SoundManagerContent::CreateMusic(const char* path)
{
    Music* music = nullptr;
    try
    {
        music = new Music(m_pSystem, path);
    }
    catch (const RunTimeException&)
    {
        return nullptr; // new already gave the memory back
    }
    if (m_pSystem)
    {
        music->m_pNext = m_pSystem->firstMusic;
        if (m_pSystem->firstMusic)
            m_pSystem->firstMusic->m_pPrevious = music;
        m_pSystem->firstMusic = music;
    }
    return music;
}

void SoundManagerContent::DestroyMusic(Music* music)
{
    if (!music)
        return;
    music->Pause();
    music->Release();
    if (music->m_pSystem)
    {
        if (music->m_pPrevious)
            music->m_pPrevious->m_pNext = music->m_pNext;
        else
            music->m_pSystem->firstMusic = music->m_pNext;
        if (music->m_pNext)
            music->m_pNext->m_pPrevious = music->m_pPrevious;
    }
    delete music;
}

const char* SoundManagerContent::GetOutputDriverName() const
{
    return m_pSystem ? m_pSystem->driverName : "";
}

void EnumerateSoundDevices(List<SoundDevice*>& devices)
{
    // The driver list of a temporary system, as the output will see it after Initialize.
    SilenceAlsaMessages();
    bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;

    String defaultName("Default output");
    if (started)
    {
        char* name = nullptr;
        SDL_AudioSpec spec;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name && *name)
            defaultName = String(name, int(strnlen(name, 63)));
        SDL_free(name);
    }
    devices.PushBack(new SoundDevice(defaultName, true, 0));

    if (started)
    {
        int count = SDL_GetNumAudioDevices(0);
        for (int i = 0; i < count; ++i)
        {
            const char* name = SDL_GetAudioDeviceName(i, 0);
            if (!name)
                name = "";
            // Names are read into 64-byte buffers.
            devices.PushBack(new SoundDevice(String(name, int(strnlen(name, 63))), false, i + 1));
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_ClearError();
}
