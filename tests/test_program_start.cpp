// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the program starts: without options it is the plain drill window and writes no file, even
// over a whole drill; --record adds the record window beside it; --help, --version and unknown
// options answer on the terminal with their exit status.

#include "tests/support/shown_answer.h"
#include "ui/program.h"
#include "ui/record_window.h"

#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file under the folder, except the sound library's own ~/.config/pulse.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.startsWith(".config/pulse/"))
            files << file;
    }
    return files;
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;  // HOME and every XDG folder, empty at the start of each test
    QTemporaryDir m_media; // the working folder, with our pictures and sound
    QString m_previousFolder;

    void playWholeDrill(TForm1 &form)
    {
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        for (int k = 1; k <= 100; ++k) {
            QTest::keyClicks(QApplication::focusWidget(), QString::number(shownAnswer(form, k)));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(form.edit(TForm1::StatusBox)->text(), QString("おしまい"));
    }
    QList<QWidget *> shownWindows() const
    {
        QList<QWidget *> shown;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                shown << widget;
        return shown;
    }

private slots:
    void initTestCase()
    {
        // Qt reads these afresh whenever it looks for a folder; the program started by options() inherits them.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        for (const char *name : {"CONFIG", "DATA", "CACHE", "STATE"})
            qputenv(QByteArray("XDG_") + name + "_HOME", QFile::encodeName(m_home.filePath(QString(name).toLower())));
        m_previousFolder = QDir::currentPath();
        for (const char *name : {"mascot.bmp", "maru1.bmp", "maru1.wav"})
            QVERIFY(QFile::copy(QStringLiteral(PELMORA_ASSETS_DIR "/") + name, m_media.filePath(name)));
        QDir::setCurrent(m_media.path());
    }
    void cleanupTestCase() { QDir::setCurrent(m_previousFolder); }
    void init()
    {
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
    }

    void plainStartWritesNothing()
    {
        {
            Program program(StartOptions{});
            QVERIFY(QTest::qWaitForWindowActive(&program.drillWindow()));
            QCOMPARE(shownWindows(), QList<QWidget *>({&program.drillWindow()}));
            QVERIFY(!program.recordWindow());
            playWholeDrill(program.drillWindow());
            QTest::mouseClick(program.drillWindow().findChild<QPushButton *>("Button1"), Qt::LeftButton);
            program.drillWindow().close();
        }
        QCOMPARE(filesUnder(m_home.path()), QStringList());
        QStringList media = filesUnder(m_media.path());
        media.sort();
        QCOMPARE(media, QStringList({"maru1.bmp", "maru1.wav", "mascot.bmp"}));
    }

    void recordStartOpensTheRecordWindowBeside()
    {
        Program program(StartOptions{true});
        QVERIFY(QTest::qWaitForWindowActive(&program.drillWindow())); // the drill, not the records, takes the keys
        RecordWindow *records = program.recordWindow();
        QVERIFY(records);
        QCOMPARE(shownWindows().size(), 2);
        QCOMPARE(records->windowTitle(), QString("きろく"));
        QVERIFY(!records->frameGeometry().intersects(program.drillWindow().frameGeometry()));
        QVERIFY(QFile::exists(m_home.filePath("data/pelmora/records.sqlite")));
        // Closing the drill window ends the program though the record window is still open.
        QTimer::singleShot(0, &program.drillWindow(), &QWidget::close);
        QTimer watchdog; // should the program stay open
        watchdog.callOnTimeout([] { QCoreApplication::exit(1); });
        watchdog.start(30000);
        QCOMPARE(QApplication::exec(), 0);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--record" << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "--version" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "pelmora " PELMORA_VERSION "\n" << "";
        QTest::newRow("unknown option") << QStringList{"--recrod"} << 2 << "" << "Unknown option 'recrod'";
        QTest::newRow("stray argument") << QStringList{"drill.txt"} << 2 << "" << "unexpected argument 'drill.txt'";
        QTest::newRow("unknown beside a known one") << QStringList{"--record", "-x"} << 2 << "" << "Unknown option 'x'";
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        program.start(QStringLiteral(PELMORA_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.contains(out), qPrintable(stdOut));
        if (!err.isEmpty())
            QVERIFY2(stdErr.contains(err), qPrintable(stdErr));
        QCOMPARE(filesUnder(m_home.path()), QStringList());
    }
};

QTEST_MAIN(TestProgramStart)
#include "test_program_start.moc"
