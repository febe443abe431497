// The sound manager: owns the sound system (SDL audio output, tracks decoded with libmpg123),
// lists the sound drivers at start-up and hands out Music streams. Process-wide singleton of
// longevity 1; main thread only.
#pragma once

#include "core/List.h"
#include "core/Singleton.h"
#include "core/Types.h"
#include "display/SoundDevice.h"
#include "sound/Music.h"

struct SoundSystem;

class SoundManagerContent
{
public:
    SoundManagerContent();
    // Does nothing else: the engine calls Shutdown explicitly.
    ~SoundManagerContent();

    // Opens the output for device.driverIndex (0 = the default output). A driver the machine
    // cannot open falls back to the default output, and when no backend can open any device
    // to SDL's silent "dummy" output, so the music clock runs anyway. Always true. A second
    // call shuts the running system down first.
    Bool Initialize(const SoundDevice& device);
    // Once per frame. Decoding runs in the audio callback, so there is nothing to pump.
    void Update();
    // Closes the output; musics still alive are detached and fall silent. Safe to call twice.
    void Shutdown();

    // Null when the file does not exist or is not MPEG audio; nothing is printed.
    Music* CreateMusic(const char* path);
    // Pauses the music, releases its stream and deletes it. Null is ignored.
    void DestroyMusic(Music* music);

    Bool IsInitialized() const { return m_pSystem != nullptr; }
    // SDL driver that plays: "pulseaudio", "alsa", "disk", "dummy" (silent), ...; "" when the
    // manager is not initialised or no output opened.
    const char* GetOutputDriverName() const;

private:
    SoundManagerContent(const SoundManagerContent&) = delete;
    SoundManagerContent& operator=(const SoundManagerContent&) = delete;

    SoundSystem* m_pSystem; // null until Initialize and again after Shutdown
};

inline unsigned int GetLongevity(SoundManagerContent*)
{
    return 1;
}

typedef Singleton<SoundManagerContent> SoundManager;

// Appends one SoundDevice per sound driver: driver 0 is the default output (default flag set),
// then every output device the audio backend names. Never empty: when no backend starts, the
// list holds the default output alone, which Initialize then plays through the silent output.
void EnumerateSoundDevices(List<SoundDevice*>& devices);
