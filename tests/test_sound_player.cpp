// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The reward-sound player: sound files that cannot be opened raise the device error, a broken
// audio output is only recorded, and a real (private, silent) PulseAudio server hears the sound.

#include "errors/platform_error.h"
#include "media/sound_player.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <numbers>
#include <optional>

using media::SoundPlayer;

#include "tests/support/wav_bytes.h"

namespace {

constexpr int sampleRate = 44100;

// A sine of 880 Hz at half of full scale, 16-bit mono.
QByteArray sineSamples(double seconds, int rate = sampleRate)
{
    QByteArray pcm;
    const int count = int(seconds * rate);
    for (int i = 0; i < count; ++i)
        appendLE16(pcm, quint16(qint16(16384 * std::sin(2 * std::numbers::pi * 880 * i / rate))));
    return pcm;
}

QByteArray wavFile(const QByteArray &pcm, int rate = sampleRate) { return monoWav16(pcm, rate); }

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The 16-bit samples of a WAVE file's data chunk; a recorder stopped early may leave the chunk
// size too large, so only what is there is taken.
QList<qint16> readSamples(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray wav = file.readAll();
    qsizetype pos = 12;
    while (pos + 8 <= wav.size()) {
        const QByteArray id = wav.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + pos + 4);
        pos += 8;
        if (id == "data") {
            const qsizetype bytes = qMin<qsizetype>(size, wav.size() - pos);
            QList<qint16> samples(bytes / 2);
            for (qsizetype i = 0; i < samples.size(); ++i)
                samples[i] = qFromLittleEndian<qint16>(wav.constData() + pos + 2 * i);
            return samples;
        }
        pos += size + (size & 1);
    }
    return {};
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

// Sets environment variables ("NAME=value") for one test and puts the old values back. SDL reads
// them when a player starts audio, which each new player does again after the last one ended.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const QStringList &assignments)
    {
        for (const QString &assignment : assignments) {
            const QByteArray name = assignment.section('=', 0, 0).toUtf8();
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, assignment.section('=', 1).toUtf8());
        }
    }
    ~ScopedEnvironment()
    {
        for (const Saved &saved : m_saved) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        QByteArray name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> m_saved;
};

