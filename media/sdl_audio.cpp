// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "media/sdl_audio.h"

#include <QLibrary>

namespace media {

namespace {

struct LoadedLibrary {
    SdlAudio functions{};
    bool complete = false;
    QString whyNot;
};

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function, QString &whyNot)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function)
        whyNot = library.errorString();
    return function != nullptr;
}

LoadedLibrary load()
{
    LoadedLibrary loaded;
    QLibrary library(QStringLiteral("SDL2-2.0"), 0); // Debian's libSDL2-2.0.so.0
    if (!library.load()) {
        loaded.whyNot = library.errorString();
        return loaded;
    }
    SdlAudio &f = loaded.functions;
    // Each function by its SDL name, so that the name and the field cannot drift apart.
#define RESOLVE(name) resolve(library, "SDL_" #name, f.name, loaded.whyNot)
    loaded.complete = RESOLVE(GetError)
        && RESOLVE(ClearError)
        && RESOLVE(SetHint)
        && RESOLVE(InitSubSystem)
        && RESOLVE(QuitSubSystem)
        && RESOLVE(RWFromConstMem)
        && RESOLVE(LoadWAV_RW)
        && RESOLVE(FreeWAV)
        && RESOLVE(OpenAudioDevice)
        && RESOLVE(CloseAudioDevice)
        && RESOLVE(PauseAudioDevice)
        && RESOLVE(QueueAudio)
        && RESOLVE(ClearQueuedAudio)
        && RESOLVE(GetQueuedAudioSize)
        && RESOLVE(TLSCleanup)
        && RESOLVE(GetAudioDeviceStatus);
#undef RESOLVE
    // The QLibrary object goes, the library stays loaded until the process ends.
    return loaded;
}

} // namespace

QString SdlAudio::errorText() const
{
    const QString text = QString::fromUtf8(GetError());
    return text.isEmpty() ? QStringLiteral("原因不明のエラー") : text;
}

const SdlAudio *sdlAudio(QString *whyNot)
{
    static const LoadedLibrary loaded = load();
    if (!loaded.complete) {
        *whyNot = loaded.whyNot;
        return nullptr;
    }
    return &loaded.functions;
}

} // namespace media
