// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reward sound, played through SDL's audio subsystem on a thread of its own. Qt owns the
// window and the events, so SDL starts audio only, without its signal handlers.
//
// Why a thread: with the sound server stopped, SDL's calls that open or close a device wait
// until it runs again, and even a healthy PulseAudio keeps SDL_CloseAudioDevice waiting for up
// to two seconds while the stream drains. Those waits now happen where nobody waits for them.

#include "media/sound_player.h"

#include "errors/platform_error.h"
#include "media/sdl_audio.h"
#include "media/wave_file.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>

namespace media {

Q_LOGGING_CATEGORY(lcSound, "pelmora.sound", QtWarningMsg)

namespace {

using namespace std::chrono_literals;

// How long the player's destruction waits for the sound thread to close its device. A device
// that has not closed by then (the sound server hangs) is left to the end of the process.
constexpr auto kCloseWait = 1500ms;
// How often the sound thread looks whether a playing sound has played out.
constexpr auto kPlayedOutPoll = 100ms;

// SDL's audio subsystem and its device list are global: players' sound threads take turns.
std::mutex &sdlDeviceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Frames per audio buffer: a power of two of about 25 ms at the sound's own rate, at most
// SDL_LoadWAV's 4096. Closing a device waits for three buffer periods, so 4096 frames of a
// 100 Hz sound would keep a device open for two minutes.
Uint16 bufferFrames(int sampleRate)
{
    Uint16 frames = 1;
    while (frames < 4096 && frames * 2 <= sampleRate / 40)
        frames *= 2;
    return frames;
}

// The audio device, used by the sound thread only. Every method may wait for the sound server.
class Speaker {
public:
    explicit Speaker(const SdlAudio &sdl) : m_sdl(sdl) {}
    ~Speaker()
    {
        close();
        if (m_audioStarted) {
            const std::lock_guard lock(sdlDeviceMutex());
            m_sdl.QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // Stops what plays and starts the sound. Returns SDL's text when the output fails.
    QString play(const WaveSound &sound)
    {
        if (!restartOpenDevice(sound.format)) {
            close();
            if (!startAudio())
                return m_sdl.errorText(); // tried again at the next sound
            SDL_AudioSpec format = sound.format;
            format.callback = nullptr; // the samples are queued instead
            format.userdata = nullptr;
            format.samples = bufferFrames(format.freq);
            const std::lock_guard lock(sdlDeviceMutex());
            m_sdl.ClearError();
            m_device = m_sdl.OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
            if (m_device == 0)
                return m_sdl.errorText();
            qCDebug(lcSound, "device opened");
            m_format = sound.format;
        }
        m_sdl.ClearError();
        if (m_sdl.QueueAudio(m_device, sound.samples.get(), sound.length) != 0)
            return m_sdl.errorText(); // the empty device is closed at the next look
        m_sdl.PauseAudioDevice(m_device, 0);
        return {};
    }

    bool isOpen() const { return m_device != 0; }

    // The last samples have gone to the server, or the device was lost.
    bool playedOut() const
    {
        return m_sdl.GetQueuedAudioSize(m_device) == 0
            || m_sdl.GetAudioDeviceStatus(m_device) == SDL_AUDIO_STOPPED;
    }

    // Stops the sound, and waits for SDL's thread and the server's stream to end.
    void close()
    {
        if (m_device == 0)
            return;
        const std::lock_guard lock(sdlDeviceMutex());
        m_sdl.CloseAudioDevice(m_device);
        m_device = 0;
    }

private:
    // A device open for sounds of this format is silenced, emptied and used again, which starts
    // the new sound sooner than a new device. A device that SDL has lost (the sound server went
    // away, the card was unplugged) takes queued sounds without a word and plays none, so it is
    // closed and opened anew.
    bool restartOpenDevice(const SDL_AudioSpec &format)
    {
        const bool usable = m_device != 0 && m_format.freq == format.freq && m_format.format == format.format
            && m_format.channels == format.channels
            && m_sdl.GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED;
        if (!usable)
            return false;
        m_sdl.PauseAudioDevice(m_device, 1);
        m_sdl.ClearQueuedAudio(m_device);
        return true;
    }

    bool startAudio()
    {
        if (m_audioStarted)
            return true;
        const std::lock_guard lock(sdlDeviceMutex());
        m_sdl.ClearError();
        m_audioStarted = m_sdl.InitSubSystem(SDL_INIT_AUDIO) == 0;
        return m_audioStarted;
    }

    const SdlAudio &m_sdl;
    SDL_AudioDeviceID m_device = 0;
    SDL_AudioSpec m_format{};
    bool m_audioStarted = false;
};

} // namespace

struct SoundPlayer::Output {
    explicit Output(const SdlAudio &functions) : sdl(functions) {}

