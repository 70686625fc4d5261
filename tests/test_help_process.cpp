// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The help window runs in a process of its own: whatever becomes of it (killed, stopped, stuck in
// a page), the drill goes on, and the help process ends with the drill window, or with the
// program however that ends.

#include "drill_window/help_viewer.h"
#include "tests/support/drill_window_fixture.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"

#include <QProcess>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

constexpr int Watchdog = 30000; // ms; turns a hang into a failure on a busy machine

// True once no process of that number is left, not even one waiting to be reaped.
bool processGone(qint64 pid)
{
    if (::kill(pid_t(pid), 0) == -1 && errno == ESRCH)
        return true;
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    return status.open(QIODevice::ReadOnly) && status.readAll().contains(") Z ");
}

// The process sleeps in poll(2), as Qt's event loop does between events.
bool waitsInItsEventLoop(qint64 pid)
{
    QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
    return wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll");
}

} // namespace

class TestHelpProcess : public QObject {
    Q_OBJECT

    static QProcess *help(DrillWindowFixture &drill) { return drill.form->helpViewer()->process(); }
    static void pressHelp(DrillWindowFixture &drill)
    {
        drill.form->helpViewer()->setProgram(PELMORA_HELP_PROGRAM);
        QTest::mouseClick(drill.form->findChild<QPushButton *>("Button3"), Qt::LeftButton);
    }

private slots:
    // The help program is given the file found in the current folder, or the bare name, which
    // it shows as missing; the program itself shows nothing in either case.
    void helpFileLookedUp_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("in the current folder") << true;
        QTest::newRow("missing") << false;
    }
    void helpFileLookedUp()
    {
        QFETCH(bool, present);
        DrillWindowFixture drill;
        const QString file = drill.folder.filePath("PELMORA.HLP");
        if (present)
            QVERIFY(writeFile(file, "<h1>ﾍﾙﾌﾟ</h1>"));
        MessageBoxCatcher catcher;
        pressHelp(drill);
        QVERIFY(help(drill)->waitForStarted(Watchdog));
        QCOMPARE(help(drill)->arguments(), QStringList{present ? file : QString("PELMORA.HLP")});
        QVERIFY(!catcher.seen().shown);
        QCOMPARE(drill.status(), QString("じゅんびOK?"));
        QCOMPARE(drill.score(), QString());
    }

    // Only the built or the installed help program is started, never a pelmora-help found on
    // PATH, which may be anyone's. Here neither is there: the press starts nothing, says so on
    // standard error, and the drill is as it was.
    void helpProgramIsNeverTakenFromPath()
    {
        DrillWindowFixture drill;
        const QString marker = drill.folder.filePath("started-from-path");
        const QString impostor = drill.folder.filePath("pelmora-help");
        QVERIFY(writeFile(impostor, ("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8()));
        QVERIFY(QFile::setPermissions(impostor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ScopedEnvironment path({"PATH=" + drill.folder.path() + ":" + qEnvironmentVariable("PATH")});
        const QString installed =
            QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../libexec/pelmora/pelmora-help");
        QCOMPARE(HelpViewer::defaultProgram(), installed);

        MessageBoxCatcher catcher;
        QTest::ignoreMessage(QtWarningMsg, qPrintable("pelmora: cannot start the help program " + installed));
        QTest::mouseClick(drill.form->findChild<QPushButton *>("Button3"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(help(drill)->error(), QProcess::FailedToStart, Watchdog);
        QVERIFY(!QFile::exists(marker));
        QVERIFY(!catcher.seen().shown);
        QCOMPARE(drill.status(), QString("じゅんびOK?"));
    }

    // A help process that is killed, stopped or stuck in a page's layout takes nothing from the
    // drill; pressing help again starts a dead one anew; destroying the window ends it.
    void drillGoesOn_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("signal");
        QTest::newRow("killed") << QString() << int(SIGKILL);
        QTest::newRow("stopped") << QString() << int(SIGSTOP);
        QTest::newRow("stuck in nested tables") << QFINDTESTDATA("data/help/nested-tables.hlp") << 0;
    }
    void drillGoesOn()
    {
        QFETCH(QString, page);
        QFETCH(int, signal);
        DrillWindowFixture drill;
        const QString file = drill.folder.filePath("PELMORA.HLP");
        if (page.isEmpty())
            QVERIFY(writeFile(file, "<h1>ﾍﾙﾌﾟ</h1>"));
        else
            QVERIFY(QFile::copy(page, file));
        pressHelp(drill);
        QVERIFY(help(drill)->waitForStarted(Watchdog));
        const qint64 first = help(drill)->processId();
        if (signal)
            QCOMPARE(::kill(pid_t(first), signal), 0);
        if (signal == SIGKILL)
            QTRY_COMPARE_WITH_TIMEOUT(help(drill)->state(), QProcess::NotRunning, Watchdog);

        drill.start();
        drill.enter(1, QString::number(drill.answer(1)));
        QCOMPARE(drill.status(), QString("せいかい"));
        QCOMPARE(drill.focused(), drill.cell(2));

        pressHelp(drill); // again: a dead help process comes back, a living one is asked again
        QVERIFY(help(drill)->waitForStarted(Watchdog));
        const qint64 second = help(drill)->processId();
        QCOMPARE(second != first, signal == SIGKILL);
        drill.enter(2, QString::number(drill.answer(2)));
        QCOMPARE(drill.focused(), drill.cell(3));

        drill.form.reset();
        QVERIFY(processGone(first));
        QVERIFY(processGone(second));
    }

    // The help program ends when its input closes (the program ended without destroying the
    // window) and when the process that started it dies, stuck or not.
    void helpProgramEndsWithItsParent_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("running") << false;
        QTest::newRow("stopped") << true;
    }
    void helpProgramEndsWithItsParent()
    {
        QFETCH(bool, stopped);
        // A shell starts the help program with the shell's input, which this test holds open,
        // says its number, and waits; then the shell is killed.
        QProcess parent;
        parent.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        parent.start("/bin/sh", {"-c", "exec 3<&0; \"$0\" PELMORA.HLP <&3 2>/dev/null & echo $!; exec sleep 600",
                                 PELMORA_HELP_PROGRAM});
        QVERIFY(parent.waitForStarted(Watchdog));
        QVERIFY(parent.waitForReadyRead(Watchdog));
        const qint64 helpPid = parent.readLine().trimmed().toLongLong();
        QVERIFY(helpPid > 0);
        if (stopped) {
            // Stopped in its event loop, past the point where it asked to die with its parent.
            QTRY_VERIFY_WITH_TIMEOUT(waitsInItsEventLoop(helpPid), Watchdog);
            QCOMPARE(::kill(pid_t(helpPid), SIGSTOP), 0);
        }
        QVERIFY(!processGone(helpPid));
        parent.kill();
        QVERIFY(parent.waitForFinished(Watchdog));
        QTRY_VERIFY_WITH_TIMEOUT(processGone(helpPid), Watchdog);
    }
    void helpProgramEndsWhenItsInputCloses()
    {
        QProcess help;
        help.setProcessChannelMode(QProcess::ForwardedChannels);
        help.start(PELMORA_HELP_PROGRAM, {"PELMORA.HLP"});
        QVERIFY(help.waitForStarted(Watchdog));
        help.write("PELMORA.HLP\n%2Ftmp%2Fnone\n"); // two requests, shown before the end
        help.closeWriteChannel();
        QVERIFY(help.waitForFinished(Watchdog));
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.exitCode(), 0);
    }
};

QTEST_MAIN(TestHelpProcess)
#include "test_help_process.moc"
