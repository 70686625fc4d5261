// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window and commands against a PostgreSQL server of the test's own
// (run-postgres.sh): a roster imported, in UTF-8 and in Shift_JIS; a drill filed by another
// process appears because the server tells of it; a roster imported, and いっせい スタート after a
// question, reach a listening pupil; a server stopped is told in the message line and the window
// recovers; and `pelmora --class` with --import-roster and --report, run as the program.

#include "class_window/server_class_data.h"
#include "class_window/server_class_window.h"
#include "class_store/class_listener.h"
#include "class_link/class_session.h"
#include "records/clock.h"
#include "tests/support/message_box_catcher.h"
#include "tests/support/query_plans.h"
#include "tests/support/question_answerer.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/sheet_pages.h"
#include "tests/support/test_database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace class_records;

namespace {

// PELMORA_ROSTER_FIXTURES has to be defined by the build as a quoted string literal, as
// QStringLiteral takes nothing else. The same holds for PELMORA_PROGRAM and CLASS_PUPIL below.
const QString Fixtures = QStringLiteral(PELMORA_ROSTER_FIXTURES);
// Names that are hard to carry: 髙, 﨑 and ① lie outside the basic Shift_JIS set but within code
// page 932, ～ is the character whose mapping differs between the two, and the comma in the second
// name must be quoted in a CSV file. Their order is that of the numbers 1 to 3, and the helpers
// and tests rely on it by index.
const QStringList FixtureNames{QStringLiteral("髙橋 ひかり"), QStringLiteral("山﨑, そら"),
                               QStringLiteral("わたなべ ～ けん①")};

// The cells come in row order, so a comparison checks the order of the children too.
// QTableWidget::item() gives null for a cell that was not set, so the column asked for must have
// an item in each row.
QStringList column(const QTableWidget &table, int column)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells << table.item(r, column)->text();
    return cells;
}

struct Run {
    // Stays -1 when the program did not start, ran out of time or crashed. No test expects -1, so
    // such a run fails at the status comparison.
    int status = -1;
    QString out, err;
};

// Blocks until the program has ended, then reads its two streams, kept apart because the tests
// check on which one a text was said. A program still running after the 60 seconds is killed when
// the QProcess goes out of scope.
Run runProgram(const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(PELMORA_PROGRAM), arguments);
    Run run;
    // A crash also counts as finished, and exitCode() means nothing after one, so the exit status
    // is looked at first.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

} // namespace

class TestClassTeacher : public QObject {
    Q_OBJECT
    QString m_database;
    records::SystemClock m_clock;

    // The class's children that have a 出席番号, "number name", by number.
    QStringList roster()
    {
        QStringList lines;
        records::ClassStore store(m_database);
        for (const records::Child &child : store.children())
            if (child.number)
                lines << QStringLiteral("%1 %2").arg(*child.number).arg(child.name);
        return lines;
    }
    QStringList fixtureRoster() const
    {
        return {"1 " + FixtureNames[0], "2 " + FixtureNames[1], "3 " + FixtureNames[2]};
    }
    void importFixture()
    {
        records::ClassStore store(m_database);
        store.importRoster({{1, FixtureNames[0]}, {2, FixtureNames[1]}, {3, FixtureNames[2]}});
    }
    // A login with the pupils' rights, as --class-setup prints them (roles are the server's: one
    // name for each use).
    QString pupilLogin(const QString &use)
    {
        const QString role = QStringLiteral("pupil_%1_%2").arg(use).arg(QCoreApplication::applicationPid());
        for (const QString &made : {role, role + "_teacher"})
            TestDatabase::exec(m_database, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(made));
        for (const QString &grant : records::ClassStore::grants(role + "_teacher", role))
            TestDatabase::exec(m_database, grant);
        return m_database + QStringLiteral(" options='-c role=%1'").arg(role);
    }
    qint64 childNumbered(int number)
    {
        records::ClassStore store(m_database);
        for (const records::Child &child : store.children())
            if (child.number == number)
                return child.id;
        return 0;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole class, so no test goes on to ask for a database
        // without a server.
        if (TestDatabase::server().isEmpty())
            QSKIP("run by tests/support/run-postgres.sh, which starts the server");
    }

