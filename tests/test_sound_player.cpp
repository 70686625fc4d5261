// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reward-sound player: sound files that cannot be opened raise the device error with a text
// that names the file, a broken audio output is only recorded and logged, a real (private,
// silent) PulseAudio server hears the sound, its stream ends after the sound, and a sound server
// that stops answering holds neither play() nor the player's end.

#include "errors/platform_error.h"
#include "media/sound_player.h"
#include "tests/support/pulse_server.h"
#include "tests/support/test_files.h"
#include "tests/support/wav_bytes.h"
#include "tests/support/watchdog.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numbers>

#include <sys/stat.h>
#include <unistd.h>

using media::SoundPlayer;
using namespace std::chrono_literals;

namespace {

constexpr int sampleRate = 44100;
constexpr auto kWatchdog = 60s; // far beyond any wait of a healthy run

// A sine of 880 Hz at half of full scale, 16-bit mono.
QByteArray sineSamples(double seconds, int rate = sampleRate)
{
    QByteArray pcm;
    const int count = int(seconds * rate);
    for (int i = 0; i < count; ++i)
        appendLE16(pcm, quint16(qint16(16384 * std::sin(2 * std::numbers::pi * 880 * i / rate))));
    return pcm;
}

// How a capture sounds: from the first to the last sample above a tenth of full scale.
struct Sounding {
    double seconds = 0;
    double peak = 0; // fractions of full scale
    double rms = 0;
};

Sounding measure(const QList<qint16> &samples)
{
    const auto loud = [](qint16 s) { return std::abs(s) > 3277; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return {};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    Sounding result;
    double squares = 0;
    for (auto it = first; it != last; ++it) {
        result.peak = std::max(result.peak, std::abs(*it) / 32768.0);
        squares += double(*it) * *it;
    }
    const auto count = last - first;
    result.seconds = double(count) / sampleRate;
    result.rms = std::sqrt(squares / count) / 32768.0;
    return result;
}

// The warnings of the category pelmora.sound, from whichever thread, while it lives.
class SoundWarnings {
public:
    SoundWarnings()
    {
        s_seen.clear();
        s_previous = qInstallMessageHandler(&SoundWarnings::handle);
    }
    ~SoundWarnings() { qInstallMessageHandler(s_previous); }
    QStringList seen() const
    {
        const QMutexLocker lock(&s_mutex);
        return s_seen;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg && qstrcmp(context.category, "pelmora.sound") == 0) {
            const QMutexLocker lock(&s_mutex);
            s_seen << text;
        }
        s_previous(type, context, text);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_seen;
    static inline QtMessageHandler s_previous = nullptr;
};

// Whether any playback stream of the server is still running (connected and not corked).
bool streamRunning(const PulseServer &pulse)
{
    const auto streams = pulse.playbackStreams();
    if (!streams)
        return true; // no answer: not known to be idle
    return streams->contains("Sink Input #") && streams->contains("Corked: no");
}

enum class FileKind { Bytes, Directory, Fifo, LinkToDevZero };

} // namespace

Q_DECLARE_METATYPE(FileKind)

class TestSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_pulse.startOnce(); }
    void unopenableSoundRaisesDeviceError_data();
    void unopenableSoundRaisesDeviceError();
    void missingFileRaisesEvenWithoutAudioOutput();
    void brokenAudioOutputIsOnlyRecorded_data();
    void brokenAudioOutputIsOnlyRecorded();
    void audioEndsWithThePlayer();
    void signalsAreLeftToTheProgram();
    void serverHearsTheWholeSound();
    void outputGoesIdleAfterTheSound();
    void secondPlayStopsTheFirstAndStartsAnew_data();
    void secondPlayStopsTheFirstAndStartsAnew();
    void lostOutputIsOpenedAnew();
    void stuckServerHoldsNothing_data();
    void stuckServerHoldsNothing();

private:
    QString chime(double seconds, const QString &name = "chime.wav", int rate = sampleRate)
    {
        const QString path = m_dir.filePath(name);
        if (!writeFile(path, monoWav16(sineSamples(seconds, rate), rate)))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    QTemporaryDir m_dir;
    SharedPulseServer m_pulse;
};

