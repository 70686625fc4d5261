// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Without a desktop the program says so plainly and ends with status 1, instead of Qt's abort.

#include "app/display_check.h"
#include "tests/support/scoped_environment.h"

#include <QProcess>
#include <QtTest>

// The first test calls the check in process, with three environment variables set per row; the
// second starts the built program as a child process and judges it by exit status, exit code and
// output. Together they tie the answer of the check to what a user without a desktop sees.
class TestNoDisplay : public QObject {
    Q_OBJECT

private slots:
    void displayFound_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("found");
        QTest::newRow("nothing") << "" << "" << "" << false;
        QTest::newRow("X11") << ":0" << "" << "" << true;
        QTest::newRow("Wayland") << "" << "wayland-0" << "" << true;
        QTest::newRow("a platform of Qt's own") << "" << "" << "offscreen" << true;
    }
    void displayFound()
    {
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(QString, platform);
        QFETCH(bool, found);
        const ScopedEnvironment desktop( // empty counts as unset
            {"DISPLAY=" + display, "WAYLAND_DISPLAY=" + wayland, "QT_QPA_PLATFORM=" + platform});
        // The leading :: is needed: inside the class the plain name means this slot, which returns
        // nothing to compare.
        QCOMPARE(::displayFound(), found);
    }

    // The real program, started with an emptied environment, or with DISPLAY set but empty.
    void programWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("empty environment") << QStringList{};
        QTest::newRow("DISPLAY empty") << QStringList{"DISPLAY=", "PATH=/usr/bin:/bin"};
    }
    void programWithoutDisplay()
    {
        QFETCH(QStringList, environment);
        QProcess program;
        // QProcess may take an empty list to mean the parent's environment, display included, so
        // one entry without a display is passed instead.
        program.setEnvironment(environment.isEmpty() ? QStringList{"PELMORA_UNUSED="} : environment);
        program.start(PELMORA_PROGRAM, {});
        QVERIFY(program.waitForFinished(30000));
        // An abort ends by signal and would give CrashExit; the exit code below has meaning for a
        // normal exit only.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QString said = QString::fromUtf8(program.readAllStandardError());
        // English and Japanese share one line, so a further message from Qt would raise the count.
        QCOMPARE(said.count('\n'), 1);
        QVERIFY(said.startsWith("Pelmora needs a graphical desktop: no display found"));
        QVERIFY(said.contains("ひつようです"));
        QVERIFY(program.readAllStandardOutput().isEmpty());
    }
};

QTEST_MAIN(TestNoDisplay)
#include "test_no_display.moc"
