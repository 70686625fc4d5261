// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The reward sound read from its WAVE file and checked, before any sound output is involved:
// what cannot be played is found here, on the caller's thread, with a message that names the file.

#include "media/sdl_audio.h"

#include <QString>

#include <memory>

namespace media {

// Sounds that would take more than this in memory, once decoded, are refused unread.
constexpr qint64 kMaxSoundBytes = qint64(64) * 1024 * 1024;
// SDL's output plays up to eight channels (7.1).
constexpr int kMaxChannels = 8;

// Decoded samples with their format, as SDL_LoadWAV gives them.
struct WaveSound {
    struct FreeSamples {
        decltype(&SDL_FreeWAV) freeWav;
        void operator()(Uint8 *samples) const { freeWav(samples); }
    };
    SDL_AudioSpec format{};
    std::unique_ptr<Uint8, FreeSamples> samples;
    Uint32 length = 0; // in bytes
};

// Opens the file by name (a regular file only, without blocking), reads no more of it than its
// headers call for, and decodes it. Throws EMCIDeviceError with a Japanese text that names the
// file (SDL's own text follows where SDL refused the file).
WaveSound loadWave(const SdlAudio &sdl, const QString &fileName);

} // namespace media
