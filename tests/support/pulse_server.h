// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A private PulseAudio server for the tests that play real sound: one null sink, in its own
// runtime and home folders, a recorder of what that sink plays, and ways to make the server
// misbehave (lose its sink, stop answering). A test program starts one in initTestCase and each
// test that needs it points SDL at it with USE_PULSE_SERVER. SDL reads the environment when a
// player starts audio, which each new player does again after the last one ended.

#include "tests/support/scoped_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <optional>

// The 16-bit samples of a WAVE file's data chunk; a recorder stopped early may leave the chunk
// size too large, so only what is there is taken.
inline QList<qint16> readWaveSamples(const QString &path)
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

class PulseServer {
public:
    static bool installed()
    {
        for (const char *tool : {"pulseaudio", "pactl", "parecord"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return false;
        }
        return true;
    }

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
        ::kill(pid_t(m_pid), SIGCONT);
        ::kill(pid_t(m_pid), SIGTERM);
        // The daemon is not our child, so wait for it to remove its pid file on the way out.
        for (int i = 0; i < 40 && QFile::exists(pidFile()); ++i)
            QThread::msleep(50);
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

    // The environment that points PulseAudio clients, SDL among them, at this server.
    QStringList clientEnvironment() const
    {
        return {"XDG_RUNTIME_DIR=" + m_runtimeDir, "HOME=" + m_home,
                "PULSE_SERVER=unix:" + m_runtimeDir + "/pulse/native",
                "SDL_AUDIODRIVER=pulseaudio"};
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

    // Stops the recorder the way that keeps the end of the capture, and returns its samples.
    QList<qint16> stopRecording()
    {
        ::kill(pid_t(m_recorder.processId()), SIGINT);
        m_recorder.waitForFinished(5000);
        return readWaveSamples(m_capture);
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

    // The playback streams, one line each ("pactl list sink-inputs"), with their Corked state;
    // empty when none is connected. nullopt when the server does not answer.
    std::optional<QByteArray> playbackStreams() const { return pactl({"list", "sink-inputs"}); }

    // The server stops answering (kill -STOP), as a hung sound server does, until resume().
    void freeze() const { ::kill(pid_t(m_pid), SIGSTOP); }
    void resume() const { ::kill(pid_t(m_pid), SIGCONT); }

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

// The test program's one server, started by startOnce() in initTestCase.
class SharedPulseServer {
public:
    void startOnce()
    {
        if (!PulseServer::installed())
            return;
        m_server = std::make_unique<PulseServer>();
        m_problem = m_server->start();
    }
    PulseServer *server() const { return m_problem.isEmpty() ? m_server.get() : nullptr; }
    QString problem() const { return m_server ? m_problem : QString(); }

private:
    std::unique_ptr<PulseServer> m_server;
    QString m_problem;
};

// Points SDL at the program's server (a SharedPulseServer) for the rest of the test as `pulse`,
// a PulseServer &, or skips the test where PulseAudio is not installed. A macro, because QSKIP
// and QVERIFY have to end the test function itself.
#define USE_PULSE_SERVER(shared, pulse)                                                           \
    if (!PulseServer::installed())                                                                \
        QSKIP("pulseaudio and pulseaudio-utils are not installed: no sound server to play to");   \
    QVERIFY2((shared).server(), qPrintable((shared).problem()));                                  \
    PulseServer &pulse = *(shared).server();                                                      \
    const ScopedEnvironment pulse##Client(pulse.clientEnvironment())
