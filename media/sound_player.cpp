// The reward sound, played through SDL's audio subsystem. Qt owns the window and the events, so
// SDL starts audio only: lazily, at the first sound that loads, and without its signal handlers.

#include "sound_player.h"

#include "platform_error.h"

#include <QFile>

#include <SDL.h>

namespace media {

namespace {

QString sdlErrorText()
{
    const QString text = QString::fromUtf8(SDL_GetError());
    return text.isEmpty() ? QStringLiteral("原因不明のエラー") : text;
}

// Frames per audio buffer: a power of two of about 25 ms at the sound's own rate, at most
// SDL_LoadWAV's 4096. Closing a device waits for three buffer periods, so 4096 frames of a
// 100 Hz sound would hold the window for two minutes at the next sound or at program end.
Uint16 bufferFrames(int sampleRate)
{
    Uint16 frames = 1;
    while (frames < 4096 && frames * 2 <= sampleRate / 40)
        frames *= 2;
    return frames;
}

} // namespace

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    close();
    if (m_audioStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::play(const QString &fileName)
{
    m_fileName = fileName;
    m_lastError.clear();
    close(); // stops a sound that is still playing

    // The file is read before any audio output is needed, so a file that cannot be opened is
    // reported even on a machine without sound.
    SDL_AudioSpec format;
    Uint8 *samples = nullptr;
    Uint32 length = 0;
    SDL_ClearError();
    if (!SDL_LoadWAV(QFile::encodeName(fileName).constData(), &format, &samples, &length)) {
        m_lastError = sdlErrorText();
        throw EMCIDeviceError(m_lastError);
    }

    // From here on a failure is the audio output's, not the sound's: it is only recorded.
    if (startAudio()) {
        format.callback = nullptr; // the samples are queued instead
        format.userdata = nullptr;
        format.samples = bufferFrames(format.freq);
        SDL_ClearError();
        m_device = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
        if (m_device == 0)
            m_lastError = sdlErrorText();
        else if (SDL_QueueAudio(m_device, samples, length) != 0)
            m_lastError = sdlErrorText(); // the device stays open, silent, until the next sound
        else
            SDL_PauseAudioDevice(m_device, 0); // plays on SDL's thread; we return at once
    }
    SDL_FreeWAV(samples); // the device has its own copy of queued samples
}

bool SoundPlayer::startAudio()
{
    if (m_audioStarted)
        return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_ClearError();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        m_lastError = sdlErrorText();
        return false; // tried again at the next sound
    }
    m_audioStarted = true;
    return true;
}

void SoundPlayer::close()
{
    if (m_device == 0)
        return;
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

} // namespace media