void TestSoundPlayer::unopenableSoundRaisesDeviceError_data()
{
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("holeBytes"); // appended as a hole: a sparse file
    QTest::addColumn<QString>("expectedText"); // %1: the name

    const QString cannotOpen = QStringLiteral("サウンドファイル %1 は開けません");
    const QString notWave = QStringLiteral("サウンドファイル %1 は再生できる WAVE ファイルではありません: ");
    const QString tooLarge = QStringLiteral("サウンドファイル %1 は大きすぎます: 音が 64 MiB を超えます");
    const QByteArray sound = monoWav16(sineSamples(0.1), sampleRate);

    QTest::newRow("missing file") << FileKind::Bytes << QByteArray() << qint64(-1) << cannotOpen;
    QTest::newRow("text named .wav")
        << FileKind::Bytes << QByteArray("This is not a sound at all.\n") << qint64(0)
        << notWave + "Could not find RIFF or WAVE identifiers (not a Waveform file)";
    QTest::newRow("0 bytes") << FileKind::Bytes << QByteArray() << qint64(0)
                             << QStringLiteral("サウンドファイル %1 は空です");
    QTest::newRow("5 bytes") << FileKind::Bytes << QByteArray("RIFF\0") << qint64(0)
                             << notWave + "Could not read RIFF header";
    QTest::newRow("ends before its data chunk")
        << FileKind::Bytes << sound.left(36) << qint64(0) << notWave + "Missing data chunk in WAVE file";

    // More channels than the output plays would be silence without a word.
    for (const quint16 channels : {9, 255}) {
        const quint16 align = quint16(2 * channels);
        QTest::addRow("%d channels", channels)
            << FileKind::Bytes << waveHeaders(1, channels, 16, align, 80u * align) + QByteArray(80 * align, '\0')
            << qint64(0)
            << QStringLiteral("サウンドファイル %1 は ") + QString::number(channels)
                + QStringLiteral(" チャンネルです: 再生できるのは 8 チャンネルまでです");
    }

    // What must neither hang the window nor be read whole.
    QTest::newRow("a folder") << FileKind::Directory << QByteArray() << qint64(0) << cannotOpen;
    QTest::newRow("a FIFO without a writer") << FileKind::Fifo << QByteArray() << qint64(0) << cannotOpen;
    QTest::newRow("a link to /dev/zero") << FileKind::LinkToDevZero << QByteArray() << qint64(0) << cannotOpen;
    const qint64 gib = qint64(1) << 30;
    QTest::newRow("1 GiB of 16-bit silence, sparse")
        << FileKind::Bytes << waveHeaders(1, 1, 16, 2, quint32(gib)) << gib << tooLarge;
    QTest::newRow("40 MiB of mu-law, 80 MiB decoded, sparse")
        << FileKind::Bytes << waveHeaders(7, 1, 8, 1, 40u << 20) << (qint64(40) << 20) << tooLarge;
    QByteArray imaExtra;
    appendLE16(imaExtra, 2); // extra bytes
    appendLE16(imaExtra, 505); // samples per 256-byte block
    QTest::newRow("20 MiB of IMA ADPCM, 80 MiB decoded, sparse")
        << FileKind::Bytes << waveHeaders(0x11, 1, 4, 256, 20u << 20, imaExtra) << (qint64(20) << 20) << tooLarge;
}

// Every such failure raises the device error with its text, stops the sound before and leaves
// the player not open; the player plays again afterwards. Nothing is read whole.
void TestSoundPlayer::unopenableSoundRaisesDeviceError()
{
    QFETCH(FileKind, kind);
    QFETCH(QByteArray, content);
    QFETCH(qint64, holeBytes);
    QFETCH(QString, expectedText);
    const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
    QTemporaryDir folder;
    const QString name = folder.filePath(holeBytes < 0 ? "missing/maru1.wav" : "maru1.wav");
    switch (kind) {
    case FileKind::Bytes:
        if (holeBytes >= 0) {
            QVERIFY(writeFile(name, content));
            QVERIFY(QFile::resize(name, content.size() + holeBytes));
        }
        break;
    case FileKind::Directory:
        QVERIFY(QDir().mkdir(name));
        break;
    case FileKind::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        break;
    case FileKind::LinkToDevZero:
        QVERIFY(QFile::link("/dev/zero", name));
        break;
    }
    const QString goodSound = chime(0.4);

    SoundPlayer player;
    player.play(goodSound);
    QVERIFY(player.isOpen());

    const qint64 peakBefore = peakResidentKiB();
    try {
        const Watchdog watchdog(kWatchdog, "play() of a file that cannot be played");
        player.play(name);
        QFAIL("no EMCIDeviceError");
    } catch (const EMCIDeviceError &error) {
        QCOMPARE(QString::fromStdString(error.message()), expectedText.arg(name));
        QCOMPARE(player.lastError(), expectedText.arg(name));
    }
    QCOMPARE_LT(peakResidentKiB() - peakBefore, 32 * 1024);
    QVERIFY(!player.isOpen());
    QCOMPARE(player.fileName(), name);

    player.play(goodSound);
    QVERIFY(player.isOpen());
    QCOMPARE(player.lastError(), QString());
}

// The sound file is read before the audio output is started, so its error comes first.
void TestSoundPlayer::missingFileRaisesEvenWithoutAudioOutput()
{
    const ScopedEnvironment noOutput({"SDL_AUDIODRIVER=no-such-driver"});
    SoundPlayer player;
    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.play(m_dir.filePath("missing/maru1.wav")));
    QVERIFY(!player.isOpen());
}

