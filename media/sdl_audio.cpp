#include "sdl_audio.h"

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
    QString &why = loaded.whyNot;
    loaded.complete = resolve(library, "SDL_GetError", f.GetError, why)
        && resolve(library, "SDL_ClearError", f.ClearError, why)
        && resolve(library, "SDL_SetHint", f.SetHint, why)
        && resolve(library, "SDL_InitSubSystem", f.InitSubSystem, why)
        && resolve(library, "SDL_QuitSubSystem", f.QuitSubSystem, why)
        && resolve(library, "SDL_RWFromFile", f.RWFromFile, why)
        && resolve(library, "SDL_LoadWAV_RW", f.LoadWAV_RW, why)
        && resolve(library, "SDL_FreeWAV", f.FreeWAV, why)
        && resolve(library, "SDL_OpenAudioDevice", f.OpenAudioDevice, why)
        && resolve(library, "SDL_CloseAudioDevice", f.CloseAudioDevice, why)
        && resolve(library, "SDL_PauseAudioDevice", f.PauseAudioDevice, why)
        && resolve(library, "SDL_QueueAudio", f.QueueAudio, why)
        && resolve(library, "SDL_ClearQueuedAudio", f.ClearQueuedAudio, why)
        && resolve(library, "SDL_TLSCleanup", f.TLSCleanup, why)
        && resolve(library, "SDL_GetAudioDeviceStatus", f.GetAudioDeviceStatus, why);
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