    const SdlAudio &sdl;
    std::mutex mutex; // guards everything below
    std::condition_variable wake; // the sound thread waits for work on it
    std::condition_variable ended; // the player's destruction waits for the thread on it
    std::optional<WaveSound> nextSound; // a newer sound replaces one not yet started
    QString nextFileName;
    bool stopRequested = false;
    bool quitRequested = false;
    bool finished = false;
    QString lastError;
};

SoundPlayer::SoundPlayer(QObject *parent) : QObject(parent) {}

SoundPlayer::~SoundPlayer()
{
    if (!m_soundThread.joinable())
        return;
    std::unique_lock lock(m_output->mutex);
    m_output->quitRequested = true;
    m_output->wake.notify_one();
    if (m_output->ended.wait_for(lock, kCloseWait, [this] { return m_output->finished; })) {
        lock.unlock();
        m_soundThread.join();
    } else {
        qCWarning(lcSound, "the sound output does not close; it is left to the end of the program");
        m_soundThread.detach(); // it keeps m_output alive as long as it needs it
    }
}

QString SoundPlayer::lastError() const
{
    if (!m_output)
        return {};
    const std::lock_guard lock(m_output->mutex);
    return m_output->lastError;
}

void SoundPlayer::play(const QString &fileName)
{
    m_fileName = fileName;
    if (!m_output) {
        QString whyNot;
        const SdlAudio *sdl = sdlAudio(&whyNot);
        if (!sdl) {
            m_open = false;
            throw EMCIDeviceError(
                QStringLiteral("サウンドファイル %1 は開けません: SDL2 が見つかりません (%2)").arg(fileName, whyNot).toStdString());
        }
        // Before any thread of ours runs SDL: its hints are not guarded.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        m_output = std::make_shared<Output>(*sdl);
    }

    std::optional<WaveSound> sound;
    QString error;
    try {
        sound = loadWave(m_output->sdl, fileName);
    } catch (const EMCIDeviceError &e) {
        error = QString::fromStdString(e.message());
    }
    m_open = sound.has_value();
    {
        const std::lock_guard lock(m_output->mutex);
        m_output->lastError = error;
        if (sound) {
            m_output->nextSound = std::move(sound);
            m_output->nextFileName = fileName;
        } else {
            // A sound that fails to open still stops the one before.
            m_output->nextSound.reset();
            m_output->stopRequested = true;
        }
        m_output->wake.notify_one();
    }
    if (!m_open)
        throw EMCIDeviceError(error.toStdString());
    if (!m_soundThread.joinable())
        startSoundThread();
}

void SoundPlayer::startSoundThread()
{
    try {
        m_soundThread = std::thread(&SoundPlayer::runSoundThread, m_output);
    } catch (const std::system_error &e) {
        const QString error = QStringLiteral("no thread for the sound: ") + QString::fromLocal8Bit(e.what());
        qCWarning(lcSound).noquote() << m_fileName << "plays without sound:" << error;
        const std::lock_guard lock(m_output->mutex);
        m_output->lastError = error;
        m_output->nextSound.reset();
    }
}

void SoundPlayer::runSoundThread(const std::shared_ptr<Output> &output)
{
    Output &out = *output;
    {
        Speaker speaker(out.sdl);
        std::unique_lock lock(out.mutex);
        while (!out.quitRequested) {
            if (out.nextSound || out.stopRequested) {
                std::optional<WaveSound> sound = std::move(out.nextSound);
                out.nextSound.reset();
                out.stopRequested = false;
                const QString fileName = out.nextFileName;
                lock.unlock();
                QString error;
                if (sound)
                    error = speaker.play(*sound);
                else
                    speaker.close();
                sound.reset(); // SDL queued its own copy
                lock.lock();
                if (!error.isEmpty() && !out.nextSound && !out.stopRequested) {
                    out.lastError = error;
                    qCWarning(lcSound).noquote() << fileName << "plays without sound:" << error;
                }
            } else if (speaker.isOpen()) {
                out.wake.wait_for(lock, kPlayedOutPoll);
                if (out.nextSound || out.stopRequested || out.quitRequested)
                    continue;
                lock.unlock();
                if (speaker.playedOut()) {
                    qCDebug(lcSound, "played out; closing the device");
                    speaker.close(); // the output goes idle until the next sound
                    qCDebug(lcSound, "device closed");
                }
                lock.lock();
            } else {
                out.wake.wait(lock);
            }
        }
    } // the speaker closes its device here, which may wait for the server
    out.sdl.TLSCleanup(); // SDL's per-thread records of this thread
    const std::lock_guard lock(out.mutex);
    out.finished = true;
    out.ended.notify_all();
}

} // namespace media