void TestSoundPlayer::brokenAudioOutputIsOnlyRecorded_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("unknown audio driver")
        << QStringList{"SDL_AUDIODRIVER=no-such-driver"} << "Audio target 'no-such-driver' not available";
    QTest::newRow("no sound server")
        << QStringList{"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + m_dir.filePath("no-server")}
        << "Could not setup connection to PulseAudio";
    QTest::newRow("device cannot open")
        << QStringList{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + m_dir.filePath("no-dir/out.raw")}
        << "Couldn't open " + m_dir.filePath("no-dir/out.raw");
}

// The output fails on the sound thread, after play() has returned: the failure is recorded and
// printed as a warning that names the file, and the sound stays open (and silent).
void TestSoundPlayer::brokenAudioOutputIsOnlyRecorded()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, expectedText);
    const ScopedEnvironment brokenOutput(environment);
    const QString sound = chime(0.4);
    const SoundWarnings warnings;

    SoundPlayer player;
    QVERIFY_THROWS_NO_EXCEPTION(player.play(sound));
    QVERIFY(player.isOpen());
    QCOMPARE(player.fileName(), sound);
    QTRY_COMPARE(player.lastError(), expectedText);
    QTRY_COMPARE(warnings.seen().size(), 1);
    QVERIFY2(warnings.seen().first().contains(sound) && warnings.seen().first().contains(expectedText),
             qPrintable(warnings.seen().first()));
}

// Audio ends with the player: the next player starts it afresh, with the output its environment
// names (had audio stayed up, the next player would play on the silent dummy output).
void TestSoundPlayer::audioEndsWithThePlayer()
{
    {
        const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
        SoundPlayer player;
        player.play(chime(0.2));
        QTest::qWait(100); // the sound thread has started audio
    }
    const ScopedEnvironment noOutput({"SDL_AUDIODRIVER=no-such-driver"});
    SoundPlayer next;
    next.play(chime(0.2));
    QTRY_COMPARE(next.lastError(), QStringLiteral("Audio target 'no-such-driver' not available"));
}

// SDL would put its own handlers on SIGINT and SIGTERM (turning them into events that nobody
// reads, so Ctrl+C or a logout would no longer end the program). QtTest has handlers of its own
// there, which SDL leaves alone, so the defaults are put back for the test. The disk output
// creates its file when the device opens: by then SDL's audio is up.
void TestSoundPlayer::signalsAreLeftToTheProgram()
{
    const QString output = m_dir.filePath("signals-out.raw");
    const ScopedEnvironment diskOutput({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + output});
    struct sigaction savedTerm {}, savedInt {}, term {}, interrupt {};
    sigaction(SIGTERM, nullptr, &savedTerm);
    sigaction(SIGINT, nullptr, &savedInt);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    {
        SoundPlayer player;
        player.play(chime(0.5));
        QTRY_VERIFY(QFile::exists(output));
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGINT, nullptr, &interrupt);
    }
    sigaction(SIGTERM, &savedTerm, nullptr);
    sigaction(SIGINT, &savedInt, nullptr);
    QVERIFY(term.sa_handler == SIG_DFL);
    QVERIFY(interrupt.sa_handler == SIG_DFL);
}

void TestSoundPlayer::serverHearsTheWholeSound()
{
    USE_PULSE_SERVER(m_pulse, pulse);
    const QString sound = chime(1.0);
    QVERIFY(pulse.startRecording());

    SoundPlayer player;
    player.play(sound);
    QCOMPARE(player.lastError(), QString());

    QTest::qWait(1600);
    QVERIFY(player.isOpen()); // the player stays open after the sound has ended
    const Sounding heard = measure(pulse.stopRecording());
    QVERIFY2(heard.peak > 0.4, qPrintable(QString::number(heard.peak)));
    QVERIFY2(heard.rms > 0.3 && heard.rms < 0.4, qPrintable(QString::number(heard.rms)));
    QVERIFY2(heard.seconds > 0.95 && heard.seconds < 1.1, qPrintable(QString::number(heard.seconds)));
    QCOMPARE(player.lastError(), QString());
}

// Once the sound has played out, the server's stream ends (a stream left running would keep the
// sound card busy and, on ALSA's null device, a core); the next sound opens the output again.
void TestSoundPlayer::outputGoesIdleAfterTheSound()
{
    USE_PULSE_SERVER(m_pulse, pulse);
    const QString sound = chime(0.5);
    SoundPlayer player;
    player.play(sound);
    QTRY_VERIFY_WITH_TIMEOUT(streamRunning(pulse), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!streamRunning(pulse), 10000);
    QVERIFY(player.isOpen());

    QVERIFY(pulse.startRecording());
    player.play(sound);
    QTest::qWait(900);
    const Sounding heard = measure(pulse.stopRecording());
    QVERIFY2(heard.seconds > 0.45 && heard.seconds < 0.6, qPrintable(QString::number(heard.seconds)));
    QCOMPARE(player.lastError(), QString());
}

