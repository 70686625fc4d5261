// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The invisible player of the reward sound. The caller's thread reads and checks the WAVE file,
// so a sound that cannot be opened raises its error at once; a thread of the player's own owns
// SDL's audio device and plays the samples. Nothing the sound server does can hold the caller:
// play() only hands the samples over, and the player's destruction waits for the sound thread
// for a bounded time only.
//
// The next play stops a sound that is still playing and starts the new one from its beginning,
// on the same device when the new sound has the same format. Once a sound has played out the
// device is closed, so the output goes idle (the sound server's stream is gone, no SDL thread
// runs); the player stays open for the next sound.

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>
#include <thread>

namespace media {

// Failures of the sound output (no sound server, no device) are warnings of this category:
// QT_LOGGING_RULES="pelmora.sound.warning=false" silences them, "pelmora.sound.debug=true"
// shows when the device opens and closes.
Q_DECLARE_LOGGING_CATEGORY(lcSound)

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Opens the WAVE file by name and starts playing it without waiting for its end.
    // Throws EMCIDeviceError when the sound cannot be opened; the sound before is then stopped
    // too. A failure of the audio output itself is not raised: it is recorded in lastError() and
    // printed as a warning of lcSound, a moment after play() has returned.
    void play(const QString &fileName);

    QString fileName() const { return m_fileName; }
    // The last sound opened: it is playing, has played, or could not be played by the output.
    bool isOpen() const { return m_open; }
    // Empty after a sound that opened and played; else the text of the last failure.
    QString lastError() const;

private:
    struct Output; // what the caller's thread and the sound thread share
    static void runSoundThread(const std::shared_ptr<Output> &output);
    void startSoundThread();

    std::shared_ptr<Output> m_output;
    std::thread m_soundThread;
    QString m_fileName;
    bool m_open = false;
};

} // namespace media
