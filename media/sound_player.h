#pragma once
// The invisible player of the reward sound. It keeps its audio device open after the sound has
// ended; the next play closes it (stopping a sound still playing) and opens anew, and so does
// the player's destruction at program end.

#include <QObject>
#include <QString>

namespace media {

class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject *parent = nullptr);
    ~SoundPlayer() override;

    // Opens the WAVE file by name and starts playing it without waiting for its end.
    // Throws EMCIDeviceError when the sound cannot be opened. A failure of the audio output
    // itself is only recorded in lastError().
    void play(const QString &fileName);

    QString fileName() const { return m_fileName; }
    bool isOpen() const { return m_device != 0; }
    // Empty after a command that succeeded; else the text of the last failure.
    QString lastError() const { return m_lastError; }

private:
    void close();
    bool startAudio();

    QString m_fileName;
    quint32 m_device = 0;
    QString m_lastError;
    bool m_audioStarted = false; // we started SDL's audio subsystem and must quit it
};

} // namespace media
