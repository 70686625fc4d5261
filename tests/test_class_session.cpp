// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A class's drills on their way to the server (the private one of tests/support/run-postgres.sh):
// kept on disk while the server is stopped, refuses the login or never answers, and sent exactly
// once when it is back, by this program or by the next one after a SIGKILL; the window's thread
// never waits for any of it.

#include "class_link/class_session.h"
#include "class_store/class_setup.h"
#include "class_store/class_store.h"
#include "tests/support/manual_clock.h"
#include "tests/support/query_plans.h"
#include "tests/support/test_database.h"
#include "store_texts/store_error_texts.h"

#include <QJsonDocument>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

using records::ClassSession;
using records::ClassStore;
using records::DrillResult;
using records::StoreError;

namespace {

constexpr int Patience = 30000; // ms: a busy machine, a server starting

// The class read unasked as the program reads it, or not for ten minutes (then only a notice
// explains a read).
const records::ClassReadIntervals AsTheProgram;
const records::ClassReadIntervals NeverUnasked{600000, 600000};
// A server stopped or refusing is tried again, and one gone away noticed, within a tenth of a
// second rather than the program's seconds.
const records::ClassRetryIntervals Soon{100, {100, 100}};

DrillResult drillOn(int day, qint64 ms)
{
    return {QDateTime(QDate(2026, 11, day), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600), 2, 0, ms, 99, {{7, 8, 56}}, std::nullopt, false};
}

int rowsWithUuid(const QString &database, const QUuid &id)
{
    return TestDatabase::value(database, QStringLiteral("SELECT count(*) FROM drills WHERE uuid = '%1'")
                                             .arg(id.toString(QUuid::WithoutBraces))).toInt();
}

QStringList outboxFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files).filter(QRegularExpression("^[0-9a-f-]{36}\\.json$"));
}

} // namespace

class TestClassSession : public QObject {
    Q_OBJECT

    QString m_database;
    qint64 m_child = 0;
    std::optional<QTemporaryDir> m_outbox;

    // Ends with the server running, whatever the test did to it.
    struct ServerBackOnExit {
        ~ServerBackOnExit() { TestDatabase::control("start"); }
    };

    // The SQL of a row below, with the chosen child's id for %1 and another's for %2.
    static QString filled(QString sql, qint64 chosen, qint64 other)
    {
        return sql.replace(QLatin1String("%1"), QString::number(chosen)).replace(QLatin1String("%2"), QString::number(other));
    }

    static QString insertDrillOf(const QString &child)
    {
        return QStringLiteral("INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level,"
                              " duration_ms, score) VALUES (gen_random_uuid(), %1, 0, 32400, 2, 0, 60000, 100)")
            .arg(child);
    }

    // Counts the session's reads from the moment it has read, listens, and heard a drill of its
    // chosen child filed after that: the reads its start brings are behind it.
    void readsCounted(ClassSession &session, int &reads)
    {
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead() && session.listening(), Patience);
        const qint64 chosen = session.lastUsedChild().value_or(0);
        const qint64 before = session.drillCount(chosen);
        QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(chosen))));
        QTRY_COMPARE_WITH_TIMEOUT(session.drillCount(chosen), before + 1, Patience);
        connect(&session, &ClassSession::changed, &session, [&reads] { ++reads; });
    }


    // Another child's long past: drills with a missed fact each, filed before the session starts.
    static QString pastOf(qint64 child, int drills)
    {
        return QStringLiteral("WITH filed AS (INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s,"
                              " operation, level, duration_ms, score) SELECT gen_random_uuid(), %1, n, 32400, 2, 0,"
                              " 60000, 99 FROM generate_series(1, %2) AS n RETURNING id, child_id)"
                              " INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number,"
                              " top_number, result) SELECT id, 0, child_id, 2, 7, 8, 56 FROM filed")
            .arg(child).arg(drills);
    }

