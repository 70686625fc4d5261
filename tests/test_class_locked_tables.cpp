// SPDX-FileCopyrightText: 2027 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The teacher's window against a PostgreSQL server of the test's own (run-postgres.sh) while
// another session holds a table of the class locked (ACCESS EXCLUSIVE): the window's read waits
// for the lock on its operations' thread while the window's thread goes on (its timer keeps
// firing while the server shows the read waiting), gives up by its lock timeout, tells so and
// tries again, with the table keeping what it showed; once the lock goes, the next read shows
// what the locking session filed.

#include "class_records/class_operations.h"
#include "class_window/class_window.h"
#include "class_window/server_class_data.h"
#include "class_store/class_store.h"
#include "records/clock.h"
#include "tests/support/test_database.h"

#include <QTableWidget>
#include <QtTest>

using namespace class_records;

class TestClassLockedTables : public QObject {
    Q_OBJECT
    QString m_database;
    qint64 m_child = 0;
    records::SystemClock m_clock;

    static QString drillsShown(ClassWindow &window)
    {
        const QTableWidgetItem *item = window.findChild<QTableWidget *>()->item(0, ClassWindow::DrillsColumn);
        return item ? item->text().section(u'（', 0, 0) : QString();
    }

private slots:
    void initTestCase()
    {
        if (TestDatabase::server().isEmpty())
            QSKIP("run by tests/support/run-postgres.sh, which starts the server");
    }

    void init()
    {
        m_database = TestDatabase::fresh();
        QVERIFY(!m_database.isEmpty());
        records::ClassStore(m_database, records::ClassStore::Purpose::SetUp).upgradeSchema();
        QVERIFY(TestDatabase::exec(m_database, QStringLiteral("INSERT INTO children (name, pupil_number) VALUES ('あおい', 1)")));
        m_child = TestDatabase::value(m_database, QStringLiteral("SELECT id FROM children")).toLongLong();
        records::ClassStore(m_database).addDrill(m_child, {QDateTime::currentDateTime(), 0, 0, 60000, 100, {}, std::nullopt, false});
    }

    // Each table the window's read goes through, locked in turn.
    void aLockedTableLeavesTheWindowAnswering_data()
    {
        QTest::addColumn<QString>("table");
        for (const char *table : {"drills", "missed_facts", "children", "drills_under_way"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void aLockedTableLeavesTheWindowAnswering()
    {
        QFETCH(QString, table);
        ThreadedClassOperations operations([this] { return std::make_unique<ServerClassData>(m_database); });
        ClassWindow window(operations, m_clock);
        window.setMode({0, 0});
        // Tried again soon after giving up, but not before a read has waited its whole lock
        // timeout: a read overtaken by a newer one has its failure dropped, not told.
        window.setFallbackReadInterval(3 * records::ClassStore::EverydayLimits.lockMs);
        window.show();
        QTRY_COMPARE(drillsShown(window), QStringLiteral("1"));

        // Another session locks the table and, in the same transaction, files a drill.
        QSqlDatabase lockerDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("locker"));
        QSqlDatabase watcherDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("watcher"));
        const auto closeBoth = qScopeGuard([&] {
            lockerDb.close();
            watcherDb.close();
            lockerDb = watcherDb = {};
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
            QSqlDatabase::removeDatabase(QStringLiteral("watcher"));
        });
        for (QSqlDatabase *db : {&lockerDb, &watcherDb}) {
            records::ClassStore::useConnection(*db, m_database);
            QVERIFY2(db->open(), qPrintable(db->lastError().text()));
        }
        QSqlQuery locker(lockerDb);
        QVERIFY(locker.exec(QStringLiteral("BEGIN")));
        QVERIFY2(locker.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table)),
                 qPrintable(locker.lastError().text()));
        QVERIFY2(locker.exec(QStringLiteral("SELECT pelmora_file_drill(gen_random_uuid(), %1, %2, 32400, 0, 0, 60000, 100,"
                                            " NULL, false, '{}')")
                                 .arg(m_child)
                                 .arg(QDateTime::currentMSecsSinceEpoch())),
                 qPrintable(locker.lastError().text()));

        // Ticks of the window's thread counted while the server shows a read waiting for the lock:
        // none could come if the read waited on this thread.
        int ticksWhileWaiting = 0;
        QSqlQuery waiting(watcherDb);
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] {
            if (waiting.exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND relation = '%1'::regclass")
                                 .arg(table))
                && waiting.next() && waiting.value(0).toInt() > 0)
                ++ticksWhileWaiting;
        });
        ticker.start(10);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^pelmora: .*lock timeout")));
        window.classChanged();
        QTRY_VERIFY_WITH_TIMEOUT(ticksWhileWaiting >= 3, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(window.messageIsProblem(), 60000); // gave up, and said so
        QCOMPARE(drillsShown(window), QStringLiteral("1"));
        ticksWhileWaiting = 0;
        QTRY_VERIFY_WITH_TIMEOUT(ticksWhileWaiting >= 1, 60000); // and tries again by itself

        QVERIFY(locker.exec(QStringLiteral("COMMIT")));
        window.classChanged();
        QTRY_COMPARE_WITH_TIMEOUT(drillsShown(window), QStringLiteral("2"), 60000);
        QTRY_VERIFY(!window.messageIsProblem());
    }
};

QTEST_MAIN(TestClassLockedTables)
#include "test_class_locked_tables.moc"