void TestSoundPlayer::secondPlayStopsTheFirstAndStartsAnew_data()
{
    QTest::addColumn<int>("secondRate");
    QTest::newRow("same format: the open device plays it") << sampleRate;
    QTest::newRow("other rate: a new device plays it") << 22050;
}

// A long sound, then 100 ms later a short one: the capture must end with the short one. Had the
// long sound not been stopped it would sound on to its end, mixed with the short one; had the
// second play been lost the capture would fall silent after 100 ms.
void TestSoundPlayer::secondPlayStopsTheFirstAndStartsAnew()
{
    QFETCH(int, secondRate);
    USE_PULSE_SERVER(m_pulse, pulse);
    const QString longSound = chime(1.5, "long.wav");
    const QString shortSound = chime(0.4, "short.wav", secondRate);
    QVERIFY(pulse.startRecording());

    SoundPlayer player;
    player.play(longSound);
    QTest::qWait(100);
    player.play(shortSound);
    QVERIFY(player.isOpen());

    QTest::qWait(1600); // past the end of the long sound, had it gone on
    const Sounding heard = measure(pulse.stopRecording());
    // Reopening the device leaves a gap of up to about 0.2 s between the two.
    QVERIFY2(heard.seconds > 0.45 && heard.seconds < 1.2, qPrintable(QString::number(heard.seconds)));
    QVERIFY2(heard.peak < 0.55, "the two sounds were heard together");
    QCOMPARE(player.lastError(), QString());
}

// The sound server loses the sink the open device plays to. The next sound of the same format
// must not go to the lost device, which would take it without a word and play nothing.
void TestSoundPlayer::lostOutputIsOpenedAnew()
{
    USE_PULSE_SERVER(m_pulse, pulse);
    const QString sound = chime(1.0);

    SoundPlayer player;
    player.play(sound);
    QTRY_VERIFY_WITH_TIMEOUT(streamRunning(pulse), 20000);
    QVERIFY(pulse.replaceSink());
    QVERIFY(pulse.startRecording());
    player.play(sound);
    QTest::qWait(1400);
    const Sounding heard = measure(pulse.stopRecording());
    QVERIFY2(heard.seconds > 0.9, qPrintable(QString::number(heard.seconds)));
    QCOMPARE(player.lastError(), QString());
}

void TestSoundPlayer::stuckServerHoldsNothing_data()
{
    QTest::addColumn<bool>("chimeFirst"); // a chime plays when the server stops
    QTest::addColumn<bool>("playWhileStuck");
    QTest::newRow("stuck before the sound (the final Enter)") << false << true;
    QTest::newRow("stuck during a chime, Enter again") << true << true;
    QTest::newRow("stuck during a chime, then quit") << true << false;
}

// kill -STOP on the server: SDL's calls that open or close a device would wait until it runs
// again. Neither play() nor the player's end (quitting the program) may wait with them.
void TestSoundPlayer::stuckServerHoldsNothing()
{
    QFETCH(bool, chimeFirst);
    QFETCH(bool, playWhileStuck);
    // A case leaves a sound thread stuck in SDL until the process ends; CTest runs each case in a
    // process of its own, so that no case starts with the leftovers of another.
    if (qEnvironmentVariableIsSet("PELMORA_STUCK_SERVER_CASES_APART"))
        QSKIP("run by test_sound_player_stuck_server_*, a process for each case");
    USE_PULSE_SERVER(m_pulse, pulse);
    const QString sound = chime(2.0);
    const SoundWarnings warnings;

    auto player = std::make_unique<SoundPlayer>();
    if (chimeFirst) {
        player->play(sound);
        // The sound thread of an earlier row may still be closing its device; the output waits.
        QTRY_VERIFY2_WITH_TIMEOUT(streamRunning(pulse), qPrintable(player->lastError()), 20000);
    }
    pulse.freeze();
    const auto resume = qScopeGuard([&] { pulse.resume(); });
    if (playWhileStuck) {
        const Watchdog watchdog(kWatchdog, "play() with the sound server stopped");
        player->play(sound);
        QVERIFY(player->isOpen());
    }
    QTest::qWait(300); // the sound thread is inside SDL by now, waiting for the server
    {
        const Watchdog watchdog(kWatchdog, "the player's end with the sound server stopped");
        player.reset();
    }
    QVERIFY2(warnings.seen().join('\n').contains("does not close"), qPrintable(warnings.seen().join('\n')));
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "test_sound_player.moc"