private slots:
    void initTestCase() { QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh"); }

    void init()
    {
        m_database = TestDatabase::fresh();
        QVERIFY(!m_database.isEmpty());
        ClassStore teacher(m_database, ClassStore::Purpose::SetUp);
        teacher.upgradeSchema();
        m_child = teacher.addChild("はなこ");
        m_outbox.emplace();
    }

    // A drill started or ended while the server is stopped is told once it is back, as it stands
    // then: the start of a drill still under way, nothing for one already ended.
    void drillUnderWayIsToldWhenTheServerIsBack_data()
    {
        QTest::addColumn<bool>("endedMeanwhile");
        QTest::addColumn<QList<qint64>>("playing"); // filled with the child's id
        QTest::newRow("still under way") << false << QList<qint64>{1};
        QTest::newRow("ended meanwhile") << true << QList<qint64>{};
    }
    void drillUnderWayIsToldWhenTheServerIsBack()
    {
        QFETCH(bool, endedMeanwhile);
        QFETCH(QList<qint64>, playing);
        for (qint64 &child : playing)
            child = m_child;
        ServerBackOnExit serverBack;
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);
        if (endedMeanwhile) { // started with the server there: told at once
            session.setPlaying(m_child);
            QTRY_COMPARE_WITH_TIMEOUT(ClassStore(m_database).childrenPlaying(), QList<qint64>{m_child}, Patience);
        }

        QVERIFY(TestDatabase::control("stop"));
        session.setPlaying(endedMeanwhile ? std::nullopt : std::optional<qint64>(m_child));
        QTRY_VERIFY_WITH_TIMEOUT(!session.reachable(), Patience);
        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(session.reachable(), Patience);
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(m_database).childrenPlaying(), playing, Patience);
    }

    // A drill ended while the server is stopped waits on disk, is said to wait, and reaches the
    // server once when it is back.
    void drillEndedWhileTheServerIsStoppedArrivesOnce()
    {
        ServerBackOnExit serverBack;
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);
        QCOMPARE(session.children(), QList<records::Child>({{m_child, "はなこ", {}}}));

        QVERIFY(TestDatabase::control("stop"));
        session.addDrill(m_child, drillOn(1, 61000));
        const QUuid id = session.lastDrillId();
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList({id.toString(QUuid::WithoutBraces) + ".json"}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.reachable(), Patience);
        QCOMPARE(session.waitingCount(), 1);
        // The window shows it meanwhile, as the child's last drill.
        QCOMPARE(session.summary(m_child, 2, 0).count, 1);
        QCOMPARE(session.summary(m_child, 2, 0).last->result.durationMs, 61000);

        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(session.waitingCount() == 0, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(session.reachable(), Patience);
        QCOMPARE(rowsWithUuid(m_database, id), 1);
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList());
        QCOMPARE(session.summary(m_child, 2, 0).count, 1); // read back from the server, not twice
        QCOMPARE(ClassStore(m_database).history(m_child).front().result.missed, QList<records::Fact>({{7, 8, 56}}));
    }

    // A paper drill with its sheet goes through the outbox like any drill, and the settings set
    // while the server is away are shown at once, reach it when it is back, and are there for
    // the class's other computers; a read of the class taken before they arrived undoes nothing.
    void paperDrillAndSettingsReachTheServer()
    {
        ServerBackOnExit serverBack;
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);
        QVERIFY(TestDatabase::control("stop"));
        DrillResult paper = drillOn(2, 75000);
        paper.seed = 4242;
        paper.paper = true;
        session.addDrill(m_child, paper);
        session.setChildSettings(m_child, {true});
        session.setModeSetting(m_child, 2, 0, {80000, 4242u});
        QCOMPARE(session.childSettings(m_child).hideTime, true);
        QCOMPARE(session.modeSetting(m_child, 2, 0), records::ModeSetting({80000, 4242u}));
        QTRY_VERIFY_WITH_TIMEOUT(!session.reachable(), Patience);
        QCOMPARE(session.modeSetting(m_child, 2, 0), records::ModeSetting({80000, 4242u}));

        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(session.waitingCount() == 0 && session.reachable(), Patience);
        ClassStore server(m_database);
        QTRY_COMPARE_WITH_TIMEOUT(server.modeSetting(m_child, 2, 0), records::ModeSetting({80000, 4242u}), Patience);
        QCOMPARE(server.childSettings(m_child).hideTime, true);
        const records::StoredDrill filed = server.history(m_child).front();
        QCOMPARE(filed.result.seed, std::optional<std::uint32_t>(4242));
        QVERIFY(filed.result.paper);

        session.setModeSetting(m_child, 2, 0, {}); // cleared, sent, and read back so
        QTRY_COMPARE_WITH_TIMEOUT(server.modeSetting(m_child, 2, 0), records::ModeSetting(), Patience);
        QCOMPARE(session.modeSetting(m_child, 2, 0), records::ModeSetting());

        QTemporaryDir otherOutbox;
        ClassSession otherComputer(m_database, otherOutbox.path(), AsTheProgram, Soon);
        otherComputer.setLastUsedChild(m_child); // its figures shown there
        QTRY_VERIFY_WITH_TIMEOUT(otherComputer.hasReadDrillsOf(m_child), Patience);
        QCOMPARE(otherComputer.childSettings(m_child).hideTime, true);
        QCOMPARE(otherComputer.summary(m_child, 2, 0).last->result.seed, std::optional<std::uint32_t>(4242));
        QCOMPARE(otherComputer.dailyBests(m_child, 2, 0).front().paper, true);
    }

    // Killed (SIGKILL) with a drill in the outbox: the next start sends it, once.
    void drillOfAKilledProgramArrivesOnce()
    {
        ServerBackOnExit serverBack;
        QVERIFY(TestDatabase::control("stop"));
        QProcess pupil;
        pupil.start(QStringLiteral(CLASS_PUPIL), {m_database, m_outbox->path(), QString::number(m_child), "1", "--stay"});
        QTRY_VERIFY_WITH_TIMEOUT(pupil.canReadLine() || pupil.state() == QProcess::NotRunning, Patience);
        const QUuid id = QUuid::fromString(QString::fromLatin1(pupil.readLine()).trimmed());
        QVERIFY(!id.isNull());
        ::kill(pupil.processId(), SIGKILL);
        QVERIFY(pupil.waitForFinished(Patience));
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList({id.toString(QUuid::WithoutBraces) + ".json"}));

        QVERIFY(TestDatabase::control("start"));
        QProcess next; // files nothing new: only sends what waits
        next.start(QStringLiteral(CLASS_PUPIL), {m_database, m_outbox->path(), QString::number(m_child), "0"});
        QVERIFY(next.waitForFinished(Patience));
        QCOMPARE(next.exitCode(), 0);
        QCOMPARE(rowsWithUuid(m_database, id), 1);
        QCOMPARE(TestDatabase::value(m_database, "SELECT count(*) FROM drills").toInt(), 1);
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList());
    }

    // Killed between the server's COMMIT and the removal of the file: sent again, kept once.
    void drillSentBeforeAKillIsKeptOnce()
    {
        const QUuid id = QUuid::createUuid();
        ClassStore(m_database).addDrill(m_child, drillOn(1, 62000), id);
        QVERIFY(records::Outbox(m_outbox->path()).put({id, {m_child, drillOn(1, 62000)}}).isEmpty());
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        QCOMPARE(session.waitingCount(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(session.waitingCount() == 0, Patience);
        QCOMPARE(rowsWithUuid(m_database, id), 1);
        QCOMPARE(session.history(m_child).size(), 1);
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList());
    }

    // A wrong password is said, and the drill is kept for when the login is right.
    void wrongPasswordLosesNothing()
    {
        const QString role = QStringLiteral("pupil_pw_%1").arg(QCoreApplication::applicationPid());
        QVERIFY(TestDatabase::exec(TestDatabase::server(), QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right'").arg(role)));
        for (const QString &grant : ClassStore::grants(role, role))
            QVERIFY(TestDatabase::exec(m_database, grant));
        const QString hba = TestDatabase::value(TestDatabase::server(), "SHOW hba_file").toString();
        QFile file(hba);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rules = file.readAll();
        file.close();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("local all " + role.toUtf8() + " scram-sha-256\n" + rules);
        file.close();
        QVERIFY(TestDatabase::exec(TestDatabase::server(), "SELECT pg_reload_conf()"));

        QUuid id;
        {
            // In whole on standard error, once, and without the password; a short line for a screen.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "^pelmora: (?!.*wrong).*password authentication failed")));
            ClassSession session(m_database + QStringLiteral(" user=%1 password=wrong").arg(role), m_outbox->path(), AsTheProgram, Soon);
            session.addDrill(m_child, drillOn(2, 63000));
            id = session.lastDrillId();
            QTRY_VERIFY_WITH_TIMEOUT(!session.reachable(), Patience);
            QVERIFY2(session.problem().contains("password authentication failed"), qPrintable(session.problem()));
            QVERIFY(!session.problem().contains("wrong"));
            QCOMPARE(session.problemSummary(), QStringLiteral("クラスの サーバーに つながりません"));
            QCOMPARE(session.waitingCount(), 1);
        }
        QCOMPARE(rowsWithUuid(m_database, id), 0);
        ClassSession right(m_database + QStringLiteral(" user=%1 password=right").arg(role), m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(right.waitingCount() == 0 && right.hasRead(), Patience);
        QCOMPARE(rowsWithUuid(m_database, id), 1);
    }

    // A server that takes the connection and never answers: the thread that made the session
    // goes on handling its events all the while, and filing a drill does not wait either.
    void windowThreadNeverWaitsForTheServer()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        int ticks = 0;
        QTimer tick;
        tick.setInterval(10);
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start();
        int ticksWhenToldOfIt = -1;
        {
            // libpq's shortest timeout, for the worker's connection and then its listener's.
            ClassSession session(QStringLiteral("host=127.0.0.1 port=%1 user=p dbname=p connect_timeout=2").arg(silent.serverPort()),
                                 m_outbox->path(), AsTheProgram, Soon);
            connect(&session, &ClassSession::connectionChanged, this, [&] {
                if (!session.reachable() && ticksWhenToldOfIt < 0)
                    ticksWhenToldOfIt = ticks;
            });
            session.addDrill(m_child, drillOn(3, 64000));
            QCOMPARE(session.waitingCount(), 1); // filed at once, before any answer
            QTRY_VERIFY_WITH_TIMEOUT(ticksWhenToldOfIt >= 0, Patience);
            QVERIFY2(session.problem().contains("timeout"), qPrintable(session.problem()));
        }
        // The connect timeout is seconds long; the 10 ms timer ran through it.
        QVERIFY2(ticksWhenToldOfIt > 20, qPrintable(QString::number(ticksWhenToldOfIt)));
        QCOMPARE(outboxFiles(m_outbox->path()).size(), 1);
    }

    // The teacher's login adds a name and it is chosen once read back; a pupil's cannot.
    void onlyTheTeacherChangesTheNames()
    {
        ClassSession teacher(m_database, m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(teacher.hasRead(), Patience);
        QVERIFY(teacher.canChangeChildren());
        qint64 jiro = 0;
        teacher.addChild("じろう", [&](qint64 id) { jiro = id; }); // told once it is read back
        QCOMPARE(jiro, 0);
        QTRY_VERIFY_WITH_TIMEOUT(jiro != 0, Patience);
        QCOMPARE(teacher.children().size(), 2);
        QCOMPARE(teacher.children().back().id, jiro);
        bool deleted = false;
        teacher.deleteChild(jiro, [&] { deleted = true; });
        QCOMPARE(teacher.children().size(), 1); // at once
        QVERIFY(!deleted);
        QTRY_VERIFY_WITH_TIMEOUT(deleted, Patience);
        QCOMPARE(ClassStore(m_database).children().size(), 1); // told once the server has it

        const QString role = QStringLiteral("pupil_names_%1").arg(QCoreApplication::applicationPid());
        for (const QString &made : {role, role + "_teacher"})
            QVERIFY(TestDatabase::exec(m_database, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(made)));
        for (const QString &grant : ClassStore::grants(role + "_teacher", role))
            QVERIFY(TestDatabase::exec(m_database, grant));
        QTemporaryDir pupilOutbox;
        ClassSession pupil(m_database + QStringLiteral(" options='-c role=%1'").arg(role), pupilOutbox.path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(pupil.hasRead(), Patience);
        QVERIFY(!pupil.canChangeChildren());
        for (const auto &change : std::initializer_list<std::function<void()>>{
                 [&] { pupil.addChild("さぶろう", {}); }, [&] { pupil.deleteChild(m_child, {}); }}) {
            try {
                change();
                QFAIL("a pupil changed the names");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::NotPermitted);
            }
        }
        pupil.addDrill(m_child, drillOn(4, 65000));
        QTRY_VERIFY_WITH_TIMEOUT(pupil.waitingCount() == 0, Patience);
        QCOMPARE(rowsWithUuid(m_database, pupil.lastDrillId()), 1);
    }

    // The teacher's changes of the names asked just before the window closes are still made.
    void namesChangedAtTheCloseAreMade()
    {
        const qint64 jiro = ClassStore(m_database).addChild("じろう");
        {
            ClassSession teacher(m_database, m_outbox->path(), NeverUnasked, Soon);
            QTRY_VERIFY_WITH_TIMEOUT(teacher.hasRead() && teacher.canChangeChildren(), Patience);
            teacher.deleteChild(jiro, {});
            teacher.addChild("さぶろう", {});
        }
        QStringList names;
        for (const records::Child &child : ClassStore(m_database).children())
            names << child.name;
        QCOMPARE(names, QStringList({"はなこ", "さぶろう"}));
    }

    // A change of the names asked while the server is stopped is made once it is back, and told
    // then; the child stays off the list meanwhile, whatever is read.
    void namesChangedWhileTheServerIsAwayAreMadeWhenItIsBack()
    {
        ServerBackOnExit serverBack;
        const qint64 jiro = ClassStore(m_database).addChild("じろう");
        ClassSession teacher(m_database, m_outbox->path(), AsTheProgram, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(teacher.hasRead() && teacher.canChangeChildren(), Patience);
        QVERIFY(TestDatabase::control("stop"));
        bool deleted = false;
        qint64 saburo = 0;
        teacher.deleteChild(jiro, [&] { deleted = true; });
        teacher.addChild("さぶろう", [&](qint64 id) { saburo = id; });
        QTRY_VERIFY_WITH_TIMEOUT(!teacher.reachable(), Patience);
        QVERIFY(!deleted);
        QCOMPARE(teacher.children().size(), 1);

        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(deleted && saburo != 0, Patience);
        QStringList names;
        for (const records::Child &child : ClassStore(m_database).children())
            names << child.name;
        QCOMPARE(names, QStringList({"はなこ", "さぶろう"}));
        QCOMPARE(teacher.children().size(), 2);
    }

    // Another computer's drill (another process) shows at once through the server's notice:
    // the class is not read unasked for ten minutes here, so nothing else can bring it.
    void drillOfAnotherComputerIsHeard()
    {
        ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
        session.setLastUsedChild(m_child); // the child at this computer
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead() && session.listening(), Patience);
        QList<int> drillsWhenChanged;
        connect(&session, &ClassSession::changed, this, [&] { drillsWhenChanged.append(session.summary(m_child, 2, 0).count); });

        QTemporaryDir otherOutbox;
        QProcess otherComputer;
        otherComputer.start(QStringLiteral(CLASS_PUPIL), {m_database, otherOutbox.path(), QString::number(m_child), "1"});
        QVERIFY(otherComputer.waitForFinished(Patience));
        QCOMPARE(otherComputer.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(drillsWhenChanged.contains(1), Patience);
        QCOMPARE(session.history(m_child).front().result.missed, QList<records::Fact>({{7, 8, 56}}));
    }

    // What the server tells of is read at once when it concerns the child chosen on this
    // computer or the class as a whole (its names, anyone's settings): the class is not read
    // unasked for ten minutes here, so only the notice explains the read.
    void noticesThatConcernThisComputerAreRead_data()
    {
        QTest::addColumn<QString>("change"); // SQL; %1 the chosen child, %2 another
        QTest::newRow("a drill of the chosen child") << insertDrillOf("%1");
        QTest::newRow("the class as a whole") << "NOTIFY pelmora_drills, ''";
        QTest::newRow("a name added") << "INSERT INTO children (name) VALUES ('さくら')";
        QTest::newRow("a name changed") << "UPDATE children SET name = 'ゆい' WHERE id = %2";
        QTest::newRow("a name deleted") << "DELETE FROM children WHERE id = %2";
        QTest::newRow("a numbered roster") << "UPDATE children SET pupil_number = id";
        QTest::newRow("another child's settings") << "INSERT INTO child_settings (child_id, hide_time) VALUES (%2, true)";
        QTest::newRow("another child's target time")
            << "INSERT INTO mode_settings (child_id, operation, level, target_ms) VALUES (%2, 2, 0, 80000)";
    }
    void noticesThatConcernThisComputerAreRead()
    {
        QFETCH(QString, change);
        const qint64 other = ClassStore(m_database).addChild("じろう");
        ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
        session.setLastUsedChild(m_child);
        int reads = 0;
        readsCounted(session, reads);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(TestDatabase::exec(m_database, filled(change, m_child, other)));
        QTRY_VERIFY_WITH_TIMEOUT(reads > 0, Patience);
        ClassStore server(m_database);
        QCOMPARE(session.children(), server.children());
        QCOMPARE(session.drillCount(m_child), server.drillCount(m_child));
        QCOMPARE(session.childSettings(other).hideTime, server.childSettings(other).hideTime);
        QCOMPARE(session.modeSetting(other, 2, 0), server.modeSetting(other, 2, 0));
    }

    // Another child's drill, and a notice whose payload is no child's id (anyone may NOTIFY), are
    // left to the fallback read: the chosen child's drill after them is the one read.
    void noticesOfOthersAreNotRead_data()
    {
        QTest::addColumn<QString>("notice"); // SQL; %1 the chosen child, %2 another
        QTest::newRow("a drill of another child") << insertDrillOf("%2");
        QTest::newRow("a word") << "NOTIFY pelmora_drills, 'everyone'";
        QTest::newRow("an id and more") << "NOTIFY pelmora_drills, '%1;'";
        QTest::newRow("a negative id") << "NOTIFY pelmora_drills, '-%1'";
        QTest::newRow("zero") << "NOTIFY pelmora_drills, '0'";
        QTest::newRow("too large") << "NOTIFY pelmora_drills, '99999999999999999999'";
    }
    void noticesOfOthersAreNotRead()
    {
        QFETCH(QString, notice);
        const qint64 other = ClassStore(m_database).addChild("じろう");
        ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
        session.setLastUsedChild(m_child);
        int reads = 0;
        readsCounted(session, reads);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(TestDatabase::exec(m_database, filled(notice, m_child, other)));
        // Time for a wrong read to happen on its own, apart from the barrier's: the worker reads
        // for notices at most every 250 ms. The result does not depend on this wait.
        QTest::qWait(600);
        QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(m_child))));
        const qint64 filed = ClassStore(m_database).drillCount(m_child);
        QTRY_COMPARE_WITH_TIMEOUT(session.drillCount(m_child), filed, Patience);
        QCOMPARE(reads, 1);
    }

    // Another child chosen on this computer has the class read at once, so that its figures are
    // fresh; the same child chosen again reads nothing. The next session on this computer knows
    // the child chosen here.
    void choosingAnotherChildReadsAtOnce()
    {
        const qint64 other = ClassStore(m_database).addChild("じろう");
        {
            ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
            session.setLastUsedChild(m_child);
            int reads = 0;
            readsCounted(session, reads);
            if (QTest::currentTestFailed())
                return;
            session.setLastUsedChild(other);
            QTRY_COMPARE_WITH_TIMEOUT(reads, 1, Patience);
            session.setLastUsedChild(other);
            QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(other))));
            QTRY_COMPARE_WITH_TIMEOUT(session.drillCount(other), 1, Patience);
            QCOMPARE(reads, 2);
            session.setLastUsedChild(m_child);
        }
        ClassSession next(m_database, m_outbox->path(), NeverUnasked, Soon);
        int reads = 0;
        readsCounted(next, reads); // hears the drill of the child chosen before
    }

    // The teacher's start reaches a pupil's computer with its mode and sheet, once. A notice
    // without its row, of a start over a minute old, with a payload that is no id, or sent
    // again, starts nothing: the start after them is the next one heard.
    void teachersStartReachesAPupilOnce()
    {
        const QString role = QStringLiteral("pupil_start_%1").arg(QCoreApplication::applicationPid());
        for (const QString &made : {role, role + "_teacher"})
            QVERIFY(TestDatabase::exec(m_database, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(made)));
        for (const QString &grant : ClassStore::grants(role + "_teacher", role))
            QVERIFY(TestDatabase::exec(m_database, grant));
        ClassSession pupil(m_database + QStringLiteral(" options='-c role=%1'").arg(role), m_outbox->path(), AsTheProgram, Soon);
        QStringList heard;
        connect(&pupil, &ClassSession::startRequested, this, [&](int operation, int level, std::optional<std::uint32_t> sheet) {
            heard.append(QStringLiteral("%1 %2 %3").arg(operation).arg(level).arg(sheet ? QString::number(*sheet) : "-"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(pupil.listening(), Patience);

        ClassStore teacher(m_database);
        teacher.startForEveryone(1, 1, 4242u);
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList({"1 1 4242"}), Patience);
        const qint64 first = TestDatabase::value(m_database, "SELECT max(id) FROM class_starts").toLongLong();

        QVERIFY(TestDatabase::exec(m_database, "NOTIFY pelmora_start, '999'"));
        QVERIFY(TestDatabase::exec(m_database, "NOTIFY pelmora_start, 'now'"));
        QVERIFY(TestDatabase::exec(m_database, "INSERT INTO class_starts (operation, level, started_at)"
                                               " VALUES (2, 0, now() - interval '2 minutes')"));
        QVERIFY(TestDatabase::exec(m_database, QStringLiteral("NOTIFY pelmora_start, '%1'").arg(first)));
        teacher.startForEveryone(0, 0, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), 2, Patience);
        QCOMPARE(heard, QStringList({"1 1 4242", "0 0 -"}));
    }

    // A drill the server takes as none that can be (a child who left the screen for two hours) is
    // kept apart on disk, and the drills after it are sent: it does not hold up the outbox.
    void drillTheServerRefusesHoldsUpNoOther()
    {
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        session.addDrill(m_child, drillOn(1, 2 * 3600 * 1000));
        const QUuid refused = session.lastDrillId();
        session.addDrill(m_child, drillOn(2, 62000));
        const QUuid sound = session.lastDrillId();
        QTRY_COMPARE_WITH_TIMEOUT(session.waitingCount(), 0, Patience);
        QCOMPARE(rowsWithUuid(m_database, sound), 1);
        QCOMPARE(rowsWithUuid(m_database, refused), 0);
        QVERIFY(QFile::exists(m_outbox->path() + "/" + refused.toString(QUuid::WithoutBraces) + ".gone"));
        QCOMPARE(outboxFiles(m_outbox->path()), QStringList());
        QVERIFY(session.reachable());
    }

    // A pupil's login sends notices of starts that are not there yet (anyone may NOTIFY): the
    // teacher's next start, whose id one of them named, still reaches the pupils, once.
    void forgedStartNoticesHoldBackNoStart()
    {
        QString printed, errors;
        QTextStream out(&printed), err(&errors);
        QCOMPARE(records::runClassSetup(m_database, out, err), 0);
        const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(m_database, printed);
        QVERIFY(!logins.pupil.isEmpty());
        ClassSession pupil(logins.pupil, m_outbox->path(), AsTheProgram, Soon);
        QStringList heard;
        connect(&pupil, &ClassSession::startRequested, this, [&](int operation, int level, std::optional<std::uint32_t> sheet) {
            heard.append(QStringLiteral("%1 %2 %3").arg(operation).arg(level).arg(sheet ? QString::number(*sheet) : "-"));
        });
        QTRY_VERIFY_WITH_TIMEOUT(pupil.hasRead() && pupil.listening(), Patience);
        int reads = 0;
        connect(&pupil, &ClassSession::changed, this, [&] { ++reads; });
        // The forged starts, then a change of the class: read once every notice before it is taken.
        QVERIFY(TestDatabase::exec(logins.pupil, "DO $$BEGIN FOR i IN 1..50 LOOP PERFORM pg_notify('pelmora_start', i::text);"
                                                 " END LOOP; PERFORM pg_notify('pelmora_drills', ''); END$$"));
        QTRY_VERIFY_WITH_TIMEOUT(reads > 0, Patience);
        QCOMPARE(heard, QStringList());

        ClassStore(logins.teacher).startForEveryone(1, 0, 7u);
        QTRY_COMPARE_WITH_TIMEOUT(heard, QStringList({"1 0 7"}), Patience);
        QCOMPARE(TestDatabase::value(m_database, "SELECT max(id) FROM class_starts").toInt(), 1); // a forged id's
        QVERIFY(TestDatabase::exec(logins.pupil, "NOTIFY pelmora_start, '1'")); // heard again: not started again
        QVERIFY(TestDatabase::exec(logins.pupil, "NOTIFY pelmora_drills"));
        const int readsBefore = reads;
        QTRY_VERIFY_WITH_TIMEOUT(reads > readsBefore, Patience);
        QCOMPARE(heard, QStringList({"1 0 7"}));
    }

    // The server stopped and started again: the session hears it is gone, listens again once it
    // is back, and hears the next start.
    void listeningComesBackWithTheServer()
    {
        ServerBackOnExit serverBack;
        ClassSession session(m_database, m_outbox->path(), AsTheProgram, Soon);
        QList<bool> told;
        connect(&session, &ClassSession::listeningChanged, this, [&](bool listening) { told.append(listening); });
        QTRY_VERIFY_WITH_TIMEOUT(session.listening(), Patience);
        QVERIFY(TestDatabase::control("stop"));
        QTRY_VERIFY_WITH_TIMEOUT(!session.listening(), Patience);
        QVERIFY(TestDatabase::control("start"));
        QTRY_VERIFY_WITH_TIMEOUT(session.listening(), Patience);
        QCOMPARE(told, QList<bool>({true, false, true}));

        int starts = 0;
        connect(&session, &ClassSession::startRequested, this, [&] { ++starts; });
        ClassStore(m_database).startForEveryone(2, 0, std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(starts, 1, Patience);
    }

    // A notice of the chosen child's drill reads that child's new drills, not the class: counted
    // by the server in rows, with another child's long past there to be read by mistake.
    void noticeReadsOnlyTheChosenChildsNewDrills()
    {
        const qint64 other = ClassStore(m_database).addChild("じろう");
        QVERIFY(TestDatabase::exec(m_database, pastOf(other, 300)));
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
        session.setLastUsedChild(m_child);
        session.setLastUsedChild(other); // its past read once, by child
        QTRY_VERIFY_WITH_TIMEOUT(session.hasReadDrillsOf(other), Patience);
        session.setLastUsedChild(m_child);
        int reads = 0;
        readsCounted(session, reads);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(session.drillCount(other), 300);

        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(m_child))));
        QTRY_COMPARE_WITH_TIMEOUT(session.drillCount(m_child), 2, Patience);
        const query_plans::DrillReads counted = query_plans::drillReads(m_database);
        QVERIFY2(!counted.statements.isEmpty(), "the server counted no read");
        QVERIFY2(counted.rows <= 2, qPrintable(QString::number(counted.rows) + " rows: " + counted.statements.join(" | ")));
        QCOMPARE(session.drillCount(other), 300);
        QCOMPARE(session.history(other).back().result.missed, QList<records::Fact>({{7, 8, 56}}));
    }

    // A pupil's computer starts by reading the names, the settings and the chosen child's drills,
    // not the class's whole past: counted by the server in rows, with another child's long past
    // there to be read by mistake. That child's drills are read once it is chosen.
    void startReadsOnlyTheChosenChild()
    {
        const qint64 other = ClassStore(m_database).addChild("じろう");
        QVERIFY(TestDatabase::exec(m_database, pastOf(other, 300)));
        QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(m_child))));
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        {
            ClassSession before(m_database, m_outbox->path(), NeverUnasked, Soon);
            before.setLastUsedChild(m_child); // kept on this computer for its next start
        }
        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        ClassSession session(m_database, m_outbox->path(), NeverUnasked, Soon);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasReadDrillsOf(m_child), Patience);
        QCOMPARE(session.drillCount(m_child), 1);
        QCOMPARE(session.children().size(), 2);
        const query_plans::DrillReads counted = query_plans::drillReads(m_database);
        QVERIFY2(!counted.statements.isEmpty(), "the server counted no read");
        QVERIFY2(counted.rows <= 1, qPrintable(QString::number(counted.rows) + " rows: " + counted.statements.join(" | ")));
        QVERIFY(!session.hasReadDrillsOf(other));

        session.setLastUsedChild(other);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasReadDrillsOf(other), Patience);
        QCOMPARE(session.drillCount(other), 300);
        QCOMPARE(session.history(other).back().result.missed, QList<records::Fact>({{7, 8, 56}}));
        QCOMPARE(session.drillCount(m_child), 1); // still known
    }

    // Whatever a refresh runs after the first read (a notice of the chosen child's drill, of the
    // class as a whole, the fallback read, another child chosen) reads the drills and their
    // missed facts only through an index, by child, from the ids already read on.
    void refreshesReadThroughBoundedIndexes()
    {
        const qint64 other = ClassStore(m_database).addChild("じろう");
        QVERIFY(TestDatabase::exec(m_database, pastOf(other, 50)));
        QVERIFY(TestDatabase::exec(m_database, "CREATE EXTENSION IF NOT EXISTS pg_stat_statements"));
        ClassSession session(m_database, m_outbox->path(), {500, 500}, Soon);
        session.setLastUsedChild(m_child);
        int reads = 0;
        readsCounted(session, reads);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(TestDatabase::exec(m_database, "SELECT pg_stat_statements_reset()"));
        QVERIFY(TestDatabase::exec(m_database, insertDrillOf(QString::number(m_child))));
        QTRY_COMPARE_WITH_TIMEOUT(session.drillCount(m_child), 2, Patience);
        QVERIFY(TestDatabase::exec(m_database, "NOTIFY pelmora_drills, ''"));
        const int readsBefore = reads;
        QTRY_VERIFY_WITH_TIMEOUT(reads >= readsBefore + 2, Patience); // the notice's, then the fallback's
        session.setLastUsedChild(other);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasReadDrillsOf(other), Patience);
        QCOMPARE(session.drillCount(other), 50);
        const query_plans::DrillReads counted = query_plans::drillReads(m_database);
        QVERIFY2(!counted.statements.isEmpty(), "the server counted no read");
        for (const QString &statement : counted.statements) {
            const QJsonObject plan = query_plans::genericPlan(m_database, statement);
            QVERIFY2(!plan.isEmpty(), qPrintable(statement));
            const QStringList unbounded = query_plans::unboundedScans(plan, query_plans::ByIds);
            QVERIFY2(unbounded.isEmpty(), qPrintable(statement + ": " + unbounded.join(", ")));
        }
    }

    // The names last read are there at the next start, before the server answers, or without it.
    // The outbox is used only when it is this user's own, private folder in folders nobody else
    // can change: one another user made first (as under /var/tmp) gets no drill and no names, and
    // a drill planted there is never sent under this user's login.
    void outboxOfAnotherUserIsRefused_data()
    {
        QTest::addColumn<QString>("made"); // in the shared folder, before the program starts
        QTest::addColumn<QString>("outbox");
        QTest::addColumn<bool>("refused");
        QTest::newRow("made by us") << "" << "pelmora-x/outbox/class" << false;
        QTest::newRow("another user's, open to all, a drill planted")
            << "chown nobody pelmora-x pelmora-x/outbox pelmora-x/outbox/class && chmod 0777 pelmora-x pelmora-x/outbox"
               " pelmora-x/outbox/class" << "pelmora-x/outbox/class" << true;
        QTest::newRow("another user's folder above ours")
            << "chown nobody pelmora-x && chmod 0777 pelmora-x && chmod 0700 pelmora-x/outbox pelmora-x/outbox/class"
            << "pelmora-x/outbox/class" << true;
        QTest::newRow("ours, open to others") << "chmod 0777 pelmora-x/outbox/class" << "pelmora-x/outbox/class" << true;
        QTest::newRow("ours, open to the group") << "chmod 0770 pelmora-x/outbox/class" << "pelmora-x/outbox/class" << true;
        QTest::newRow("ours, readable by others, as older versions made it")
            << "chmod 0755 pelmora-x/outbox/class" << "pelmora-x/outbox/class" << false;
        QTest::newRow("ours, above it open to all") << "chmod 0777 pelmora-x/outbox && chmod 0700 pelmora-x/outbox/class"
                                                    << "pelmora-x/outbox/class" << true;
        QTest::newRow("ours, above it open to the group, as with a group per user")
            << "chmod 0775 pelmora-x/outbox && chmod 0700 pelmora-x/outbox/class" << "pelmora-x/outbox/class" << false;
        QTest::newRow("a link to our own folder")
            << "chmod 0700 pelmora-x/outbox/class && ln -s outbox/class pelmora-x/link" << "pelmora-x/link" << true;
    }
    void outboxOfAnotherUserIsRefused()
    {
        QFETCH(QString, made);
        QFETCH(QString, outbox);
        QFETCH(bool, refused);
        QTemporaryDir shared;
        const QDir folder(shared.path());
        const QUuid planted = QUuid::createUuid(); // by another user, where the folder is not ours
        if (!made.isEmpty()) {
            QVERIFY(folder.mkpath("pelmora-x/outbox/class"));
            QFile drill(folder.filePath("pelmora-x/outbox/class/" + planted.toString(QUuid::WithoutBraces) + ".json"));
            QVERIFY(drill.open(QIODevice::WriteOnly));
            QJsonObject object = records::toJson({m_child, drillOn(2, 1000)});
            object.insert("uuid", planted.toString(QUuid::WithoutBraces));
            drill.write(QJsonDocument(object).toJson());
            drill.close();
            QProcess shell;
            shell.setWorkingDirectory(shared.path());
            shell.start("sh", {"-c", made});
            QVERIFY(shell.waitForFinished());
            if (shell.exitCode() != 0)
                QSKIP("files of another user cannot be made here (not root)");
        }
        const QString path = folder.filePath(outbox);
        ClassSession session(m_database, path);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);
        try {
            session.addDrill(m_child, drillOn(1, 61000));
            QVERIFY(!refused);
            // With the drill left in our own folder (by an earlier run, then), which is ours to send.
            QTRY_COMPARE_WITH_TIMEOUT(ClassStore(m_database).drillCount(m_child), made.isEmpty() ? 1 : 2, Patience);
            // Made by us, or taken by us: mode 0700.
            const QStringList ours = made.isEmpty() ? QStringList{"pelmora-x", "pelmora-x/outbox", "pelmora-x/outbox/class"}
                                                    : QStringList{"pelmora-x/outbox/class"};
            for (const QString &madeByUs : ours)
                QVERIFY2(!(QFileInfo(folder.filePath(madeByUs)).permissions()
                           & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                              | QFile::WriteOther | QFile::ExeOther)),
                         qPrintable(madeByUs));
        } catch (const StoreError &error) {
            QVERIFY2(refused, qPrintable(store_texts::message(error)));
            QVERIFY2(store_texts::message(error).contains(shared.path()), qPrintable(store_texts::message(error)));
            QCOMPARE(session.waitingCount(), 0);
            QVERIFY(!QFile::exists(path + "/children.json")); // the names go to nobody else
        }
        session.setLastUsedChild(m_child);
        QVERIFY(!QFile::exists(path + "/children.json") || !refused);
        QCOMPARE(rowsWithUuid(m_database, planted), refused || made.isEmpty() ? 0 : 1);
    }

    // A pupil's computer with its clock wrong: the server's clock is measured as the worker
    // connects, and a drill played here is filed at its moment by the server's; a drill that
    // waited in the outbox, and a paper drill with its given date, keep their own.
    void drillsAreFiledByTheServersClock_data()
    {
        QTest::addColumn<qint64>("shiftMs"); // of this computer's clock against the real time
        QTest::addColumn<bool>("corrected");
        QTest::newRow("a day slow") << qint64(-24 * 3600 * 1000) << true;
        QTest::newRow("three hours fast") << qint64(3 * 3600 * 1000) << true;
        QTest::newRow("right to the second") << qint64(0) << false;
    }
    void drillsAreFiledByTheServersClock()
    {
        QFETCH(qint64, shiftMs);
        QFETCH(bool, corrected);
        ManualClock clock(QDateTime::currentDateTime().addMSecs(shiftMs));
        // Kept by an earlier run, whose moment is its own.
        const QUuid waited = QUuid::createUuid();
        const DrillResult waitedDrill = drillOn(2, 50000);
        QVERIFY(records::Outbox(m_outbox->path()).put({waited, {m_child, waitedDrill}}).isEmpty());
        ClassSession session(m_database, m_outbox->path(), clock);
        QTRY_VERIFY_WITH_TIMEOUT(session.hasRead(), Patience);

        DrillResult played = drillOn(1, 61000);
        played.finishedAt = clock.now();
        session.addDrill(m_child, played);
        const QUuid playedId = session.lastDrillId();
        DrillResult paper = drillOn(3, 70000);
        paper.paper = true;
        session.addDrill(m_child, paper);
        const QUuid paperId = session.lastDrillId();
        QTRY_COMPARE_WITH_TIMEOUT(ClassStore(m_database).drillCount(m_child), 3, Patience);

        const auto filedAt = [&](const QUuid &id) {
            return TestDatabase::value(m_database, QStringLiteral("SELECT finished_at_ms FROM drills WHERE uuid = '%1'")
                                                       .arg(id.toString(QUuid::WithoutBraces))).toLongLong();
        };
        const qint64 serverNow = TestDatabase::value(m_database, "SELECT floor(extract(epoch FROM now()) * 1000)::bigint")
                                     .toLongLong();
        const qint64 playedAt = filedAt(playedId);
        // By the server's clock, give or take the few seconds this test took; or as played.
        if (corrected)
            QVERIFY2(std::abs(playedAt - serverNow) < 10 * 60 * 1000, qPrintable(QString::number(playedAt - serverNow)));
        else
            QCOMPARE(playedAt, played.finishedAt.toMSecsSinceEpoch());
        QCOMPARE(filedAt(waited), waitedDrill.finishedAt.toMSecsSinceEpoch());
        QCOMPARE(filedAt(paperId), paper.finishedAt.toMSecsSinceEpoch());
        // Shown here as filed: the same moment the class sees.
        QCOMPARE(session.summary(m_child, 2, 0).last->result.finishedAt.toMSecsSinceEpoch(), playedAt); // the newest
    }

    void namesAreThereWhileTheServerIsAway()
    {
        ServerBackOnExit serverBack;
        {
            ClassSession first(m_database, m_outbox->path(), AsTheProgram, Soon);
            QTRY_VERIFY_WITH_TIMEOUT(first.hasRead(), Patience);
        }
        ClassStore(m_database).importRoster({{1, "けん"}, {2, "はなこ"}});
        const QList<records::Child> roster = ClassStore(m_database).children();
        QCOMPARE(roster.back(), records::Child({m_child, "はなこ", 2}));
        {
            ClassSession first(m_database, m_outbox->path(), AsTheProgram, Soon);
            QTRY_COMPARE_WITH_TIMEOUT(first.children(), roster, Patience);
            first.setLastUsedChild(m_child); // chosen on this computer
        }
        QVERIFY(TestDatabase::control("stop"));
        ClassSession second(m_database, m_outbox->path(), AsTheProgram, Soon);
        QCOMPARE(second.children(), roster); // with their numbers, in their order
        QCOMPARE(second.lastUsedChild(), std::optional<qint64>(m_child));
        second.addDrill(m_child, drillOn(5, 66000));
        QCOMPARE(second.summary(m_child, 2, 0).count, 1);
    }
};

QTEST_GUILESS_MAIN(TestClassSession)
#include "test_class_session.moc"