bool pulseAudioInstalled()
{
    for (const char *tool : {"pulseaudio", "pactl", "parecord"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    }
    return true;
}

// A private PulseAudio server with one null sink, in its own runtime and home directories, and
// a recorder of what that sink plays.
class PulseServer {
public:
    PulseServer()
        : m_runtimeDir(m_root.filePath("run")), m_home(m_root.filePath("home")),
          m_capture(m_root.filePath("capture.wav"))
    {
        QDir().mkpath(m_runtimeDir);
        QDir().mkpath(m_home);
        QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ~PulseServer()
    {
        if (m_recorder.state() != QProcess::NotRunning)
            m_recorder.kill();
        m_recorder.waitForFinished(2000);
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        // The daemon is not our child, so wait for it to remove its pid file on the way out.
        for (int i = 0; i < 40 && QFile::exists(pidFile()); ++i)
            QThread::msleep(50);
    }

    // The environment that points PulseAudio clients, SDL among them, at this server.
    QStringList clientEnvironment() const
    {
        return {"XDG_RUNTIME_DIR=" + m_runtimeDir, "HOME=" + m_home,
                "PULSE_SERVER=unix:" + m_runtimeDir + "/pulse/native",
                "SDL_AUDIODRIVER=pulseaudio"};
    }

    // Empty when the server answers; else what went wrong.
    QString start()
    {
        QProcess server;
        server.setProcessEnvironment(environment(false));
        // Without norewinds the monitor of a fresh null sink often stays mute for the first
        // second or so of a new playback stream.
        server.start("pulseaudio", {"-D", "--exit-idle-time=-1", "-n", "--load=module-null-sink norewinds=1",
                                    "--load=module-native-protocol-unix"});
        if (!server.waitForFinished(10000) || server.exitCode() != 0)
            return "pulseaudio did not start: " + QString::fromLocal8Bit(server.readAllStandardError());
        QFile file(pidFile());
        if (file.open(QIODevice::ReadOnly))
            m_pid = file.readAll().trimmed().toLongLong();
        if (m_pid <= 0)
            return "pulseaudio wrote no pid file";
        for (int i = 0; i < 100; ++i) {
            if (pactl({"info"}).has_value())
                return {};
            QThread::msleep(50);
        }
        return "pulseaudio does not answer pactl info";
    }

    // Starts recording the null sink and returns once the recording stream is connected.
    bool startRecording()
    {
        m_recorder.setProcessEnvironment(environment(true));
        m_recorder.start("parecord", {"-d", "null.monitor", "--latency-msec=20", "--file-format=wav",
                                      "--format=s16le", "--rate=44100", "--channels=1", m_capture});
        if (!m_recorder.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            const auto streams = pactl({"list", "short", "source-outputs"});
            if (streams && !streams->trimmed().isEmpty()) {
                QThread::msleep(100); // let the capture settle before anything plays
                return true;
            }
            QThread::msleep(50);
        }
        return false;
    }

    // Takes the null sink away and puts a new one in its place, as when a sound card is
    // unplugged and plugged in again: the streams playing to it are lost.
    bool replaceSink()
    {
        const auto modules = pactl({"list", "short", "modules"});
        if (!modules)
            return false;
        QString sinkModule;
        for (const QByteArray &line : modules->split('\n'))
            if (line.contains("module-null-sink"))
                sinkModule = QString::fromLatin1(line.split('\t').first());
        if (sinkModule.isEmpty() || !pactl({"unload-module", sinkModule}))
            return false;
        QThread::msleep(300); // time for the player's output to notice
        return pactl({"load-module", "module-null-sink", "norewinds=1"}).has_value();
    }

    // Stops the recorder the way that keeps the end of the capture, and returns its samples.
    QList<qint16> stopRecording()
    {
        ::kill(pid_t(m_recorder.processId()), SIGINT);
        m_recorder.waitForFinished(5000);
        return readSamples(m_capture);
    }

private:
    QString pidFile() const { return m_runtimeDir + "/pulse/pid"; }

    QProcessEnvironment environment(bool asClient) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtimeDir);
        env.insert("HOME", m_home);
        if (asClient)
            env.insert("PULSE_SERVER", "unix:" + m_runtimeDir + "/pulse/native"); // no autospawn
        else
            env.remove("PULSE_SERVER");
        return env;
    }

    std::optional<QByteArray> pactl(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(true));
        process.start("pactl", arguments);
        if (!process.waitForFinished(5000) || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    QTemporaryDir m_root;
    QString m_runtimeDir;
    QString m_home;
    QString m_capture;
    qint64 m_pid = 0;
    QProcess m_recorder;
};

} // namespace

// Starts a private PulseAudio server called `pulse` and points SDL at it for the rest of the
// test, or skips the test where PulseAudio is not installed. A macro, because QSKIP and QVERIFY
// have to end the test function itself.
#define START_PULSE_SERVER(pulse)                                                                 \
    if (!pulseAudioInstalled())                                                                   \
        QSKIP("pulseaudio and pulseaudio-utils are not installed: no sound server to play to");   \
    PulseServer pulse;                                                                            \
    const QString pulse##Problem = pulse.start();                                                 \
    QVERIFY2(pulse##Problem.isEmpty(), qPrintable(pulse##Problem));                               \
    const ScopedEnvironment pulse##Client(pulse.clientEnvironment())

class TestSoundPlayer : public QObject {
    Q_OBJECT

private slots:
    void unopenableSoundRaisesDeviceError_data();
    void unopenableSoundRaisesDeviceError();
    void missingFileRaisesEvenWithoutAudioOutput();
    void brokenAudioOutputIsOnlyRecorded_data();
    void brokenAudioOutputIsOnlyRecorded();
    void preparingChangesNothingVisible();
    void audioEndsWithThePlayer_data();
    void audioEndsWithThePlayer();
    void signalsAreLeftToTheProgram();
    void serverHearsTheWholeSoundAndPlayReturnsAtOnce_data();
    void serverHearsTheWholeSoundAndPlayReturnsAtOnce();
    void secondPlayStopsTheFirstAndStartsAnew_data();
    void secondPlayStopsTheFirstAndStartsAnew();
    void lostOutputIsOpenedAnew();

private:
    QString chime(double seconds, const QString &name = "chime.wav", int rate = sampleRate)
    {
        return writeFile(m_dir.filePath(name), wavFile(sineSamples(seconds, rate), rate));
    }
    QTemporaryDir m_dir;
};

void TestSoundPlayer::unopenableSoundRaisesDeviceError_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expectedText");

    const QString missingName = m_dir.filePath("missing/maru1.wav");
    QTest::newRow("missing file") << false << QByteArray() << "Couldn't open " + missingName;
    QTest::newRow("text named .wav")
        << true << QByteArray("This is not a sound at all.\n")
        << "Could not find RIFF or WAVE identifiers (not a Waveform file)";
    QTest::newRow("0 bytes") << true << QByteArray() << "Could not read RIFF header";
    QTest::newRow("ends before its data chunk")
        << true << wavFile(sineSamples(0.1)).left(36) << "Missing data chunk in WAVE file";
}

