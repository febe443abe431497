// Test tracks: a synthesized signal encoded to MP3 with libmp3lame, with the LAME tag written
// back into the first frame so decoders know the exact length and encoder delay.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// Interleaved 16-bit samples of a signal that is non-zero from its first sample on (a cosine
// chord plus a slow sweep), so a recording shows exactly where playback started.
inline std::vector<int16_t> SynthesizeSignal(int rate, int channels, int frames)
{
    std::vector<int16_t> pcm(size_t(frames) * channels);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < frames; ++i)
    {
        double t = double(i) / rate;
        for (int c = 0; c < channels; ++c)
        {
            double v = 0.35 * std::cos(2 * pi * (440.0 + 110.0 * c) * t) +
                       0.20 * std::cos(2 * pi * 1250.0 * t) +
                       0.15 * std::cos(2 * pi * (200.0 + 300.0 * t) * t);
            pcm[size_t(i) * channels + c] = int16_t(std::lround(v * 32767.0));
        }
    }
    return pcm;
}

// Encodes pcm (interleaved) to an MP3 file at path, constant bit rate, with the LAME tag.
inline void WriteMp3(const std::string& path, const std::vector<int16_t>& pcm, int rate,
                     int channels, int kbps = 192)
{
    lame_global_flags* gf = lame_init();
    if (!gf)
        throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_quality(gf, 2);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0)
    {
        lame_close(gf);
        throw std::runtime_error("lame_init_params failed");
    }

    int frames = int(pcm.size() / channels);
    std::vector<unsigned char> mp3(size_t(1.25 * frames) + 7200 + 16384);
    int size = 0;
    if (channels == 1)
    {
        std::vector<int16_t> copy(pcm);
        size =
            lame_encode_buffer(gf, copy.data(), copy.data(), frames, mp3.data(), int(mp3.size()));
    }
    else
    {
        std::vector<int16_t> copy(pcm);
        size = lame_encode_buffer_interleaved(gf, copy.data(), frames, mp3.data(), int(mp3.size()));
    }
    if (size < 0)
    {
        lame_close(gf);
        throw std::runtime_error("lame encode failed");
    }
    int flushed = lame_encode_flush(gf, mp3.data() + size, int(mp3.size()) - size);
    if (flushed < 0)
    {
        lame_close(gf);
        throw std::runtime_error("lame flush failed");
    }
    size += flushed;

    // The first frame LAME emitted is a placeholder for the tag: overwrite it with the final one.
    unsigned char tag[8192];
    size_t tagSize = lame_get_lametag_frame(gf, tag, sizeof tag);
    lame_close(gf);
    if (tagSize == 0 || tagSize > size_t(size))
        throw std::runtime_error("no LAME tag frame");
    for (size_t i = 0; i < tagSize; ++i)
        mp3[i] = tag[i];

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    bool ok = std::fwrite(mp3.data(), 1, size_t(size), f) == size_t(size);
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        throw std::runtime_error("cannot write " + path);
}
