// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window on a Wayland desktop, natively (Qt's wayland platform, no XWayland): a private
// headless weston at the output scale given by PELMORA_WESTON_SCALE (1 when unset). The program
// itself must name its window and its app id (the menu entry's name) to the compositor, as
// weston's protocol log shows; a whole drill plays in the window; a screenshot of its end is kept
// as wayland-scale<N>.png beside this test for people to look at.

#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/play_drill.h"
#include "tests/support/sanitizer.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int OutputWidth = 1024, OutputHeight = 768; // in logical pixels

// weston with the headless backend and the CPU renderer (screenshots need it), its own runtime
// folder and socket, and its protocol log in a file. Started before the application, which
// connects to it, so without Qt's help.
class PrivateWeston {
public:
    explicit PrivateWeston(int scale) : m_scale(scale)
    {
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // No fade-in at start, which would darken a screenshot taken early.
        QFile config(m_runtime.filePath("weston.ini"));
        if (config.open(QIODevice::WriteOnly))
            config.write("[shell]\nstartup-animation=none\n");
        config.close();
        const QStringList arguments = {
            "weston", "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket(),
            QString("--width=%1").arg(OutputWidth), QString("--height=%1").arg(OutputHeight),
            QString("--scale=%1").arg(scale), "--idle-time=0", "--config=" + config.fileName(),
            "--debug", // lets weston-screenshooter take pictures
            "--logger-scopes=log,proto", "--log=" + logPath()};
        std::vector<QByteArray> bytes;
        for (const QString &argument : arguments)
            bytes.push_back(argument.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &argument : bytes)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const QByteArray output = m_runtime.filePath("weston.out").toLocal8Bit();
        posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawnp(&m_pid, "weston", &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~PrivateWeston()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 100 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i)
            usleep(100'000);
        if (kill(m_pid, SIGKILL) == 0)
            waitpid(m_pid, nullptr, 0);
    }

    // Waits (up to 20 s) until clients can connect.
    bool waitUntilReady()
    {
        for (int i = 0; i < 200 && m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) {
            if (QFile::exists(m_runtime.filePath(socket())) && log().contains("launching"))
                return true;
            usleep(100'000);
        }
        return false;
    }

    QString socket() const { return QStringLiteral("pelmora-test"); }
    QString logPath() const { return m_runtime.filePath("weston.log"); }
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString output() const
    {
        QFile file(m_runtime.filePath("weston.out"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    int scale() const { return m_scale; }

    // The whole output, as weston-screenshooter takes it; a null image on failure.
    static QImage screenshot()
    {
        QTemporaryDir folder;
        QProcess shooter;
        shooter.setWorkingDirectory(folder.path());
        shooter.start("weston-screenshooter", {});
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0)
            return {};
        const QStringList shots = QDir(folder.path()).entryList({"wayland-screenshot-*.png"});
        return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
    }

private:
    int m_scale;
    QTemporaryDir m_runtime;
    pid_t m_pid = 0;
};

PrivateWeston *weston = nullptr;

// The client (as weston's log names it) that made a request matching the pattern, or empty.
QStringList clientsOf(const QString &log, const QString &request)
{
    QStringList clients;
    const QRegularExpression line("client (0x[0-9a-f]+) rq xdg_toplevel@\\d+\\." + QRegularExpression::escape(request));
    for (auto match = line.globalMatch(log); match.hasNext();)
        clients << match.next().captured(1);
    return clients;
}

} // namespace

class TestWayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QString("wayland")); }

    // The program itself (not this test's window), started in a folder of our media files.
    void programNamesItsWindow()
    {
        QProcess program;
        program.setWorkingDirectory(PELMORA_ASSETS_DIR);
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(PELMORA_PROGRAM, {});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

        const QString title = QStringLiteral("set_title(\"Pelmora Ver1.01\")");
        const QString appId = QStringLiteral("set_app_id(\"" PELMORA_APP_ID "\")");
        QString log;
        QStringList named;
        for (int i = 0; i < 300 && named.isEmpty() && program.state() == QProcess::Running; ++i) {
            QTest::qWait(100);
            log = weston->log();
            for (const QString &client : clientsOf(log, appId))
                if (clientsOf(log, title).contains(client))
                    named << client;
        }
        program.kill();
        program.waitForFinished();
        QVERIFY2(!named.isEmpty(), qPrintable("no window with the title and app id; weston saw:\n" +
                                              log.split('\n').filter("xdg_toplevel").join('\n')));
    }

    void wholeDrill()
    {
        DrillWindowFixture w;
        QWindow *window = w.form->windowHandle();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QCOMPARE(window->devicePixelRatio(), qreal(weston->scale()));

        MessageBoxCatcher errors;
        w.choose(2, 1); // 九九, むずかしい
        w.start();
        // With no keyboard the compositor makes no window active: the cell to type in is
        // the one the window holds its focus on.
        answerEveryCell(*w.form);
        QCOMPARE(w.status(), QString("おしまい"));
        QCOMPARE(w.score(), QString("100てん"));
        QCOMPARE(w.form->pictures, QStringList({"mascot.bmp", "maru1.bmp"}));
        QCOMPARE(w.form->sounds, QStringList({"maru1.wav"}));
        QVERIFY(!errors.seen().shown);

        // Let the end display reach the compositor, then keep a picture of it.
        QTest::qWait(500);
        const QImage shot = weston->screenshot();
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), QSize(OutputWidth, OutputHeight) * weston->scale());
        const QString kept = QCoreApplication::applicationDirPath() + QString("/wayland-scale%1.png").arg(weston->scale());
        QVERIFY(shot.save(kept));
        qInfo("the end of the drill on Wayland: %s", qPrintable(kept));
    }
};

int main(int argc, char *argv[])
{
    const int scale = qMax(1, qEnvironmentVariableIntValue("PELMORA_WESTON_SCALE"));
    auto privateWeston = std::make_unique<PrivateWeston>(scale);
    if (!privateWeston->waitUntilReady()) {
        std::fprintf(stderr, "weston did not start (scripts/setup.sh test installs it); it printed:\n%s\n",
                     qPrintable(privateWeston->output()));
        return 1;
    }
    weston = privateWeston.get();
    qputenv("WAYLAND_DISPLAY", weston->socket().toUtf8());
    qputenv("QT_QPA_PLATFORM", "wayland");
    // The headless weston has no seat (no keyboard or pointer), and Qt 6.4's Wayland text input
    // then follows a null input device at the first key event the test sends: ask for no input
    // method. A desktop always has a seat.
    qputenv("QT_IM_MODULE", "none");
    int status;
    {
        QApplication application(argc, argv);
        TestWayland test;
        status = QTest::qExec(&test, argc, argv);
        keepLoadedModulesUntilExit(); // before the platform ends and EGL unloads its driver
    }
    privateWeston.reset(); // stop weston after the application has left it
    return status;
}

#include "test_wayland.moc"