// Every such failure raises the device error with SDL's text, and leaves no device open even
// when one was open (playing) before; the player plays again afterwards.
void TestSoundPlayer::unopenableSoundRaisesDeviceError()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedText);
    const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
    const QString name = exists ? writeFile(m_dir.filePath("maru1.wav"), content)
                                : m_dir.filePath("missing/maru1.wav");
    const QString goodSound = chime(0.4);

    SoundPlayer player;
    player.play(goodSound);
    QVERIFY2(player.isOpen(), qPrintable(player.lastError()));

    try {
        player.play(name);
        QFAIL("no EMCIDeviceError");
    } catch (const EMCIDeviceError &error) {
        QCOMPARE(QString::fromStdString(error.message()), expectedText);
        QCOMPARE(player.lastError(), expectedText);
    }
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
    QTest::addColumn<bool>("prepared");

    const struct {
        const char *name;
        QStringList environment;
        QString expectedText;
    } outputs[] = {
        {"unknown audio driver", {"SDL_AUDIODRIVER=no-such-driver"}, "Audio target 'no-such-driver' not available"},
        {"no sound server",
         {"SDL_AUDIODRIVER=pulseaudio", "PULSE_SERVER=unix:" + m_dir.filePath("no-server")},
         "Could not setup connection to PulseAudio"},
        {"device cannot open",
         {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + m_dir.filePath("no-dir/out.raw")},
         "Couldn't open " + m_dir.filePath("no-dir/out.raw")},
    };
    // Prepared: the output was started, and failed, in the background before the sound.
    for (const auto &output : outputs) {
        for (const bool prepared : {false, true}) {
            QTest::addRow("%s%s", output.name, prepared ? ", prepared" : "")
                << output.environment << output.expectedText << prepared;
        }
    }
}

void TestSoundPlayer::brokenAudioOutputIsOnlyRecorded()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, expectedText);
    QFETCH(bool, prepared);
    const ScopedEnvironment brokenOutput(environment);
    const QString sound = chime(0.4);

    SoundPlayer player;
    if (prepared)
        player.prepare();
    QVERIFY_THROWS_NO_EXCEPTION(player.play(sound));
    QCOMPARE(player.lastError(), expectedText);
    QVERIFY(!player.isOpen());
    QCOMPARE(player.fileName(), sound);
}

// Preparing loads SDL and starts its output in the background; it opens no device, shows no
// error and leaves the file name alone, and a sound that cannot be opened still raises.
void TestSoundPlayer::preparingChangesNothingVisible()
{
    const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
    SoundPlayer player;
    player.prepare();
    player.prepare();
    QTest::qWait(200);
    QVERIFY(!player.isOpen());
    QCOMPARE(player.lastError(), QString());
    QCOMPARE(player.fileName(), QString());

    QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, player.play(m_dir.filePath("missing/maru1.wav")));
    QVERIFY(!player.isOpen());
    player.play(chime(0.2));
    QVERIFY2(player.isOpen(), qPrintable(player.lastError()));
}

void TestSoundPlayer::audioEndsWithThePlayer_data()
{
    QTest::addColumn<bool>("played");
    QTest::addColumn<bool>("prepared");
    QTest::newRow("prepared, no sound (the window closed mid-drill)") << false << true;
    QTest::newRow("a sound, then prepared (a drill ended before the first start)") << true << true;
    QTest::newRow("a sound, not prepared") << true << false;
}

