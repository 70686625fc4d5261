// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the program starts: without options it is the plain drill window and writes no file, even
// over a whole drill; --record loads the record module as built and adds its window beside the
// drill, or says why it cannot and the drill plays on; --help, --version and unknown options
// answer on the terminal with their exit status.

#include "app/program.h"
#include "sheets/sheet.h"
#include "widgets/radio_group.h"
#include "tests/support/media_folder.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/play_drill.h"

#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>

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

// The files a running process has mapped, as /proc lists them.
QString memoryMap(qint64 processId)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(processId));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
}

StartOptions recordOptions()
{
    StartOptions options;
    options.record = true;
    return options;
}

// The module where the build puts it, loaded as the program loads it.
QWidget *openBuiltRecordModule(DrillWindowLink &drillWindow, const QString &classDatabase)
{
    return openRecordModule(drillWindow, {QStringLiteral(PELMORA_RECORD_MODULE_FOLDER)}, classDatabase);
}

// A folder that holds no module, and one whose module is no library at all.
QString moduleFolder; // set by the test before the opener runs
QWidget *openRecordModuleFromTestFolder(DrillWindowLink &drillWindow, const QString &)
{
    return openRecordModule(drillWindow, QStringList{moduleFolder});
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;  // HOME and every XDG folder, empty at the start of each test
    std::optional<MediaFolder> m_media; // the working folder, with our pictures and sound

    void playWholeDrill(TForm1 &form)
    {
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        answerEveryCell(form);
        QCOMPARE(form.edit(StatusBox)->text(), QString("おしまい"));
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
        m_media.emplace();
        QVERIFY(m_media->complete());
    }
    void cleanupTestCase() { m_media.reset(); }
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
        QStringList media = filesUnder(m_media->path());
        media.sort();
        QCOMPARE(media, QStringList({"maru1.bmp", "maru1.wav", "mascot.bmp"}));
    }

    void recordStartOpensTheRecordWindowBeside()
    {
        Program program(recordOptions(), openBuiltRecordModule);
        QVERIFY(QTest::qWaitForWindowActive(&program.drillWindow())); // the drill, not the records, takes the keys
        QWidget *records = program.recordWindow();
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

    // --seed S: every start in the window draws the grid that the sheet command prints for S.
    void seedDrawsThePrintedSheetAtEveryStart_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("たし算 やさしい") << 0 << 0 << 20261215u;
        QTest::newRow("ひき算 むずかしい") << 1 << 1 << 7u;
        QTest::newRow("九九 むずかしい") << 2 << 1 << 4294967295u;
    }
    void seedDrawsThePrintedSheetAtEveryStart()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(quint32, seed);
        StartOptions options;
        options.seed = seed;
        Program program(options);
        TForm1 &form = program.drillWindow();
        form.findChild<RadioGroup *>("RadioGroup1")->setItemIndex(operation);
        form.findChild<RadioGroup *>("RadioGroup2")->setItemIndex(level);
        const sheets::Sheet printed = sheets::drawSheet(operation, level, seed);
        for (int start = 0; start < 2; ++start) {
            QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
            QCOMPARE(form.state().RowNums, printed.problem.RowNums);
            QCOMPARE(form.state().ColNums, printed.problem.ColNums);
            QCOMPARE(form.edit(columnHeaderBox(1))->text(), QString::number(printed.problem.ColNums[1]));
            QCOMPARE(form.drillSeed(), seed);
        }
    }

    void recordStartWithoutTheModuleStillDrills_data()
    {
        QTest::addColumn<QByteArray>("moduleBytes"); // empty: no module file at all
        QTest::addColumn<QString>("reason");
        QTest::newRow("no module") << QByteArray() << "no such file";
        QTest::newRow("not a library") << QByteArray("not a shared object\n") << "Cannot load library";
    }
    void recordStartWithoutTheModuleStillDrills()
    {
        QFETCH(QByteArray, moduleBytes);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        moduleFolder = folder.path();
        if (!moduleBytes.isEmpty()) {
            QFile module(folder.filePath("pelmora-records.so"));
            QVERIFY(module.open(QIODevice::WriteOnly));
            module.write(moduleBytes);
        }
        MessageBoxCatcher boxes;
        Program program(recordOptions(), openRecordModuleFromTestFolder);
        QVERIFY(boxes.seen().shown);
        const QString text = boxes.seen().text;
        QVERIFY2(text.startsWith("きろくの まどを ひらけません: "), qPrintable(text));
        QVERIFY2(text.contains(folder.filePath("pelmora-records.so")) && text.contains(reason), qPrintable(text));
        QVERIFY(!program.recordWindow());
        QVERIFY(QTest::qWaitForWindowActive(&program.drillWindow()));
        QCOMPARE(shownWindows(), QList<QWidget *>({&program.drillWindow()}));
        playWholeDrill(program.drillWindow());
        program.drillWindow().close();
    }

    // The real program maps Qt SQL, Qt Print Support and the record module only with --record.
    void recordLibrariesLoadedOnlyWithRecord_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // In the program's memory map once it has got so far. The module is mapped before the
        // libraries it needs, so with it the test waits for all three.
        QTest::addColumn<QStringList>("waitFor");
        QTest::addColumn<bool>("recordLibraries");
        QTest::newRow("plain") << QStringList{} << QStringList{"libQt6Widgets.so"} << false;
        QTest::newRow("record") << QStringList{"--record"}
                                << QStringList{"pelmora-records.so", "libQt6Sql.so", "libQt6PrintSupport.so"} << true;
    }
    void recordLibrariesLoadedOnlyWithRecord()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, waitFor);
        QFETCH(bool, recordLibraries);
        QProcess program;
        program.start(QStringLiteral(PELMORA_PROGRAM), arguments);
        QVERIFY(program.waitForStarted());
        QString mapped;
        const auto mapsAll = [&] {
            mapped = memoryMap(program.processId());
            return std::all_of(waitFor.cbegin(), waitFor.cend(), [&](const QString &name) { return mapped.contains(name); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(mapsAll(), 30000);
        for (const char *library : {"libQt6Sql.so", "libQt6PrintSupport.so", "pelmora-records.so"})
            QVERIFY2(mapped.contains(library) == recordLibraries, library);
        program.kill();
        program.waitForFinished();
    }

    // The module is looked for beside the program, and one level above only from an installed
    // bin/: a build copied into any folder (this test's folder is "tests") loads nothing from above.
    void moduleLookedForOnlyBesideAProgramOutsideBin()
    {
        QCOMPARE(QDir(QCoreApplication::applicationDirPath()).dirName(), QString("tests"));
        QCOMPARE(recordModuleFolders(), QStringList{QCoreApplication::applicationDirPath()});
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--record" << "";
        QTest::newRow("help tells of the class") << QStringList{"--help"} << 0 << "--import-roster <FILE.csv>" << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "--version" << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "pelmora " PELMORA_VERSION "\n" << "";
        QTest::newRow("unknown option") << QStringList{"--recrod"} << 2 << "" << "Unknown option 'recrod'";
        QTest::newRow("stray argument") << QStringList{"drill.txt"} << 2 << "" << "unexpected argument 'drill.txt'";
        QTest::newRow("stray argument steering the terminal")
            << QStringList{"a\x1b]0;PWNED\x07"} << 2 << "" << "unexpected argument 'a\\x1b]0;PWNED\\x07'";
        QTest::newRow("unknown beside a known one") << QStringList{"--record", "-x"} << 2 << "" << "Unknown option 'x'";
        QTest::newRow("class database without --record") << QStringList{"--class-db", "service=c"} << 2 << ""
                                                         << "--class-db goes with --record, --class or --class-setup";
        QTest::newRow("empty class database") << QStringList{"--record", "--class-db", " "} << 2 << ""
                                              << "--class-db needs a connection string";
        QTest::newRow("class setup with a window") << QStringList{"--class-setup", "--record"} << 2 << ""
                                                   << "--class-setup opens no window";
        QTest::newRow("class setup without a database") << QStringList{"--class-setup"} << 2 << ""
                                                        << "--class-setup needs the class database";
        QTest::newRow("class setup, no server") << QStringList{"--class-setup", "--class-db", "host=/nonexistent"} << 1
                                                << "" << "pelmora: クラスの サーバーに つながりません (connection to server";
        QTest::newRow("class with record") << QStringList{"--class", "--record"} << 2 << ""
                                           << "--class is the teacher's window";
        QTest::newRow("class with class setup") << QStringList{"--class", "--class-setup"} << 2 << ""
                                                << "--class is the teacher's window";
        QTest::newRow("class with a seed") << QStringList{"--class", "--seed", "5"} << 2 << "" << "--seed is for the drill window";
        QTest::newRow("import without --class") << QStringList{"--import-roster", "r.csv"} << 2 << ""
                                                << "--import-roster goes with --class";
        QTest::newRow("report with --record") << QStringList{"--record", "--report", "r.pdf"} << 2 << ""
                                              << "--report goes with --class";
        QTest::newRow("import and report") << QStringList{"--class", "--import-roster", "r.csv", "--report", "r.pdf"} << 2
                                           << "" << "two commands";
        QTest::newRow("help tells of --rename") << QStringList{"--help"} << 0 << "--rename" << "";
        QTest::newRow("rename alone") << QStringList{"--rename"} << 2 << "" << "--rename goes with --import-roster";
        QTest::newRow("rename with the window") << QStringList{"--class", "--rename"} << 2 << ""
                                                << "--rename goes with --import-roster";
        QTest::newRow("rename with the report") << QStringList{"--class", "--report", "r.pdf", "--rename"} << 2 << ""
                                                << "--rename goes with --import-roster";
        QTest::newRow("rename, bad roster, no server")
            << QStringList{"--class", "--class-db", "host=/nonexistent", "--rename", "--import-roster", "/nonexistent/r.csv"}
            << 2 << "" << "/nonexistent/r.csv";
        QTest::newRow("report without a file") << QStringList{"--class", "--report="} << 2 << "" << "--report needs a file name";
        QTest::newRow("class without a database") << QStringList{"--class", "--report", "r.pdf"} << 2 << ""
                                                  << "--class needs the class database";
        // The file is read before the server is asked.
        QTest::newRow("bad roster, no server") << QStringList{"--class", "--class-db", "host=/nonexistent", "--import-roster",
                                                              "/nonexistent/roster.csv"}
                                               << 2 << "" << "/nonexistent/roster.csv";
        QTest::newRow("report, no server") << QStringList{"--class", "--class-db", "host=/nonexistent", "--report", "r.pdf"}
                                           << 1 << "" << "pelmora: クラスの サーバーに つながりません (connection to server";
        QTest::newRow("seed too large") << QStringList{"--seed", "4294967296"} << 2 << "" << "not '4294967296'";
        QTest::newRow("negative seed") << QStringList{"--seed=-1"} << 2 << "" << "not '-1'";
        QTest::newRow("seed not a number") << QStringList{"--seed", "12a"} << 2 << "" << "not '12a'";
        QTest::newRow("seed without a value") << QStringList{"--seed"} << 2 << "" << "Missing value after '--seed'";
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
        for (const QString &argument : arguments) // a connection string is never said back
            if (argument.startsWith(QLatin1String("host=")))
                QVERIFY2(!stdErr.contains(argument), qPrintable(stdErr));
        QCOMPARE(filesUnder(m_home.path()), QStringList());
    }

    // A password on the command line is seen by every user of the computer: refused before any
    // server is asked, pointing to ~/.pgpass, and never repeated.
    void passwordOnTheCommandLineIsRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("keyword") << QStringList{"--record", "--class-db", "host=db password=S3cret9"};
        QTest::newRow("backslash-escaped space") << QStringList{"--class", "--class-db", R"(password=S3\ cret9 host=db)"};
        QTest::newRow("quoted") << QStringList{"--class-setup", "--class-db", "host=db password='S3 cret9'"};
        QTest::newRow("uri") << QStringList{"--record", "--class-db", "postgresql://bob:S3cret9@db/class"};
        QTest::newRow("uri query") << QStringList{"--record", "--class-db=postgresql://db/class?password=S3cret9"};
    }
    void passwordOnTheCommandLineIsRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess program;
        program.start(QStringLiteral(PELMORA_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitCode(), 2);
        const QString said = QString::fromLocal8Bit(program.readAllStandardOutput() + program.readAllStandardError());
        QVERIFY2(said.contains("~/.pgpass"), qPrintable(said));
        QVERIFY2(!said.contains("cret9"), qPrintable(said));
    }
};

QTEST_MAIN(TestProgramStart)
#include "test_program_start.moc"
