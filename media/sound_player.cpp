// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reward sound, played through SDL's audio subsystem. Qt owns the window and the events, so
// SDL starts audio only, without its signal handlers, and late: in the background when a drill
// starts (prepare), or else at the first sound that loads.

#include "media/sound_player.h"

#include "errors/platform_error.h"
#include "media/sdl_audio.h"

#include <QFile>

#include <system_error>

namespace media {

namespace {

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

SoundPlayer::AudioStart SoundPlayer::startSdlAudio()
{
    AudioStart start;
    start.sdl = sdlAudio(&start.error);
    if (!start.sdl)
        return start;
    start.sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    start.sdl->ClearError(); // SDL's error text belongs to the calling thread
    if (start.sdl->InitSubSystem(SDL_INIT_AUDIO) != 0)
        start.error = start.sdl->errorText();
    else
        start.started = true;
    return start;
}

// The same, on a thread of its own; SDL's per-thread records go with it.
SoundPlayer::AudioStart SoundPlayer::startSdlAudioInBackground()
{
    AudioStart start = startSdlAudio();
    if (start.sdl)
        start.sdl->TLSCleanup();
    return start;
}

void SoundPlayer::takeAudioStart(const AudioStart &start)
{
    if (start.sdl)
        m_sdl = start.sdl;
    if (start.started)
        m_audioStarted = true;
    else
        m_lastError = start.error;
}

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    if (m_preparation.valid())
        takeAudioStart(m_preparation.get());
    close();
    if (m_audioStarted)
        m_sdl->QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundPlayer::prepare()
{
    // Where a sound has started audio already, starting it again would count twice in SDL and
    // keep audio up after the player has gone.
    if (m_prepared || m_audioStarted)
        return;
    m_prepared = true;
    try {
        m_preparation = std::async(std::launch::async, &SoundPlayer::startSdlAudioInBackground);
    } catch (const std::system_error &) {
        // No thread to spare: the first sound starts audio itself.
    }
}

void SoundPlayer::play(const QString &fileName)
{
    m_fileName = fileName;
    if (m_preparation.valid())
        takeAudioStart(m_preparation.get()); // long done, unless the sound follows at once
    m_lastError.clear(); // a failed start in the background is tried again below
    if (!m_sdl) {
        QString whyNot;
        m_sdl = sdlAudio(&whyNot);
        if (!m_sdl) {
            m_lastError = whyNot;
            throw EMCIDeviceError(m_lastError.toStdString());
        }
    }

    // The file is read before any audio output is needed, so a file that cannot be opened is
    // reported even on a machine without sound.
    SDL_AudioSpec format;
    Uint8 *samples = nullptr;
    Uint32 length = 0;
    m_sdl->ClearError();
    SDL_RWops *file = m_sdl->RWFromFile(QFile::encodeName(fileName).constData(), "rb");
    if (!m_sdl->LoadWAV_RW(file, 1, &format, &samples, &length)) {
        m_lastError = m_sdl->errorText();
        close(); // a sound that fails to open still stops the one before, and leaves no device
        throw EMCIDeviceError(m_lastError.toStdString());
    }

    // From here on a failure is the audio output's, not the sound's: it is only recorded.
    if (!restartOpenDevice({format.freq, format.format, format.channels})) {
        close(); // stops a sound that is still playing
        if (startAudio()) {
            format.callback = nullptr; // the samples are queued instead
            format.userdata = nullptr;
            format.samples = bufferFrames(format.freq);
            m_sdl->ClearError();
            m_device = m_sdl->OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
            if (m_device == 0)
                m_lastError = m_sdl->errorText();
            else
                m_deviceFormat = DeviceFormat{format.freq, format.format, format.channels};
        }
    }
    if (m_device != 0) {
        if (m_sdl->QueueAudio(m_device, samples, length) != 0)
            m_lastError = m_sdl->errorText(); // the device stays open, silent, until the next sound
        else
            m_sdl->PauseAudioDevice(m_device, 0); // plays on SDL's thread; we return at once
    }
    m_sdl->FreeWAV(samples); // the device has its own copy of queued samples
}

// A device open for sounds of this format is silenced, emptied and used again: closing it would
// hold the window while SDL lets two or three of its buffers drain. A device that SDL has lost
// (the sound server went away, the card was unplugged) takes queued sounds without a word and
// plays none, so it is closed and opened anew.
bool SoundPlayer::restartOpenDevice(const DeviceFormat &format)
{
    const bool usable = m_device != 0 && m_deviceFormat == format
        && m_sdl->GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED;
    if (!usable)
        return false;
    m_sdl->PauseAudioDevice(m_device, 1);
    m_sdl->ClearQueuedAudio(m_device);
    return true;
}

bool SoundPlayer::startAudio()
{
    if (!m_audioStarted)
        takeAudioStart(startSdlAudio()); // when it fails, tried again at the next sound
    return m_audioStarted;
}

void SoundPlayer::close()
{
    if (m_device == 0)
        return;
    m_sdl->CloseAudioDevice(m_device);
    m_device = 0;
    m_deviceFormat.reset();
}

} // namespace media