// However audio was started, it ends with the player: the next player starts it afresh, with
// the output its environment names.
void TestSoundPlayer::audioEndsWithThePlayer()
{
    QFETCH(bool, played);
    QFETCH(bool, prepared);
    {
        const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
        SoundPlayer player;
        if (played) {
            player.play(chime(0.2));
            QVERIFY2(player.isOpen(), qPrintable(player.lastError()));
        }
        if (prepared)
            player.prepare();
    }
    const ScopedEnvironment noOutput({"SDL_AUDIODRIVER=no-such-driver"});
    SoundPlayer next;
    next.play(chime(0.2));
    QCOMPARE(next.lastError(), QStringLiteral("Audio target 'no-such-driver' not available"));
    QVERIFY(!next.isOpen());
}

// SDL would put its own handlers on SIGINT and SIGTERM (turning them into events that nobody
// reads, so Ctrl+C or a logout would no longer end the program). QtTest has handlers of its own
// there, which SDL leaves alone, so the defaults are put back for the test.
void TestSoundPlayer::signalsAreLeftToTheProgram()
{
    const ScopedEnvironment silentOutput({"SDL_AUDIODRIVER=dummy"});
    struct sigaction savedTerm {}, savedInt {}, term {}, interrupt {};
    sigaction(SIGTERM, nullptr, &savedTerm);
    sigaction(SIGINT, nullptr, &savedInt);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    {
        SoundPlayer player;
        player.prepare();
        player.play(chime(0.2));
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGINT, nullptr, &interrupt);
    }
    sigaction(SIGTERM, &savedTerm, nullptr);
    sigaction(SIGINT, &savedInt, nullptr);
    QVERIFY(term.sa_handler == SIG_DFL);
    QVERIFY(interrupt.sa_handler == SIG_DFL);
}

void TestSoundPlayer::serverHearsTheWholeSoundAndPlayReturnsAtOnce_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("started by the sound") << false;
    QTest::newRow("prepared just before") << true; // the sound waits for the background start
}

void TestSoundPlayer::serverHearsTheWholeSoundAndPlayReturnsAtOnce()
{
    QFETCH(bool, prepared);
    START_PULSE_SERVER(pulse);
    const QString sound = chime(1.0);
    QVERIFY(pulse.startRecording());

    SoundPlayer player;
    if (prepared)
        player.prepare();
    QElapsedTimer timer;
    timer.start();
    player.play(sound);
    QVERIFY2(timer.elapsed() < 500, "play() waited for the sound");
    QCOMPARE(player.lastError(), QString());

    QTest::qWait(1600);
    QVERIFY(player.isOpen()); // the device stays open after the sound has ended
    const Sounding heard = measure(pulse.stopRecording());
    QVERIFY2(heard.peak > 0.4, qPrintable(QString::number(heard.peak)));
    QVERIFY2(heard.rms > 0.3 && heard.rms < 0.4, qPrintable(QString::number(heard.rms)));
    QVERIFY2(heard.seconds > 0.95 && heard.seconds < 1.1, qPrintable(QString::number(heard.seconds)));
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
    START_PULSE_SERVER(pulse);
    const QString longSound = chime(1.5, "long.wav");
    const QString shortSound = chime(0.4, "short.wav", secondRate);
    QVERIFY(pulse.startRecording());

    SoundPlayer player;
    player.play(longSound);
    QTest::qWait(100);
    player.play(shortSound);
    QVERIFY(player.isOpen());
    QCOMPARE(player.lastError(), QString());

    QTest::qWait(1600); // past the end of the long sound, had it gone on
    const Sounding heard = measure(pulse.stopRecording());
    // Reopening the device leaves a gap of up to about 0.2 s between the two.
    QVERIFY2(heard.seconds > 0.45 && heard.seconds < 1.2, qPrintable(QString::number(heard.seconds)));
    QVERIFY2(heard.peak < 0.55, "the two sounds were heard together");
}

// The sound server loses the sink the open device plays to. The next sound of the same format
// must not go to the lost device, which would take it without a word and play nothing.
void TestSoundPlayer::lostOutputIsOpenedAnew()
{
    START_PULSE_SERVER(pulse);
    const QString sound = chime(0.4);

    SoundPlayer player;
    player.play(sound);
    QVERIFY2(player.isOpen(), qPrintable(player.lastError()));
    QTest::qWait(600);
    QVERIFY(pulse.replaceSink());
    QVERIFY(pulse.startRecording());
    player.play(sound);
    QCOMPARE(player.lastError(), QString());
    QTest::qWait(800);
    const Sounding heard = measure(pulse.stopRecording());
    QVERIFY2(heard.seconds > 0.35, qPrintable(QString::number(heard.seconds)));
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "test_sound_player.moc"
