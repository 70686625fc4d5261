// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The few SDL2 functions the sound player needs, looked up in the shared library when they are
// first needed (the first sound plays) instead of linked into the program: SDL2 and
// the thirty-odd libraries it pulls in (PulseAudio, codecs, Wayland, DRM) would otherwise be
// loaded and relocated at every start, before the window can show, for a sound that comes at
// the end of a drill at the earliest.

#include <QString>

#include <SDL.h>

namespace media {

struct SdlAudio {
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_ClearError) ClearError;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_RWFromConstMem) RWFromConstMem;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&SDL_FreeWAV) FreeWAV;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_QueueAudio) QueueAudio;
    decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio;
    decltype(&SDL_GetQueuedAudioSize) GetQueuedAudioSize;
    decltype(&SDL_TLSCleanup) TLSCleanup;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;

    // SDL's text of its last error, or "原因不明のエラー" when it has none.
    QString errorText() const;
};

// Loads the library once per process (safe from any thread) and keeps it loaded. Returns nullptr
// when it or one of the functions cannot be found, and then sets *whyNot to the loader's text.
const SdlAudio *sdlAudio(QString *whyNot);

} // namespace media