    void init()
    {
        m_database = TestDatabase::fresh();
        QVERIFY(!m_database.isEmpty());
        // The store opened for SetUp is a temporary and is gone at the end of the statement,
        // before a test opens the database in the ordinary way.
        records::ClassStore(m_database, records::ClassStore::Purpose::SetUp).upgradeSchema();
    }

    void windowImportsARoster_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("UTF-8") << "roster.csv";
        QTest::newRow("Shift_JIS") << "roster-cp932.csv";
    }
    void windowImportsARoster()
    {
        QFETCH(QString, file);
        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().importRosterFile(QDir(Fixtures).filePath(file));
        QVERIFY2(!teacher.window().messageIsProblem(), qPrintable(teacher.window().message()));
        QCOMPARE(roster(), fixtureRoster());
        auto *table = teacher.window().findChild<QTableWidget *>(QStringLiteral("classTable"));
        // Compared without waiting: importRosterFile() must have filled the table again by the
        // time it returns.
        QCOMPARE(column(*table, ClassWindow::NumberColumn), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(*table, ClassWindow::NameColumn), FixtureNames);
    }

    // Filed by a pupil's program, the drill is in the table because the server told of it: the
    // window's own reading every few seconds is put off far beyond the wait.
    void aDrillFiledElsewhereAppears()
    {
        importFixture();
        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().setFallbackReadInterval(3600 * 1000);
        teacher.window().setMode({2, 0}); // the pupil program's 九九 やさしい
        teacher.window().show();
        // PostgreSQL does not keep a notice for a connection that starts to listen later, so the
        // pupil's program may be started only after this.
        QTRY_VERIFY_WITH_TIMEOUT(teacher.listening(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!teacher.window().readDue(), 30000); // the read that listening brings is done
        auto *table = teacher.window().findChild<QTableWidget *>(QStringLiteral("classTable"));
        // The starting point: with three zeros here, the 1 awaited below can come from the pupil's
        // drill alone.
        QCOMPARE(column(*table, ClassWindow::DrillsColumn), (QStringList{"0", "0", "0"}));

        QTemporaryDir outbox;
        QProcess pupil;
        // The child is given by row id, not by number, hence the lookup.
        pupil.start(QStringLiteral(CLASS_PUPIL),
                    {m_database, outbox.path(), QString::number(childNumbered(2)), QStringLiteral("1")});
        // This wait does not run the window's event loop, so the notice is taken up in the
        // QTRY_COMPARE below.
        QVERIFY(pupil.waitForFinished(60000));
        QCOMPARE(pupil.exitCode(), 0);
        // Number 2 is the second row, index 1, which is also the row whose best time is read next.
        QTRY_COMPARE_WITH_TIMEOUT(column(*table, ClassWindow::DrillsColumn), (QStringList{"0", "1", "0"}), 30000);
        QCOMPARE(table->item(1, ClassWindow::BestColumn)->text(), QStringLiteral("1:00.0"));
    }

    // The roster the teacher imports, and a name changed after it, reach a listening pupil's
    // computer through the server's notice: its own reading of the class is put off ten minutes.
    void rosterChangesReachAListeningPupil()
    {
        QTemporaryDir outbox;
        records::ClassSession pupil(pupilLogin(QStringLiteral("roster")), outbox.path(),
                                    records::ClassReadIntervals{600000, 600000});
        QTRY_VERIFY_WITH_TIMEOUT(pupil.hasRead() && pupil.listening(), 30000);
        QCOMPARE(pupil.children(), QList<records::Child>());
        const auto names = [&] {
            QStringList names;
            for (const records::Child &child : pupil.children())
                names << child.name;
            return names;
        };

        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().importRosterFile(QDir(Fixtures).filePath(QStringLiteral("roster.csv")));
        QVERIFY2(!teacher.window().messageIsProblem(), qPrintable(teacher.window().message()));
        QTRY_COMPARE_WITH_TIMEOUT(names(), FixtureNames, 30000);

        QVERIFY(TestDatabase::exec(m_database, QStringLiteral("UPDATE children SET name = 'たかはし ひかり'"
                                                              " WHERE pupil_number = 1")));
        QTRY_COMPARE_WITH_TIMEOUT(names().value(0), QStringLiteral("たかはし ひかり"), 30000);
    }

    // A drill started on a pupil's computer marks the child as playing in the teacher's window at
    // once, since the server tells of it, and the mark goes when the drill ends.
    void showsWhoIsPlayingNow()
    {
        importFixture();
        QTemporaryDir outbox;
        records::ClassSession pupil(pupilLogin(QStringLiteral("playing")), outbox.path());
        QTRY_VERIFY_WITH_TIMEOUT(pupil.hasRead(), 30000);
        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().setFallbackReadInterval(600000); // only the server's notices read the class
        QTRY_VERIFY_WITH_TIMEOUT(teacher.listening(), 30000);
        auto *table = teacher.window().findChild<QTableWidget *>(QStringLiteral("classTable"));
        QCOMPARE(column(*table, ClassWindow::PlayingColumn), (QStringList{"", "", ""}));

        pupil.setPlaying(childNumbered(2));
        QTRY_COMPARE_WITH_TIMEOUT(column(*table, ClassWindow::PlayingColumn), (QStringList{"", "ドリルちゅう", ""}), 30000);
        pupil.setPlaying(childNumbered(3)); // another child's drill on the same computer ends the first
        QTRY_COMPARE_WITH_TIMEOUT(column(*table, ClassWindow::PlayingColumn), (QStringList{"", "", "ドリルちゅう"}), 30000);
        pupil.setPlaying(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(column(*table, ClassWindow::PlayingColumn), (QStringList{"", "", ""}), 30000);
    }

    // Confirmed, the start is a row on the server that a listening pupil hears; declined, none.
    void startForEveryoneReachesTheClass_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("row"); // operation, level, sheet
        QTest::newRow("the fortnight's sheet") << int(QMessageBox::Yes) << "123456" << "1,1,123456";
        // An empty sheet field is stored as NULL, which the query below shows as "-".
        QTest::newRow("each child's own") << int(QMessageBox::Yes) << "" << "1,1,-";
        QTest::newRow("declined") << int(QMessageBox::No) << "123456" << "";
    }
    void startForEveryoneReachesTheClass()
    {
        QFETCH(int, answer);
        QFETCH(QString, sheet);
        QFETCH(QString, row);
        importFixture();
        records::ClassListener pupil(m_database);
        // The spy is attached before start(), so that no signal can come before it.
        QSignalSpy heard(&pupil, &records::ClassListener::startHeard);
        pupil.start();
        QTRY_VERIFY_WITH_TIMEOUT(pupil.listening(), 30000);

        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().show();
        teacher.window().setMode({1, 1});
        teacher.window().findChild<QLineEdit *>(QStringLiteral("sheet"))->setText(sheet);
        // Has to be in place before the click, as its answer is looked at as soon as the click
        // returns.
        QuestionAnswerer answerer{QMessageBox::StandardButton(answer)};
        QTest::mouseClick(teacher.window().findChild<QPushButton *>(QStringLiteral("startForEveryone")), Qt::LeftButton);
        // Matters most for the declined row: it shows that the table is empty because of the No,
        // and not because the button did nothing.
        QVERIFY(answerer.asked);
        // Puts the whole table into one text, so a start filed twice would show as
        // "1,1,123456;1,1,123456" and fail. Without coalesce a NULL sheet would make the whole
        // joined text of its row NULL. With no rows string_agg gives NULL, which toString() turns
        // into the empty text expected after a No.
        const QString sql = QStringLiteral("SELECT string_agg(operation || ',' || level || ',' || coalesce(sheet::text, '-'),"
                                           " ';') FROM class_starts");
        QCOMPARE(TestDatabase::value(m_database, sql).toString(), row);
        if (row.isEmpty()) {
            QTest::qWait(500); // a start would have been heard by now: the server is on this computer
            QCOMPARE(heard.size(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 1, 30000);
        // The signal's first argument is the id of the row. The comparison above has shown that
        // there is one row, so max(id) is its id.
        QCOMPARE(heard[0][0].toLongLong(),
                 TestDatabase::value(m_database, QStringLiteral("SELECT max(id) FROM class_starts")).toLongLong());
    }

    // A server stopped is told in the message line, with no error box, and the window reads the
    // class again by itself once it is back.
    void aServerStoppedIsToldAndComesBack()
    {
        importFixture();
        MessageBoxCatcher catcher(MessageBoxCatcher::EveryBox);
        ServerClassWindow teacher(m_database, m_clock);
        teacher.window().show();
        QTRY_VERIFY_WITH_TIMEOUT(teacher.listening(), 30000);
        QVERIFY(TestDatabase::control(QStringLiteral("stop")));
        QTRY_VERIFY_WITH_TIMEOUT(teacher.window().messageIsProblem(), 30000);
        QVERIFY2(teacher.window().message().contains(QStringLiteral("よめません")), qPrintable(teacher.window().message()));
        for (const char *detail : {"host=", "\n", "server"}) // libpq's English goes to standard error
            QVERIFY2(!teacher.window().message().contains(QLatin1String(detail)), qPrintable(teacher.window().message()));
        auto *table = teacher.window().findChild<QTableWidget *>(QStringLiteral("classTable"));
        QCOMPARE(column(*table, ClassWindow::NameColumn), FixtureNames); // what was last read stays
        QVERIFY(TestDatabase::control(QStringLiteral("start")));
        QTRY_VERIFY_WITH_TIMEOUT(!teacher.window().messageIsProblem(), 60000);
        QVERIFY2(teacher.window().message().contains(QStringLiteral("また つながりました")),
                 qPrintable(teacher.window().message()));
        QTRY_VERIFY_WITH_TIMEOUT(teacher.listening(), 30000);
        QCOMPARE(catcher.answered(), 0);
    }

    // pelmora --class --import-roster: the file whole or nothing, and its exit status.
    void importRosterCommand_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("badBytes"); // written to the file when given
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("imported");
        QTest::newRow("UTF-8") << "roster.csv" << QByteArray() << 0 << "3 にん（あたらしく 3 にん" << true;
        QTest::newRow("Shift_JIS") << "roster-cp932.csv" << QByteArray() << 0 << "3 にん（あたらしく 3 にん" << true;
        QTest::newRow("a bad line") << "" << QByteArray("出席番号,なまえ\n1,あおい\n2,\n3,そら\n") << 2 << "3 行め:" << false;
        QTest::newRow("no such file") << "" << QByteArray() << 2 << "nothing.csv" << false;
    }
    void importRosterCommand()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, badBytes);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(bool, imported);
        QTemporaryDir folder;
        QString path = file.isEmpty() ? folder.filePath(QStringLiteral("nothing.csv")) : QDir(Fixtures).filePath(file);
        if (!badBytes.isEmpty()) {
            path = folder.filePath(QStringLiteral("bad.csv"));
            // The file lives in this block so that its destructor closes it and writes out the
            // bytes before the program opens the path.
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(badBytes);
        }
        const Run run = runProgram({"--class", "--class-db", m_database, "--import-roster", path});
        QCOMPARE(run.status, status);
        // A success has to be told on standard output and a failure on standard error; the same
        // words on the other stream fail.
        QVERIFY2((status == 0 ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
        QCOMPARE(roster(), imported ? fixtureRoster() : QStringList());
    }

    // On the class's own server: a renumbered class is told as such, and a new name on a number
    // there is taken only with --rename, the child's drills going with it.
    void importRosterCommandRenamesOnlyWhenTold_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("renames"); // --rename
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("after");
        // The name is put in quotes because one of the fixture names holds a comma, which would
        // otherwise split it into two fields.
        const auto line = [](int number, const QString &name) { return QStringLiteral("%1,\"%2\"\n").arg(number).arg(name).toUtf8(); };
        const QByteArray shifted = line(1, "あおい") + line(2, FixtureNames[0]) + line(3, FixtureNames[1]) + line(4, FixtureNames[2]);
        const QByteArray renamed = line(1, FixtureNames[0]) + line(2, "やまざき そら") + line(3, FixtureNames[2]);
        const QStringList renamedRoster{"1 " + FixtureNames[0], "2 やまざき そら", "3 " + FixtureNames[2]};
        // The children are known again by name: あおい is new, and the three others move from 1, 2, 3
        // to 2, 3, 4. That makes 1 new, 0 renamed and 3 renumbered, so --rename is not needed.
        QTest::newRow("renumbered, nobody renamed")
            << shifted << false << 0 << "4 にん（あたらしく 1 にん、なまえを かえた 0 にん、ばんごうが かわった 3 にん）"
            << QStringList{"1 あおい", "2 " + FixtureNames[0], "3 " + FixtureNames[1], "4 " + FixtureNames[2]};
        // Number 2 has a new name and 山﨑, そら is nowhere else in the file, so this is a rename. The
        // message counts the one drill that would go over to the new name, and the roster stays as
        // it was.
        QTest::newRow("a rename refused")
            << renamed << false << 2 << "2 ばん 山﨑, そら → やまざき そら（ドリル 1 かい は やまざき そら さんの きろくに なります）"
            << fixtureRoster();
        QTest::newRow("a rename told") << renamed << true << 0 << "なまえを かえた 1 にん" << renamedRoster;
    }
    void importRosterCommandRenamesOnlyWhenTold()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, renames);
        QFETCH(int, status);
        QFETCH(QString, said);
        QFETCH(QStringList, after);
        importFixture();
        // This drill is the "ドリル 1 かい" of the refusal, and the one looked for again at the end.
        records::ClassStore(m_database).addDrill(childNumbered(2), {QDateTime::currentDateTime(), 0, 0, 60000, 100, {},
                                                                    std::nullopt, false});
        // Taken before the program runs, because the number may then belong to another child: in
        // the renumbered case 2 becomes 髙橋 ひかり, while the drill's owner moves to 3.
        const qint64 second = childNumbered(2);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("roster.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        // Closed by hand because the QFile is still in scope when the program reads the path;
        // until then bytes may be waiting in its buffer.
        file.close();
        QStringList arguments{"--class", "--class-db", m_database, "--import-roster", path};
        if (renames)
            arguments << "--rename";
        const Run run = runProgram(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2((status == 0 ? run.out : run.err).contains(said), qPrintable(run.out + run.err));
        QCOMPARE(roster(), after);
        QCOMPARE(records::ClassStore(m_database).drillCount(second), 1); // the drill stays with its child's row
    }

    void commandsTellAServerAway_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("file");
        QTest::newRow("import") << "--import-roster" << QDir(Fixtures).filePath(QStringLiteral("roster.csv"));
        QTest::newRow("report") << "--report" << "report.pdf";
    }
    void commandsTellAServerAway()
    {
        QFETCH(QString, option);
        QFETCH(QString, file);
        QTemporaryDir folder;
        const Run run = runProgram({"--class", "--class-db", "host=" + folder.path() + " connect_timeout=1", option,
                                    QDir(folder.path()).absoluteFilePath(file)});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("クラスの サーバーに つながりません")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("connect_timeout=1")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("report.pdf"))));
    }

    // A pupil's login may not import: said in one line, with the server's words in whole
    // parentheses and without the connection string; nothing is imported.
    void importRosterCommandRefusesAPupilsLogin()
    {
        const QString pupilsLogin = pupilLogin(QStringLiteral("import"));
        const Run run = runProgram({"--class", "--class-db", pupilsLogin, "--import-roster",
                                    QDir(Fixtures).filePath(QStringLiteral("roster.csv"))});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("せんせいの ログイン")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("options=")) && !run.err.contains(QStringLiteral("host=")),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(u'('), run.err.count(u')'));
        QCOMPARE(run.err.split(u'\n').filter(QRegularExpression(QStringLiteral("^pelmora: "))).size(), 1);
        QCOMPARE(roster(), QStringList());
    }

    // pelmora --class --report: this term's page per child, by 出席番号, the chart in the mode
    // played most.
    // The teacher's window reads the days it shows, through the drills' end: a drill counts on its
    // day by this computer's clock, whatever offset it was filed with, to the millisecond at both
    // ends, in zones far from UTC either way; and the class's other days are not read.
    void drillsOfTheDaysShown_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::newRow("UTC+14") << "Pacific/Kiritimati";
        QTest::newRow("UTC-11") << "Pacific/Pago_Pago";
        QTest::newRow("UTC") << "UTC";
    }
    void drillsOfTheDaysShown()
    {
        QFETCH(QString, zone);
        ScopedEnvironment clock({"TZ=" + zone});
        importFixture();
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        const QDate first(2026, 11, 9), last(2026, 11, 15);
        const QDateTime firstMoment = first.startOfDay(), afterLast = last.addDays(1).startOfDay();
        {
            records::ClassStore store(m_database);
            const auto file = [&](const QDateTime &at, int offsetHours, qint64 ms) {
                const QDateTime filed = at.toOffsetFromUtc(offsetHours * 3600);
                store.addDrill(childNumbered(1), {filed, 2, 0, ms, 100, {{7, 8, 56}}, std::nullopt, false});
            };
            file(firstMoment, 9, 61000);
            file(firstMoment.addMSecs(-1), -10, 71000);
            file(afterLast.addMSecs(-1), -10, 62000);
            file(afterLast, 9, 72000);
            for (int day = 1; day <= 30; ++day) // the class's past
                file(firstMoment.addDays(-day - 30), 0, 80000 + day);
        }
        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        ServerClassData data(m_database);
        QList<qint64> times;
        for (const ClassDrill &drill : data.drills(first, last)) {
            times << drill.result.durationMs;
            QCOMPARE(drill.result.missed, QList<records::Fact>({{7, 8, 56}}));
        }
        std::sort(times.begin(), times.end());
        QCOMPARE(times, QList<qint64>({61000, 62000}));

        const query_plans::DrillReads counted = query_plans::drillReads(m_database);
        QVERIFY2(counted.rows <= 8, qPrintable(QString::number(counted.rows) + " rows: " + counted.statements.join(" | ")));
        for (const QString &statement : counted.statements) {
            const QJsonObject plan = query_plans::genericPlan(m_database, statement);
            QVERIFY2(!plan.isEmpty(), qPrintable(statement));
            const QStringList unbounded = query_plans::unboundedScans(plan, query_plans::ByEnd);
            QVERIFY2(unbounded.isEmpty(), qPrintable(statement + ": " + unbounded.join(", ")));
        }
    }

    // Asked again for the days it holds, the class's data reads only the drills filed since, by
    // id, not the days whole; other days, or a connection made afresh, are read whole.
    void daysHeldReadOnlyWhatWasFiledSince_data()
    {
        QTest::addColumn<QString>("between"); // what comes between the two reads
        QTest::addColumn<bool>("whole");      // the second read reads the days whole
        QTest::newRow("the same days") << "" << false;
        QTest::newRow("other days") << "other days" << true;
        QTest::newRow("a connection lost") << "lost" << true;
    }
    void daysHeldReadOnlyWhatWasFiledSince()
    {
        QFETCH(QString, between);
        QFETCH(bool, whole);
        importFixture();
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        const QDate first(2026, 11, 9), last(2026, 11, 15);
        const auto file = [&](QDate day, qint64 ms) {
            records::ClassStore(m_database).addDrill(childNumbered(1), {day.startOfDay().addSecs(12 * 3600), 2, 0, ms, 100, {}, std::nullopt, false});
        };
        file(first, 61000);
        ServerClassData data(m_database);
        QCOMPARE(data.drills(first, last).size(), 1);
        if (between == "other days")
            QCOMPARE(data.drills(first.addDays(7), last.addDays(7)).size(), 0);
        if (between == "lost") {
            QVERIFY(TestDatabase::exec(m_database, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                                   " WHERE pid <> pg_backend_pid() AND datname = current_database()"));
            QVERIFY_THROWS_EXCEPTION(ClassUnavailable, data.drills(first, last));
        }
        file(last, 62000);
        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        QList<qint64> times;
        for (const ClassDrill &drill : data.drills(first, last))
            times << drill.result.durationMs;
        std::sort(times.begin(), times.end());
        QCOMPARE(times, QList<qint64>({61000, 62000}));
        const QStringList statements = query_plans::drillReads(m_database).statements;
        const bool readWhole = std::any_of(statements.cbegin(), statements.cend(),
                                           [](const QString &statement) { return statement.contains("BETWEEN"); });
        QVERIFY2(readWhole == whole, qPrintable(statements.join(" | ")));
    }

    // pelmora --class --report: this term's page per child, by 出席番号, the chart in the mode
    // played most.
    void reportCommandWritesTheClass()
    {
        importFixture();
        {
            records::ClassStore store(m_database);
            const QDateTime now = QDateTime::currentDateTime();
            const auto drill = [&](int operation, int level, qint64 ms) {
                return records::DrillResult{now, operation, level, ms, 100, {}, std::nullopt, false};
            };
            // Number 3 is filed before number 1, so pages in the order of filing would fail. Mode
            // 2,1 has two drills against one for 0,0, which makes it the mode of the chart.
            store.addDrill(childNumbered(3), drill(2, 1, 80000));
            store.addDrill(childNumbered(3), drill(2, 1, 75000));
            store.addDrill(childNumbered(1), drill(0, 0, 41200));
        }
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("おたより.pdf"));
        const Run run = runProgram({"--class", "--class-db", m_database, "--report", path});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(path), qPrintable(run.out));
        const QList<sheet_pages::Page> pages = sheet_pages::readPdf(path);
        // Number 2 has no drill and still gets a page.
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(pages[i].text.contains(QStringLiteral("出席番号 %1").arg(i + 1)), qPrintable(pages[i].text));
            // The PDF's font gives the fullwidth tilde of the name as a wave dash.
            QVERIFY2(QString(pages[i].text).replace(u'〜', u'～').contains(FixtureNames[i] + QStringLiteral(" さん")),
                     qPrintable(pages[i].text));
            // The heading is the same on all three pages, also for number 1, who played another
            // mode, and number 2, who played none: the mode is chosen for the class, not for the
            // child.
            QVERIFY2(pages[i].text.contains(QStringLiteral("タイムの うつりかわり（九九 むずかしい）")),
                     qPrintable(pages[i].text));
        }
        // Two drills, of 80000 and 75000 ms: the better one is 75 seconds, written 1:15.0. On the
        // first page 41200 ms becomes 0:41.2.
        QVERIFY2(pages[2].text.contains(QRegularExpression(QStringLiteral("九九 むずかしい\\s+2 かい\\s+1:15\\.0"))),
                 qPrintable(pages[2].text));
        QVERIFY2(pages[0].text.contains(QRegularExpression(QStringLiteral("たし算 やさしい\\s+1 かい\\s+0:41\\.2"))),
                 qPrintable(pages[0].text));
    }
};

// Makes a QApplication, which the widgets of these tests need.
QTEST_MAIN(TestClassTeacher)
#include "test_class_teacher.moc"
