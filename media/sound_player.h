// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The invisible player of the reward sound. It keeps its audio device open after the sound has
// ended. The next play stops a sound that is still playing and starts the new one from its
// beginning, on the same device when the new sound has the same format, else on a new one; the
// player's destruction at program end closes the device.

#include <QObject>
#include <QString>

#include <future>
#include <optional>

namespace media {

struct SdlAudio;

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Opens the WAVE file by name and starts playing it without waiting for its end.
    // Throws EMCIDeviceError when the sound cannot be opened. A failure of the audio output
    // itself is only recorded in lastError().
    void play(const QString &fileName);

    // Loads SDL and starts its audio output on a background thread, so that the first sound
    // starts without that delay (several milliseconds). Opens no device; changes nothing that
    // the accessors below show. Only the first call does anything.
    void prepare();

    QString fileName() const { return m_fileName; }
    bool isOpen() const { return m_device != 0; }
    // Empty after a command that succeeded; else the text of the last failure.
    QString lastError() const { return m_lastError; }

private:
    // What the open device was opened for.
    struct DeviceFormat {
        int rate;
        quint16 sampleFormat;
        quint8 channels;
        bool operator==(const DeviceFormat &) const = default;
    };

    // SDL's functions and its audio output, as far as they could be had.
    struct AudioStart {
        const SdlAudio *sdl = nullptr;
        bool started = false;
        QString error;
    };
    static AudioStart startSdlAudio();
    static AudioStart startSdlAudioInBackground();
    void takeAudioStart(const AudioStart &start);
    bool restartOpenDevice(const DeviceFormat &format);
    void close();
    bool startAudio();

    const SdlAudio *m_sdl = nullptr; // loaded by the preparation or the first play
    QString m_fileName;
    quint32 m_device = 0;
    std::optional<DeviceFormat> m_deviceFormat;
    QString m_lastError;
    bool m_audioStarted = false; // we started SDL's audio subsystem and must quit it
    std::future<AudioStart> m_preparation;
    bool m_prepared = false;
};

} // namespace media
