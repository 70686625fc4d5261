// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The class's server itself (the private one of tests/support/run-postgres.sh): the class-setup
// command on a fresh, an older and a newer schema, the two roles' rights, a drill sent twice, and
// servers that do not answer or refuse the login.

#include "class_store/class_settings.h"
#include "class_store/class_setup.h"
#include "class_store/class_store.h"
#include "records/connection_text.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_database.h"
#include "store_texts/store_error_texts.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using records::ClassStore;
using records::DrillResult;
using records::StoreError;

Q_DECLARE_METATYPE(StoreError::Kind)

namespace {

DrillResult drillOn(int day, qint64 ms, QList<records::Fact> missed = {})
{
    return {QDateTime(QDate(2026, 11, day), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600), 2, 0, ms, 99, std::move(missed), std::nullopt, false};
}

// A drill of the child (its "duration_ms, score") with its missed facts, as any older version's
// tables take it from the database's owner.
bool fileByHand(const QString &database, qint64 child, const QString &timeAndScore, const QList<records::Fact> &missed)
{
    const qint64 drill = TestDatabase::value(database, QStringLiteral("INSERT INTO drills (uuid, child_id, finished_at_ms,"
                                                                      " utc_offset_s, operation, level, duration_ms, score)"
                                                                      " VALUES (gen_random_uuid(), %1, 1793516400000, 32400,"
                                                                      " 2, 0, %2) RETURNING id")
                                                           .arg(child).arg(timeAndScore)).toLongLong();
    int position = 0;
    for (const records::Fact &fact : missed)
        if (!TestDatabase::exec(database, QStringLiteral("INSERT INTO missed_facts VALUES (%1, %2, %3, 2, %4, %5, %6)")
                                              .arg(drill).arg(position++).arg(child).arg(fact.left).arg(fact.top).arg(fact.result)))
            return false;
    return drill > 0;
}

struct SetupRun {
    int status = -1;
    QString out, err;
};

SetupRun setUp(const QString &connection)
{
    SetupRun run;
    QTextStream out(&run.out), err(&run.err);
    run.status = records::runClassSetup(connection, out, err);
    return run;
}

} // namespace

class TestClassStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(!TestDatabase::server().isEmpty(), "run under tests/support/run-postgres.sh"); }

    // A write run on its own is done only when its COMMIT is: one failed there (here by a
    // deferred trigger, as a server stopped at that moment does) is told as the server's failure,
    // not taken as written.
    void aWriteFailedAtItsCommitIsTold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("write");
        QTest::newRow("a drill") << "drills" << 0;
        QTest::newRow("a child's settings") << "child_settings" << 1;
        QTest::newRow("a mode's setting") << "mode_settings" << 2;
        QTest::newRow("the child playing") << "drills_under_way" << 3;
    }
    void aWriteFailedAtItsCommitIsTold()
    {
        QFETCH(QString, table);
        QFETCH(int, write);
        const QString database = TestDatabase::fresh();
        QVERIFY(!database.isEmpty());
        ClassStore server(database, ClassStore::Purpose::SetUp);
        server.upgradeSchema();
        const qint64 child = server.addChild("たろう");
        QVERIFY(TestDatabase::exec(database, "CREATE FUNCTION failing_commit() RETURNS trigger LANGUAGE plpgsql AS"
                                             " $$BEGIN RAISE EXCEPTION 'commit failed' USING ERRCODE = '57P01'; END$$"));
        QVERIFY(TestDatabase::exec(database, QStringLiteral("CREATE CONSTRAINT TRIGGER commit_fails AFTER INSERT ON %1"
                                                            " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW"
                                                            " EXECUTE FUNCTION failing_commit()").arg(table)));
        const records::DrillResult drill{QDateTime(QDate(2027, 1, 3), QTime(16, 0), Qt::OffsetFromUTC, 9 * 3600),
                                         2, 0, 61000, 99, {{7, 8, 56}}, std::nullopt, false};
        try {
            switch (write) {
            case 0: server.addDrill(child, drill, QUuid::createUuid()); break;
            case 1: server.setChildSettings(child, {true}); break;
            case 2: server.setModeSetting(child, 2, 0, {30000, 7}); break;
            case 3: server.setPlaying(child, true); break;
            }
            QFAIL("taken as written");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::NoServer);
        }
        QCOMPARE(TestDatabase::value(database, QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
    }

    // The setup command on each kind of database it may meet.
    void setupCreatesUpgradesOrRefuses_data()
    {
        QTest::addColumn<int>("foundVersion"); // 0: an empty database
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("versionAfter");
        QTest::addColumn<QString>("said");
        QTest::newRow("fresh database") << 0 << 0 << ClassStore::SchemaVersion << "is ready";
        QTest::newRow("older schema") << 1 << 0 << ClassStore::SchemaVersion << "brought from schema version 1";
        QTest::newRow("before the settings") << 2 << 0 << ClassStore::SchemaVersion << "brought from schema version 2";
        QTest::newRow("before the roster") << 3 << 0 << ClassStore::SchemaVersion << "brought from schema version 3";
        QTest::newRow("before who is playing") << 4 << 0 << ClassStore::SchemaVersion << "brought from schema version 4";
        QTest::newRow("before the refresh indexes") << 6 << 0 << ClassStore::SchemaVersion << "brought from schema version 6";
        QTest::newRow("up to date") << ClassStore::SchemaVersion << 0 << ClassStore::SchemaVersion << "up to date";
        QTest::newRow("newer schema") << ClassStore::SchemaVersion + 1 << 1 << ClassStore::SchemaVersion + 1
                                      << QStringLiteral("schema version %1, this program knows %2")
                                             .arg(ClassStore::SchemaVersion + 1).arg(ClassStore::SchemaVersion);
    }
    void setupCreatesUpgradesOrRefuses()
    {
        QFETCH(int, foundVersion);
        QFETCH(int, status);
        QFETCH(int, versionAfter);
        QFETCH(QString, said);
        const QString database = TestDatabase::fresh();
        QVERIFY(!database.isEmpty());
        qint64 child = 0;
        if (foundVersion > 0) {
            ClassStore server(database, ClassStore::Purpose::SetUp);
            server.upgradeSchema(std::min(foundVersion, ClassStore::SchemaVersion));
            child = server.addChild("たろう");
            QVERIFY(fileByHand(database, child, "60000, 99", {{7, 8, 56}}));
            QVERIFY(TestDatabase::exec(database, QStringLiteral("UPDATE pelmora_schema SET version = %1").arg(foundVersion)));
        }
        const QString tablesBefore = TestDatabase::value(database, "SELECT string_agg(tablename || ':' || indexname, ',' ORDER BY indexname)"
                                                                   " FROM pg_indexes WHERE schemaname = 'public'").toString();

        const SetupRun run = setUp(database);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(said), qPrintable(run.out + run.err));
        QVERIFY2(!run.out.contains(said), qPrintable(run.out)); // the SQL alone, for psql -f
        QCOMPARE(TestDatabase::value(database, "SELECT version FROM pelmora_schema").toInt(), versionAfter);
        if (status == 0) {
            QVERIFY(run.out.contains("GRANT SELECT ON pelmora_schema, children, drills, missed_facts"));
            ClassStore store(database); // the record window's check passes
            if (child) {
                QCOMPARE(store.history(child).front().result.missed, QList<records::Fact>({{7, 8, 56}}));
                QCOMPARE(store.children(), QList<records::Child>({{child, "たろう", std::nullopt}}));
            }
            QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM pg_indexes WHERE indexname = 'drills_by_child_mode'").toInt(), 1);
        } else {
            // Refused and left exactly as it was.
            QCOMPARE(TestDatabase::value(database, "SELECT string_agg(tablename || ':' || indexname, ',' ORDER BY indexname)"
                                                   " FROM pg_indexes WHERE schemaname = 'public'").toString(), tablesBefore);
            QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills").toInt(), 1);
        }
    }

    // The record window's store does not start on a database the setup has not readied.
    void storeRefusesADatabaseNotSetUp_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<StoreError::Kind>("kind");
        QTest::newRow("no schema") << 0 << StoreError::Kind::NoClassSchema;
        QTest::newRow("older schema") << 1 << StoreError::Kind::NoClassSchema;
        QTest::newRow("newer schema") << ClassStore::SchemaVersion + 1 << StoreError::Kind::NewerSchema;
    }
    void storeRefusesADatabaseNotSetUp()
    {
        QFETCH(int, version);
        QFETCH(StoreError::Kind, kind);
        const QString database = TestDatabase::fresh();
        if (version > 0) {
            ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema(std::min(version, ClassStore::SchemaVersion));
            QVERIFY(TestDatabase::exec(database, QStringLiteral("UPDATE pelmora_schema SET version = %1").arg(version)));
        }
        try {
            ClassStore store(database);
            QFAIL("opened a database that is not ready");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), kind);
        }
    }

    // The outbox sends a drill again when it cannot know whether the server took it.
    void drillSentTwiceIsKeptOnce()
    {
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore store(database);
        const qint64 child = store.addChild("はなこ");
        const QUuid id = QUuid::createUuid();
        const qint64 first = store.addDrill(child, drillOn(1, 60000, {{7, 8, 56}, {6, 9, 54}}), id);
        ClassStore again(database); // another connection, as after a restart
        QCOMPARE(again.addDrill(child, drillOn(1, 60000, {{7, 8, 56}, {6, 9, 54}}), id), first);
        const QList<records::StoredDrill> kept = again.history(child);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.front().result.missed, QList<records::Fact>({{7, 8, 56}, {6, 9, 54}}));
        QCOMPARE(TestDatabase::value(database, QStringLiteral("SELECT count(*) FROM drills WHERE uuid = '%1'")
                                                   .arg(id.toString(QUuid::WithoutBraces))).toInt(), 1);
        QCOMPARE(TestDatabase::value(database, "SELECT paper::text || coalesce(seed::text, '-') FROM drills").toString(),
                 QString("false-"));
    }

    // The printed grants, given to two roles: the teacher keeps the names, a pupil adds drills
    // and changes and deletes nothing.
    void rolesGetTheirRights_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("teacher");
        QTest::addColumn<bool>("pupil");
        QTest::newRow("read the drills") << "SELECT count(*) FROM drills JOIN missed_facts ON drill_id = drills.id" << true << true;
        QTest::newRow("read the names") << "SELECT count(*) FROM children" << true << true;
        QTest::newRow("add a name") << "INSERT INTO children (name) VALUES ('じろう')" << true << false;
        QTest::newRow("rename") << "UPDATE children SET name = 'x'" << true << false;
        QTest::newRow("delete a name") << "DELETE FROM children WHERE name = 'ない'" << true << false;
        QTest::newRow("change a drill") << "UPDATE drills SET duration_ms = 1" << false << false;
        QTest::newRow("delete a drill")
            << "DELETE FROM drills WHERE NOT EXISTS (SELECT 1 FROM missed_facts WHERE drill_id = drills.id)" << true << false;
        QTest::newRow("delete a missed fact") << "DELETE FROM missed_facts" << true << false;
        QTest::newRow("change a missed fact") << "UPDATE missed_facts SET result = 0" << false << false;
        QTest::newRow("keep a target and a sheet")
            << "SELECT pelmora_set_mode_setting(id, 2, 0, 60000, 7) FROM children" << true << true;
        QTest::newRow("hide the running time") << "SELECT pelmora_set_child_settings(id, true) FROM children" << true << true;
        QTest::newRow("write a setting's row")
            << "INSERT INTO child_settings (child_id, hide_time) SELECT id, true FROM children" << false << false;
        QTest::newRow("move settings to another child") << "UPDATE mode_settings SET child_id = child_id" << false << false;
        QTest::newRow("lock the settings") << "LOCK TABLE child_settings IN ACCESS EXCLUSIVE MODE" << true << false;
        QTest::newRow("file a drill")
            << "SELECT is_new FROM pelmora_file_drill(gen_random_uuid(), (SELECT min(id) FROM children), 0, 32400, 2, 0,"
               " 60000, 99, NULL, false, '{{7,8,56}}')"
            << true << true;
        QTest::newRow("file a drill's row")
            << "INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level, duration_ms, score)"
               " SELECT gen_random_uuid(), id, 0, 0, 2, 0, 60000, 100 FROM children"
            << false << false;
        QTest::newRow("add a missed fact") << "INSERT INTO missed_facts SELECT drill_id, 1, child_id, 2, 6, 9, 54 FROM missed_facts"
                                           << false << false;
        QTest::newRow("read the drills set aside") << "SELECT count(*) FROM drills_set_aside" << false << false;
        QTest::newRow("delete settings") << "DELETE FROM mode_settings" << true << false;
        QTest::newRow("read the starts") << "SELECT count(*) FROM class_starts" << true << true;
        QTest::newRow("start the class") << "INSERT INTO class_starts (operation, level) VALUES (2, 0)" << true << false;
        QTest::newRow("date a start") << "UPDATE class_starts SET started_at = now()" << false << false;
        QTest::newRow("give a number") << "UPDATE children SET pupil_number = 5" << true << false;
        QTest::newRow("say a drill started") << "SELECT pelmora_set_playing(id, true) FROM children" << true << true;
        QTest::newRow("say a drill ended") << "SELECT pelmora_set_playing(id, false) FROM children" << true << true;
        QTest::newRow("write who is playing by hand")
            << "INSERT INTO drills_under_way (child_id) SELECT id FROM children" << false << false;
        QTest::newRow("lock who is playing") << "LOCK TABLE drills_under_way IN ACCESS EXCLUSIVE MODE" << false << false;
        QTest::newRow("read who is playing") << "SELECT count(*) FROM drills_under_way" << true << true;
        QTest::newRow("change the schema version") << "UPDATE pelmora_schema SET version = 9" << false << false;
        QTest::newRow("drop a table") << "DROP TABLE drills CASCADE" << false << false;
    }
    void rolesGetTheirRights()
    {
        QFETCH(QString, statement);
        QFETCH(bool, teacher);
        QFETCH(bool, pupil);
        const QString database = TestDatabase::fresh();
        QCOMPARE(setUp(database).status, 0);
        // Roles belong to the whole server: new ones for each row. The teacher's needs quoting.
        static int row = 0;
        const QString teacherRole = QStringLiteral("teacher %1-%2").arg(QCoreApplication::applicationPid()).arg(++row);
        const QString pupilRole = QStringLiteral("pupil_%1_%2").arg(QCoreApplication::applicationPid()).arg(row);
        for (const QString &role : {teacherRole, pupilRole})
            QVERIFY(TestDatabase::exec(database, QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(role)));
        for (const QString &grant : ClassStore::grants(teacherRole, pupilRole))
            QVERIFY2(TestDatabase::exec(database, grant), qPrintable(grant));
        {
            ClassStore owner(database);
            owner.addDrill(owner.addChild("たろう"), drillOn(1, 60000, {{7, 8, 56}}));
            owner.startForEveryone(2, 0, std::nullopt);
        }
        for (const auto &[role, allowed] : {std::pair{teacherRole, teacher}, std::pair{pupilRole, pupil}}) {
            QVERIFY2(TestDatabase::allowedTo(database, role, statement) == allowed, qPrintable(role));
        }
    }

    // Through the store, as the record window meets them.
    void pupilAddsDrillsButNoNames()
    {
        const QString database = TestDatabase::fresh();
        QCOMPARE(setUp(database).status, 0);
        const QString teacherRole = QStringLiteral("store_teacher_%1").arg(QCoreApplication::applicationPid());
        const QString pupilRole = QStringLiteral("store_pupil_%1").arg(QCoreApplication::applicationPid());
        for (const QString &role : {teacherRole, pupilRole})
            QVERIFY(TestDatabase::exec(database, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(role)));
        for (const QString &grant : ClassStore::grants(teacherRole, pupilRole))
            QVERIFY2(TestDatabase::exec(database, grant), qPrintable(grant));
        qint64 child = 0;
        {
            ClassStore teacher(database);
            QVERIFY(teacher.canChangeChildren());
            child = teacher.addChild("たろう");
        }
        // libpq's options: the session's role from the start, as SET ROLE would give it.
        ClassStore pupil(database + QStringLiteral(" options='-c role=%1'").arg(pupilRole));
        QVERIFY(!pupil.canChangeChildren());
        QVERIFY(pupil.addDrill(child, drillOn(1, 60000, {{7, 8, 56}})) > 0);
        QCOMPARE(pupil.history(child).size(), 1);
        for (const auto &change : std::initializer_list<std::function<void()>>{
                 [&] { pupil.addChild("じろう"); }, [&] { pupil.deleteChild(child); },
                 [&] { pupil.importRoster({{1, "たろう"}}); }, [&] { pupil.startForEveryone(2, 0, 7u); }}) {
            try {
                change();
                QFAIL("a pupil changed the names");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::NotPermitted);
            }
        }
        QCOMPARE(pupil.children(), QList<records::Child>({{child, "たろう", std::nullopt}}));
        QCOMPARE(pupil.history(child).size(), 1);
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM class_starts").toInt(), 0);
    }

    // Made-up drills, filed by a pupil's login through the store: only a drill that can have been
    // played is kept. Missed facts as "left,top,result;..." or "many:N" (N times 7×8).
    void pupilFilesOnlyDrillsThatCanBe_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("missed");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a drill as played") << 2 << 0 << qint64(60000) << 98 << "7,8,56;6,9,54" << true;
        QTest::newRow("the hardest subtraction") << 1 << 1 << qint64(3600000) << 0 << "20,20,0;29,0,29" << true;
        QTest::newRow("a hard sum") << 0 << 1 << qint64(100) << 99 << "19,9,28" << true;
        QTest::newRow("a hundred missed") << 2 << 1 << qint64(90000) << 0 << "many:100" << true;
        QTest::newRow("no time") << 2 << 0 << qint64(0) << 100 << "" << false;
        QTest::newRow("over an hour") << 2 << 0 << qint64(3600001) << 100 << "" << false;
        QTest::newRow("the longest time there is") << 2 << 0 << std::numeric_limits<qint64>::max() << 100 << "" << false;
        QTest::newRow("a score over 100") << 2 << 0 << qint64(60000) << 101 << "" << false;
        QTest::newRow("a score below 0") << 2 << 0 << qint64(60000) << -1 << "" << false;
        QTest::newRow("an operation there is not") << 3 << 0 << qint64(60000) << 100 << "" << false;
        QTest::newRow("a level there is not") << 2 << 2 << qint64(60000) << 100 << "" << false;
        QTest::newRow("a wrong result") << 2 << 0 << qint64(60000) << 99 << "7,8,57" << false;
        QTest::newRow("another operation's fact") << 0 << 0 << qint64(60000) << 99 << "7,8,56" << false;
        QTest::newRow("a difference below 0") << 1 << 1 << qint64(60000) << 99 << "10,20,-10" << false;
        QTest::newRow("numbers no drill shows") << 0 << 0 << qint64(60000) << 99 << "-2147483648,2147483647,-1" << false;
        QTest::newRow("a hundred and one missed") << 2 << 0 << qint64(60000) << 0 << "many:101" << false;
    }
    void pupilFilesOnlyDrillsThatCanBe()
    {
        QFETCH(int, operation);
        QFETCH(int, level);
        QFETCH(qint64, ms);
        QFETCH(int, score);
        QFETCH(QString, missed);
        QFETCH(bool, kept);
        const QString database = TestDatabase::fresh();
        const SetupRun run = setUp(database);
        QCOMPARE(run.status, 0);
        const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(database, run.out);
        QVERIFY(!logins.pupil.isEmpty());
        const qint64 child = ClassStore(logins.teacher).addChild("たろう");
        DrillResult drill = drillOn(1, ms);
        drill.operation = operation;
        drill.level = level;
        drill.score = score;
        if (missed.startsWith("many:"))
            drill.missed = QList<records::Fact>(missed.mid(5).toInt(), {7, 8, 56});
        else
            for (const QString &fact : missed.split(';', Qt::SkipEmptyParts))
                drill.missed.append({fact.section(',', 0, 0).toInt(), fact.section(',', 1, 1).toInt(),
                                     fact.section(',', 2, 2).toInt()});

        ClassStore pupil(logins.pupil);
        const QUuid id = QUuid::createUuid();
        try {
            bool isNew = false;
            const qint64 row = pupil.addDrill(child, drill, id, &isNew);
            QVERIFY2(kept, "a drill that cannot be was filed");
            QVERIFY(isNew);
            const DrillResult read = pupil.history(child).front().result;
            QCOMPARE(read.durationMs, drill.durationMs);
            QCOMPARE(read.score, drill.score);
            QCOMPARE(read.missed, drill.missed);
            // Sent again, from another computer, even under another child: the same row, not new.
            ClassStore again(logins.pupil);
            const qint64 other = ClassStore(logins.teacher).addChild("じろう");
            QCOMPARE(again.addDrill(other, drill, id, &isNew), row);
            QVERIFY(!isNew);
            QCOMPARE(again.drillCount(other), 0);
        } catch (const StoreError &error) {
            QVERIFY2(!kept, qPrintable(store_texts::message(error)));
            QCOMPARE(error.kind(), StoreError::Kind::Refused);
        }
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills").toInt(), kept ? 1 : 0);
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM missed_facts").toInt(), kept ? drill.missed.size() : 0);
    }

    // The server's function, called by a pupil's login with what the store never sends.
    void fileDrillFunctionRefusesWhatTheStoreNeverSends_data()
    {
        QTest::addColumn<QString>("arguments"); // after the UUID and the child
        QTest::addColumn<QString>("refusal");   // SQLSTATE; empty: filed
        QTest::newRow("as the store sends it") << "0, 32400, 2, 0, 60000, 100, 7, false, '{}'" << "";
        QTest::newRow("a sheet too big") << "0, 32400, 2, 0, 60000, 100, 4294967296, false, '{}'" << "23514";
        QTest::newRow("a negative sheet") << "0, 32400, 2, 0, 60000, 100, -1, false, '{}'" << "23514";
        QTest::newRow("an offset no clock has") << "0, 86400, 2, 0, 60000, 100, NULL, false, '{}'" << "23514";
        QTest::newRow("a moment no calendar has") << "9223372036854775807, 0, 2, 0, 60000, 100, NULL, false, '{}'" << "23514";
        QTest::newRow("facts of two numbers") << "0, 0, 2, 0, 60000, 99, NULL, false, '{{7,8}}'" << "23514";
        QTest::newRow("facts in a row") << "0, 0, 2, 0, 60000, 99, NULL, false, '{7,8,56}'" << "23514";
        QTest::newRow("no score") << "0, 0, 2, 0, 60000, NULL, NULL, false, '{}'" << "23502";
    }
    void fileDrillFunctionRefusesWhatTheStoreNeverSends()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, refusal);
        const QString database = TestDatabase::fresh();
        const SetupRun run = setUp(database);
        const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(database, run.out);
        QVERIFY(!logins.pupil.isEmpty());
        const qint64 child = ClassStore(logins.teacher).addChild("たろう");
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "pupil-call");
        ClassStore::useConnection(db, logins.pupil);
        QVERIFY(db.open());
        {
            QSqlQuery call(db);
            const bool filed = call.exec(QStringLiteral("SELECT is_new FROM pelmora_file_drill(gen_random_uuid(), %1, %2)")
                                             .arg(child).arg(arguments));
            QCOMPARE(filed ? QString() : call.lastError().nativeErrorCode(), refusal);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("pupil-call");
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills").toInt(), refusal.isEmpty() ? 1 : 0);
    }

    // A pupil's login keeps its settings through the server's functions, which take only what a
    // setting can be; it can no longer lock a settings table, nor give its rows to another child.
    void pupilChangesSettingsOnlyThroughChecks()
    {
        const QString database = TestDatabase::fresh();
        const SetupRun run = setUp(database);
        const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(database, run.out);
        QVERIFY(!logins.pupil.isEmpty());
        qint64 child = 0, other = 0;
        {
            ClassStore teacher(logins.teacher);
            child = teacher.addChild("たろう");
            other = teacher.addChild("じろう");
        }
        ClassStore pupil(logins.pupil);
        pupil.setChildSettings(child, {true});
        pupil.setModeSetting(child, 2, 0, {90000, 4294967295u});
        pupil.setModeSetting(child, 2, 0, {60000, 7u}); // changed again
        QCOMPARE(pupil.childSettings(child).hideTime, true);
        QCOMPARE(pupil.modeSetting(child, 2, 0), records::ModeSetting({60000, 7u}));
        pupil.setModeSetting(424242, 2, 0, {60000, 7u}); // a child that is not there: nothing kept
        for (const auto &setting : {std::tuple{3, 0, std::optional<qint64>(60000)}, std::tuple{2, 2, std::optional<qint64>()},
                                    std::tuple{2, 0, std::optional<qint64>(0)},
                                    std::tuple{2, 0, std::optional<qint64>(records::LongestDurationMs + 1)}}) {
            try {
                pupil.setModeSetting(child, std::get<0>(setting), std::get<1>(setting), {std::get<2>(setting), std::nullopt});
                QFAIL("a setting that is none was kept");
            } catch (const StoreError &error) {
                QCOMPARE(error.kind(), StoreError::Kind::Refused);
            }
        }
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM mode_settings").toInt(), 1);

        for (const QString &statement :
             {QStringLiteral("LOCK TABLE child_settings IN ACCESS EXCLUSIVE MODE"),
              QStringLiteral("LOCK TABLE mode_settings IN SHARE ROW EXCLUSIVE MODE"),
              QStringLiteral("UPDATE child_settings SET child_id = %1").arg(other),
              QStringLiteral("UPDATE mode_settings SET child_id = %1").arg(other),
              QStringLiteral("DELETE FROM mode_settings"),
              QStringLiteral("INSERT INTO child_settings VALUES (%1, true)").arg(other)})
            QVERIFY2(!TestDatabase::allowedTo(logins.pupil, QString(), statement), qPrintable(statement));
        QCOMPARE(TestDatabase::value(database, "SELECT string_agg(child_id::text, ',') FROM mode_settings").toString(),
                 QString::number(child));
        QCOMPARE(pupil.childSettings(other).hideTime, false);
    }

    // Another session holding what a statement of ours needs: ours gives up after a second with
    // Busy, and nothing changed, rather than waiting as long as the other likes. The holder ends
    // by itself after 20 s (the server ends its idle transaction), so a store that waits fails
    // here rather than hanging.
    void othersLocksHoldOurStatementsBriefly_data()
    {
        QTest::addColumn<bool>("asPupil");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("ours"); // what the teacher's store does meanwhile
        QTest::newRow("a pupil's setting, left open; the roster")
            << true << "SELECT pelmora_set_child_settings(%1, true)" << "import";
        QTest::newRow("a pupil's drill, left open; deleting its child")
            << true
            << "SELECT is_new FROM pelmora_file_drill(gen_random_uuid(), %1, 0, 0, 2, 0, 60000, 100, NULL, false, '{}')"
            << "delete";
        QTest::newRow("the owner's lock on the settings; the class read") << false
                                                                      << "LOCK TABLE child_settings IN ACCESS EXCLUSIVE MODE"
                                                                      << "read";
    }
    void othersLocksHoldOurStatementsBriefly()
    {
        QFETCH(bool, asPupil);
        QFETCH(QString, holder);
        QFETCH(QString, ours);
        const QString database = TestDatabase::fresh();
        const SetupRun run = setUp(database);
        const TestDatabase::Logins logins = TestDatabase::loginsAsPrinted(database, run.out);
        QVERIFY(!logins.pupil.isEmpty());
        ClassStore teacher(logins.teacher);
        teacher.importRoster({{1, "たろう"}});
        const qint64 child = teacher.children().front().id;

        QSqlDatabase other = QSqlDatabase::addDatabase("QPSQL", "holder");
        ClassStore::useConnection(other, asPupil ? logins.pupil : database);
        QVERIFY(other.open());
        bool held = false;
        {
            QSqlQuery hold(other);
            held = hold.exec("SET idle_in_transaction_session_timeout = 20000") && hold.exec("BEGIN")
                   && hold.exec(holder.contains("%1") ? holder.arg(child) : holder);
        }
        std::optional<StoreError::Kind> failed;
        if (held) {
            try {
                if (ours == "import")
                    teacher.importRoster({{1, "たろう"}, {2, "じろう"}});
                else if (ours == "delete")
                    teacher.deleteChild(child);
                else
                    teacher.snapshot();
            } catch (const StoreError &error) {
                failed = error.kind();
            }
            QSqlQuery(other).exec("ROLLBACK");
        }
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QVERIFY(held);
        QCOMPARE(failed, std::optional(StoreError::Kind::Busy));
        QCOMPARE(teacher.children(), QList<records::Child>({{child, "たろう", 1}})); // and it works again
    }

    // An older class with drills in it, some of which no drill can be: the good ones stay as they
    // are, the others are set apart whole with their missed facts, counted in what the command
    // says, and nothing is deleted.
    void upgradeSetsUnsoundDrillsApart()
    {
        const QString database = TestDatabase::fresh();
        ClassStore old(database, ClassStore::Purpose::SetUp);
        old.upgradeSchema(4);
        const qint64 child = old.addChild("たろう");
        QVERIFY(fileByHand(database, child, "60000, 99", {{7, 8, 56}}));
        QVERIFY(fileByHand(database, child, "3600000, 0", {{6, 9, 54}, {6, 9, 54}})); // the same fact twice, at two places
        QVERIFY(fileByHand(database, child, "0, 100", {})); // 0:00.0
        QVERIFY(fileByHand(database, child, "9200000000000000000, 100", {}));
        QVERIFY(fileByHand(database, child, "60000, 99", {{-2147483648, 2147483647, -1}}));
        QVERIFY(fileByHand(database, child, "60000, 0", QList<records::Fact>(101, {7, 8, 56})));
        QVERIFY(TestDatabase::exec(database, "INSERT INTO missed_facts SELECT drill_id, position, child_id, operation,"
                                             " left_number, top_number, result FROM missed_facts"
                                             " WHERE drill_id = (SELECT min(id) FROM drills)")); // a place twice
        QVERIFY(fileByHand(database, child, "61000, 99", {{8, 7, 56}}));

        const SetupRun run = setUp(database);
        QCOMPARE(run.status, 0);
        QVERIFY2(run.err.contains(QString("brought from schema version 4 to %1").arg(ClassStore::SchemaVersion)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains("5 drills that no drill can be"), qPrintable(run.err));
        QCOMPARE(TestDatabase::value(database, "SELECT string_agg(duration_ms || ':' || score, ',' ORDER BY id) FROM drills").toString(),
                 QString("3600000:0,61000:99"));
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM missed_facts").toInt(), 3);
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills_set_aside").toInt(), 5);
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM missed_facts_set_aside").toInt(), 1 + 1 + 1 + 101);
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills_set_aside WHERE duration_ms = 9200000000000000000").toInt(), 1);
        QCOMPARE(ClassStore(database).history(child).size(), 2);

        const SetupRun again = setUp(database); // nothing more to do, and still said
        QVERIFY2(again.err.contains("up to date") && again.err.contains("5 drills that no drill can be"), qPrintable(again.err));
        QCOMPARE(TestDatabase::value(database, "SELECT count(*) FROM drills").toInt(), 2);
    }

    // Who is playing: a drill started and not ended, the newest start of a child counting, and
    // only within the hour by the server's clock; a child deleted takes its row along.
    void playingIsTheDrillsUnderWay()
    {
        const QString database = TestDatabase::fresh();
        QCOMPARE(setUp(database).status, 0);
        ClassStore store(database);
        const qint64 aoi = store.addChild("あおい");
        const qint64 itsuki = store.addChild("いつき");
        const qint64 uta = store.addChild("うた");
        QCOMPARE(store.childrenPlaying(), QList<qint64>());
        store.setPlaying(aoi, true);
        store.setPlaying(itsuki, true);
        store.setPlaying(itsuki, true); // started again: one row
        QCOMPARE(store.childrenPlaying(), QList<qint64>({aoi, itsuki}));
        store.setPlaying(aoi, false);
        QCOMPARE(store.childrenPlaying(), QList<qint64>({itsuki}));
        store.setPlaying(uta, true);
        QVERIFY(TestDatabase::exec(database, QStringLiteral("UPDATE drills_under_way SET started_at = now() - interval"
                                                            " '61 minutes' WHERE child_id = %1").arg(uta)));
        QCOMPARE(store.childrenPlaying(), QList<qint64>({itsuki})); // left an hour ago
        store.setPlaying(uta, true); // a new start counts again
        QCOMPARE(store.childrenPlaying(), QList<qint64>({itsuki, uta}));
        store.deleteChild(itsuki);
        QCOMPARE(store.childrenPlaying(), QList<qint64>({uta}));
        store.setPlaying(itsuki, true); // gone: nothing to say
        QCOMPARE(store.childrenPlaying(), QList<qint64>({uta}));
    }

    // A roster taken whole: before, the children there ("number:name", ":name" for one typed in
    // without a number), each with a drill; after, each child as "number:name<whose drills",
    // in the order the class is listed, "new" for a child the roster added.
    void rosterIsTakenWhole_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("roster");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first import") << QStringList{} << QStringList{"2:いつき", "1:あおい"}
                                      << QStringList{"1:あおい<new", "2:いつき<new"};
        QTest::newRow("rename") << QStringList{"1:あおい", "2:いつき"} << QStringList{"1:あおいこ", "2:いつき"}
                                << QStringList{"1:あおいこ<あおい", "2:いつき<いつき"};
        QTest::newRow("two names swap their numbers") << QStringList{"1:あおい", "2:いつき"} << QStringList{"1:いつき", "2:あおい"}
                                                     << QStringList{"1:いつき<いつき", "2:あおい<あおい"};
        QTest::newRow("two numbers swap their names, one renamed")
            << QStringList{"1:あおい", "2:いつき"} << QStringList{"1:いつき", "2:うみ"}
            << QStringList{"1:いつき<いつき", "2:うみ<new", ":あおい<あおい"};
        QTest::newRow("a typed name gets its number") << QStringList{":うた", "1:あおい"} << QStringList{"1:あおい", "2:うた"}
                                                      << QStringList{"1:あおい<あおい", "2:うた<うた"};
        QTest::newRow("a child left out keeps its row") << QStringList{"1:あおい", "2:いつき", ":うた"} << QStringList{"1:あおい"}
                                                        << QStringList{"1:あおい<あおい", "2:いつき<いつき", ":うた<うた"};
        QTest::newRow("a new pupil shifts the numbers")
            << QStringList{"1:あおい", "2:いつき", "3:えま"} << QStringList{"1:あおい", "2:いえな", "3:いつき", "4:えま"}
            << QStringList{"1:あおい<あおい", "2:いえな<new", "3:いつき<いつき", "4:えま<えま"};
        QTest::newRow("a number given to another name")
            << QStringList{"1:あおい", "2:いつき"} << QStringList{"2:あおい", "3:えま"}
            << QStringList{"2:あおい<あおい", "3:えま<new", ":いつき<いつき"};
        QTest::newRow("quotes and semicolons")
            << QStringList{":O'Brien; DROP TABLE children;--"}
            << QStringList{"1:O'Brien; DROP TABLE children;--", "2:\"ken\" ; '", "3:%1 %2 ?"}
            << QStringList{"1:O'Brien; DROP TABLE children;--<O'Brien; DROP TABLE children;--", "2:\"ken\" ; '<new",
                           "3:%1 %2 ?<new"};
    }
    void rosterIsTakenWhole()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, roster);
        QFETCH(QStringList, after);
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore store(database);
        QHash<qint64, QString> firstName; // by id: whose drills
        for (const QString &line : before) {
            const QString number = line.section(':', 0, 0), name = line.section(':', 1);
            const qint64 id = store.addChild(name);
            if (!number.isEmpty())
                QVERIFY(TestDatabase::exec(database, QStringLiteral("UPDATE children SET pupil_number = %1 WHERE id = %2")
                                                         .arg(number.toInt()).arg(id)));
            store.addDrill(id, drillOn(1, 60000 + id));
            firstName.insert(id, name);
        }
        QList<records::RosterEntry> entries;
        for (const QString &line : roster)
            entries.append({line.section(':', 0, 0).toInt(), line.section(':', 1)});

        store.importRoster(entries, true);

        QStringList found;
        for (const records::Child &child : store.children()) {
            found.append((child.number ? QString::number(*child.number) : QString()) + ':' + child.name + '<'
                         + firstName.value(child.id, "new"));
            const QList<records::StoredDrill> drills = store.history(child.id);
            QCOMPARE(drills.size(), firstName.contains(child.id) ? 1 : 0);
            if (!drills.isEmpty())
                QCOMPARE(drills.front().result.durationMs, 60000 + child.id);
        }
        QCOMPARE(found, after);
        QCOMPARE(store.drillCount(std::nullopt), before.size());
        QCOMPARE(store.snapshot().children, store.children()); // the pupils' windows get the numbers too
    }

    // The import's plan, worked out before anything changes: before, the children as above, the
    // k-th with k drills; the renames as "number:old>new:drills". A rename waits for the
    // teacher's word and changes nothing until then; with it, the drills go to the new name.
    void rosterPlanWaitsForRenames_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("roster");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("numbered");
        QTest::addColumn<QStringList>("renamed");
        QTest::newRow("first import") << QStringList{} << QStringList{"2:いつき", "1:あおい"} << 2 << 0 << QStringList{};
        QTest::newRow("rename by number") << QStringList{"1:あおい", "2:いつき"} << QStringList{"1:あおい", "2:いつきな"}
                                          << 0 << 0 << QStringList{"2:いつき>いつきな:2"};
        QTest::newRow("renumbered by name, no rename")
            << QStringList{"1:あおい", "2:いつき", "3:えま"} << QStringList{"1:あおい", "2:いえな", "3:いつき", "4:えま"} << 1 << 2
            << QStringList{};
        QTest::newRow("a typed name gets its number") << QStringList{":うた", "1:あおい"} << QStringList{"1:あおい", "2:うた"}
                                                      << 0 << 1 << QStringList{};
        QTest::newRow("a mix") << QStringList{"1:あおい", "2:いつき", "3:えま", "4:%1"}
                               << QStringList{"4:%2", "1:あおいこ", "2:いつき", "3:かい", "5:えま"} << 1 << 1
                               << QStringList{"1:あおい>あおいこ:1", "4:%1>%2:4"};
    }
    void rosterPlanWaitsForRenames()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, roster);
        QFETCH(int, added);
        QFETCH(int, numbered);
        QFETCH(QStringList, renamed);
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore store(database);
        for (int k = 0; k < before.size(); ++k) {
            const QString number = before[k].section(':', 0, 0);
            const qint64 id = store.addChild(before[k].section(':', 1));
            if (!number.isEmpty())
                QVERIFY(TestDatabase::exec(database, QStringLiteral("UPDATE children SET pupil_number = %1 WHERE id = %2")
                                                         .arg(number.toInt()).arg(id)));
            for (int drill = 0; drill <= k; ++drill)
                store.addDrill(id, drillOn(1 + drill, 60000));
        }
        QList<records::RosterEntry> entries;
        for (const QString &line : roster)
            entries.append({line.section(':', 0, 0).toInt(), line.section(':', 1)});
        const QList<records::Child> childrenBefore = store.children();

        const records::RosterPlan plan = store.importRoster(entries, false);

        QCOMPARE(plan.added, added);
        QCOMPARE(plan.numbered, numbered);
        QStringList planned;
        for (const records::RosterRename &rename : plan.renamed)
            planned << QStringLiteral("%1:%2>%3:%4").arg(QString::number(rename.number), rename.oldName, rename.newName,
                                                        QString::number(rename.drills));
        QCOMPARE(planned, renamed);
        QCOMPARE(plan.imported, renamed.isEmpty());
        if (!plan.imported) {
            QCOMPARE(store.children(), childrenBefore);
            records::RosterPlan allowed = store.importRoster(entries, true);
            QVERIFY(allowed.imported);
            allowed.imported = false;
            QCOMPARE(allowed, plan); // the same plan, now carried out
        }
        // Every line is in the class, and a renamed child has its drills under the new name.
        const QList<records::Child> after = store.children();
        for (const records::RosterEntry &entry : entries) {
            const auto child = std::find_if(after.cbegin(), after.cend(),
                                            [&](const records::Child &c) { return c.number == entry.number; });
            QVERIFY(child != after.cend());
            QCOMPARE(child->name, entry.name);
        }
        for (const records::RosterRename &rename : plan.renamed) {
            const auto child = std::find_if(after.cbegin(), after.cend(),
                                            [&](const records::Child &c) { return c.number == rename.number; });
            QCOMPARE(store.drillCount(child->id), rename.drills);
        }
    }

    // A roster the import cannot make sense of changes nothing.
    void rosterWithBadLinesChangesNothing_data()
    {
        QTest::addColumn<QStringList>("roster");
        QTest::newRow("a number twice") << QStringList{"1:あおい", "1:いつき"};
        QTest::newRow("a name twice") << QStringList{"1:あおい", "2:あおい"};
        QTest::newRow("an empty name") << QStringList{"1:あおい", "2: "};
        QTest::newRow("number zero") << QStringList{"0:あおい"};
    }
    void rosterWithBadLinesChangesNothing()
    {
        QFETCH(QStringList, roster);
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore store(database);
        store.importRoster({{1, "たろう"}});
        const QList<records::Child> before = store.children();
        QList<records::RosterEntry> entries;
        for (const QString &line : roster)
            entries.append({line.section(':', 0, 0).toInt(), line.section(':', 1)});
        try {
            store.importRoster(entries);
            QFAIL("a bad roster was taken");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Unavailable);
        }
        QCOMPARE(store.children(), before);
    }

    // The teacher agrees to the renames shown; another teacher's import comes between: only the
    // plan shown is carried out. One that would now rename another child changes nothing and is
    // asked about again; drills filed meanwhile change nothing that was asked.
    void confirmedImportDoesOnlyThePlanShown_data()
    {
        QTest::addColumn<QString>("meanwhile"); // as the superuser, between the question and the answer
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QString>("renamedNow"); // the plan's rename when asked again
        QTest::newRow("nothing") << "" << true << "";
        QTest::newRow("a drill filed") << "INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation,"
                                          " level, duration_ms, score) SELECT gen_random_uuid(), id, 0, 0, 2, 0, 60000, 99"
                                          " FROM children WHERE name = 'ゆい'" << true << "";
        QTest::newRow("two numbers swapped")
            << "UPDATE children SET pupil_number = 99 WHERE pupil_number = 1;"
               " UPDATE children SET pupil_number = 1 WHERE pupil_number = 2;"
               " UPDATE children SET pupil_number = 2 WHERE pupil_number = 99" << false << "1:けん>ゆいな";
        QTest::newRow("a child added") << "INSERT INTO children (name) VALUES ('あらた')" << true << "";
    }
    void confirmedImportDoesOnlyThePlanShown()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, imported);
        QFETCH(QString, renamedNow);
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore teacherA(database);
        teacherA.importRoster({{1, "ゆい"}, {2, "けん"}});
        const QList<records::RosterEntry> roster{{1, "ゆいな"}, {2, "そら"}, {3, "はると"}};
        const records::RosterPlan shown = teacherA.importRoster(roster);
        QVERIFY(!shown.imported);
        QCOMPARE(shown.renamed.size(), 2);
        if (!meanwhile.isEmpty())
            QVERIFY(TestDatabase::exec(database, meanwhile));
        const QList<records::Child> before = teacherA.children();

        const records::RosterPlan done = teacherA.importRoster(roster, true, shown);

        QCOMPARE(done.imported, imported);
        QCOMPARE(done.changedMeanwhile, !imported);
        if (imported) {
            QStringList names;
            for (const records::Child &child : teacherA.children())
                if (child.number)
                    names << QStringLiteral("%1:%2").arg(*child.number).arg(child.name);
            QCOMPARE(names, (QStringList{"1:ゆいな", "2:そら", "3:はると"}));
            return;
        }
        QCOMPARE(teacherA.children(), before);
        QCOMPARE(QStringLiteral("%1:%2>%3").arg(done.renamed[0].number).arg(done.renamed[0].oldName, done.renamed[0].newName),
                 renamedNow);
        QVERIFY(teacherA.importRoster(roster, true, done).imported); // asked again, and agreed
    }

    // Two teachers import a roster adding the same new name at once: the second is told that the
    // class changed meanwhile, and nothing of its import is done.
    void simultaneousImportsOfOneNewName()
    {
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore(database).importRoster({{1, "ゆい"}});
        // Teacher B has added the name and not committed yet.
        QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("teacher-b"));
        records::ClassStore::useConnection(b, database);
        QVERIFY(b.open() && b.transaction());
        QVERIFY(QSqlQuery(b).exec("INSERT INTO children (name, pupil_number) VALUES ('あらた', 2)"));
        // Teacher A's import waits for B's row, then finds it taken.
        std::optional<StoreError> failure;
        bool importedA = false;
        std::thread teacherA([&] {
            try {
                importedA = ClassStore(database).importRoster({{1, "ゆい"}, {2, "あらた"}, {3, "そら"}}).imported;
            } catch (const StoreError &error) {
                failure = error;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(TestDatabase::value(database, "SELECT count(*) FROM pg_stat_activity"
                                                               " WHERE wait_event_type = 'Lock'").toInt() == 1,
                                 60000);
        QVERIFY(b.commit());
        teacherA.join();
        b.close();
        b = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("teacher-b"));
        QVERIFY(!importedA);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), StoreError::Kind::ChangedMeanwhile);
        QVERIFY2(!store_texts::message(*failure).contains("aborted"), qPrintable(store_texts::message(*failure)));
        QCOMPARE(ClassStore(database).children().size(), 2); // ゆい and B's あらた; no そら
    }

    // A name is one child however its characters were composed, and is kept composed.
    void namesAreComparedComposed()
    {
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        ClassStore store(database);
        const qint64 composed = store.addChild(QStringLiteral("がく"));
        QCOMPARE(store.addChild(QStringLiteral("か\u3099く")), composed);
        const records::RosterPlan plan = store.importRoster({{4, QStringLiteral("か\u3099く")}});
        QCOMPARE(plan.added, 0);
        QCOMPARE(plan.numbered, 1);
        QCOMPARE(store.children(), QList<records::Child>({{composed, QStringLiteral("がく"), 4}}));
    }

    // A start's row as the server has it, read back only when it is recent and makes sense.
    void classStartIsReadBackOnlyWhenSound_data()
    {
        QTest::addColumn<QString>("values"); // operation, level, sheet, age
        QTest::addColumn<bool>("taken");
        QTest::addColumn<qint64>("sheet"); // -1: none
        QTest::newRow("with a sheet") << "2, 1, 4242, interval '1 second'" << true << qint64(4242);
        QTest::newRow("without a sheet") << "0, 0, NULL, interval '0'" << true << qint64(-1);
        QTest::newRow("the last sheet") << "1, 0, 4294967295, interval '0'" << true << qint64(4294967295);
        QTest::newRow("older than a minute") << "2, 0, NULL, interval '61 seconds'" << false << qint64(-1);
        QTest::newRow("an operation we do not know") << "3, 0, NULL, interval '0'" << false << qint64(-1);
        QTest::newRow("a level we do not know") << "2, -1, NULL, interval '0'" << false << qint64(-1);
        QTest::newRow("a sheet too big") << "2, 0, 4294967296, interval '0'" << false << qint64(-1);
        QTest::newRow("a negative sheet") << "2, 0, -1, interval '0'" << false << qint64(-1);
    }
    void classStartIsReadBackOnlyWhenSound()
    {
        QFETCH(QString, values);
        QFETCH(bool, taken);
        QFETCH(qint64, sheet);
        const QString database = TestDatabase::fresh();
        ClassStore(database, ClassStore::Purpose::SetUp).upgradeSchema();
        const QStringList parts = values.split(", ");
        const qint64 id = TestDatabase::value(database, QStringLiteral("INSERT INTO class_starts (operation, level, sheet, started_at)"
                                                                       " VALUES (%1, %2, %3, now() - %4) RETURNING id")
                                                            .arg(parts[0], parts[1], parts[2], parts[3])).toLongLong();
        QVERIFY(id > 0);
        ClassStore store(database);
        const std::optional<ClassStore::NewestStart> newest = store.newestStart(id - 1);
        QVERIFY(newest);
        QCOMPARE(newest->id, id); // read, whether sound or not
        const std::optional<records::ClassStart> start = newest->start;
        QCOMPARE(start.has_value(), taken);
        if (start) {
            QCOMPARE(start->id, id);
            QCOMPARE(start->operation, parts[0].toInt());
            QCOMPARE(start->level, parts[1].toInt());
            QCOMPARE(start->sheet, sheet < 0 ? std::nullopt : std::optional<std::uint32_t>(std::uint32_t(sheet)));
        }
        QVERIFY(!store.newestStart(id)); // none after it
    }

    // A server that takes the connection and never answers, one that is not there, and a wrong
    // password: a clear NoServer within the connect timeout, not a wait without end.
    void unreachableServersFailSoon_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("never answers") << "silent" << "timeout";
        QTest::newRow("no server on the socket") << "missing" << "No such file";
        QTest::newRow("wrong password") << "password" << "password authentication failed";
    }
    void unreachableServersFailSoon()
    {
        QFETCH(QString, how);
        QFETCH(QString, said);
        QTcpServer silent; // listens, and never accepts: the kernel completes the handshake
        QString connection;
        if (how == "silent") {
            QVERIFY(silent.listen(QHostAddress::LocalHost));
            connection = QStringLiteral("host=127.0.0.1 port=%1 user=pelmora dbname=pelmora").arg(silent.serverPort());
        } else if (how == "missing") {
            connection = QStringLiteral("host=%1 port=1 user=postgres").arg(QDir::tempPath());
        } else {
            // Its own role, asked for a password: the server's other logins stay on trust.
            const QString role = QStringLiteral("locked_%1").arg(QCoreApplication::applicationPid());
            QVERIFY(TestDatabase::exec(TestDatabase::server(), QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'right'").arg(role)));
            const QString hba = TestDatabase::value(TestDatabase::server(), "SHOW hba_file").toString();
            QFile file(hba);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray rules = file.readAll();
            file.close();
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("local all " + role.toUtf8() + " scram-sha-256\n" + rules);
            file.close();
            QVERIFY(TestDatabase::exec(TestDatabase::server(), "SELECT pg_reload_conf()"));
            connection = TestDatabase::server() + QStringLiteral(" user=%1 password=wrong").arg(role);
        }
        QElapsedTimer clock;
        clock.start();
        try {
            ClassStore store(connection);
            QFAIL("connected");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::NoServer);
            QVERIFY2(store_texts::message(error).contains(said), qPrintable(store_texts::message(error)));
            QVERIFY2(!store_texts::message(error).contains("wrong"), "the password is shown");
        }
        // Not a wait without end: libpq gave up on its own (a hung connect would hold the test).
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
    }

    // The option first, then the user's pelmora.conf, then the system's; none: a family's file.
    void classDatabaseFromOptionOrConfiguration_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("user");   // pelmora.conf's [class] database=, or no file
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("nothing") << "" << "" << "" << "";
        QTest::newRow("the system's") << "" << "" << "service=school" << "service=school";
        QTest::newRow("the user's first") << "" << "host=home dbname=c" << "service=school" << "host=home dbname=c";
        QTest::newRow("the option first") << "service=mine" << "host=home" << "service=school" << "service=mine";
    }
    void classDatabaseFromOptionOrConfiguration()
    {
        QFETCH(QString, option);
        QFETCH(QString, user);
        QFETCH(QString, system);
        QFETCH(QString, chosen);
        // The same folders for every row: Qt takes the configuration folders once per process.
        static QTemporaryDir folders;
        for (const auto &[where, value] : {std::pair{QString("user"), user}, std::pair{QString("system"), system}}) {
            QVERIFY(QDir().mkpath(folders.filePath(where + "/pelmora")));
            QFile conf(folders.filePath(where + "/pelmora/pelmora.conf"));
            if (value.isEmpty()) {
                conf.remove();
                continue;
            }
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[class]\ndatabase=" + value.toUtf8() + "\n");
        }
        const ScopedEnvironment environment({"XDG_CONFIG_HOME=" + folders.filePath("user"),
                                             "XDG_CONFIG_DIRS=" + folders.filePath("system")});
        QCOMPARE(records::classDatabase(option), chosen);
    }

    // Shown: masked. Without: taken out, for a teacher's login that brings its own password.
    void passwordsAreNotShown_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("without");
        QTest::newRow("keyword") << "host=db password=secret user=a" << "host=db password=… user=a" << "host=db  user=a";
        QTest::newRow("quoted") << "password = 'se cret\\' x' host=db" << "password=… host=db" << " host=db";
        QTest::newRow("uri") << "postgresql://alice:secret@db/class" << "postgresql://alice:…@db/class"
                             << "postgresql://alice@db/class";
        QTest::newRow("none") << "service=class" << "service=class" << "service=class";
        QTest::newRow("backslash-escaped space") << R"(password=S3\ cret9 host=db)" << "password=… host=db" << " host=db";
        QTest::newRow("unclosed quote, to the end") << "host=db password='se cret" << "host=db password=…" << "host=db ";
        QTest::newRow("upper case keyword") << "PASSWORD=secret host=db" << "password=… host=db" << " host=db";
        QTest::newRow("uri query") << "postgresql://db/class?password=secret" << "postgresql://db/class?password=…"
                                   << "postgresql://db/class?";
        QTest::newRow("uri, postgres:// and a user") << "postgres://bob:s%40cret@db:5433/class"
                                                     << "postgres://bob:…@db:5433/class" << "postgres://bob@db:5433/class";
        QTest::newRow("quoted by libpq") << R"(missing "=" after "postgresql://alice:secret@db/class" in connection info string)"
                                         << R"(missing "=" after "postgresql://alice:…@db/class" in connection info string)"
                                         << R"(missing "=" after "postgresql://alice@db/class" in connection info string)";
    }
    void passwordsAreNotShown()
    {
        QFETCH(QString, connection);
        QFETCH(QString, shown);
        QFETCH(QString, without);
        QCOMPARE(ClassStore::shownConnection(connection), shown);
        QCOMPARE(records::withoutPasswords(connection), without);
    }

    // A connection string libpq cannot read is quoted back in its message: the password stays out
    // of what the window and the commands show.
    void unreadableConnectionsKeepTheirPassword_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("uri") << "postgresql://alice:secret@127.0.0.1:1/class";
        QTest::newRow("keyword, then junk") << "password=secret host";
    }
    void unreadableConnectionsKeepTheirPassword()
    {
        QFETCH(QString, connection);
        try {
            ClassStore store(connection);
            QFAIL("connected");
        } catch (const StoreError &error) {
            QVERIFY2(!store_texts::message(error).contains("secret"), qPrintable(store_texts::message(error)));
        }
    }
};

QTEST_GUILESS_MAIN(TestClassStore)
#include "test_class_store.moc"
