// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The SQL plumbing both stores share, over a scratch SQLite file: connections that never share a
// name and leave none behind, failures that come out as the store's errors, transactions that
// leave nothing of work that threw, and a schema's steps run from the version a file has.

#include "store_sql/migrations.h"
#include "store_sql/postgres_errors.h"
#include "store_sql/sql_connection.h"
#include "store_sql/sql_transaction.h"
#include "store_sql/sqlite_errors.h"

#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using records::StoreError;

Q_DECLARE_METATYPE(StoreError::Kind)

namespace {

// A scratch file with one table, open through the shared plumbing.
struct ScratchFile {
    QTemporaryDir folder;
    records::SqlConnection connection{QStringLiteral("QSQLITE"), QStringLiteral("test")};
    records::SqlRunner sql{connection.db(), [this](const QSqlError &error) {
                               return records::sqliteError(error, folder.filePath("scratch.sqlite"));
                           }};

    ScratchFile()
    {
        connection.db().setDatabaseName(folder.filePath("scratch.sqlite"));
        if (!connection.db().open())
            qFatal("cannot open the scratch file");
        sql.run(QStringLiteral("CREATE TABLE numbers (n INTEGER NOT NULL)"));
    }
    int count() { return sql.firstValue(QStringLiteral("SELECT count(*) FROM numbers")).toInt(); }
};

} // namespace

class TestStoreSql : public QObject {
    Q_OBJECT

private slots:
    // Two holders at once have two names; a holder gone leaves Qt no connection of its own.
    void connectionsHaveNamesOfTheirOwn()
    {
        const QStringList before = QSqlDatabase::connectionNames();
        {
            records::SqlConnection first(QStringLiteral("QSQLITE"), QStringLiteral("test"));
            records::SqlConnection second(QStringLiteral("QSQLITE"), QStringLiteral("test"));
            QVERIFY(first.hasDriver());
            QVERIFY(first.db().connectionName() != second.db().connectionName());
            QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 2);
        }
        QCOMPARE(QSqlDatabase::connectionNames(), before);
        QTest::ignoreMessage(QtWarningMsg, "QSqlDatabase: NO_SUCH_DRIVER driver not loaded");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^QSqlDatabase: available drivers"));
        records::SqlConnection none(QStringLiteral("NO_SUCH_DRIVER"), QStringLiteral("test"));
        QVERIFY(!none.hasDriver());
    }

    // Values are bound, never pasted; a failure throws the store's error with the driver's words.
    void runBindsValuesAndThrowsStoreErrors()
    {
        ScratchFile file;
        const QString quote = QStringLiteral("1); DROP TABLE numbers; --");
        file.sql.run(QStringLiteral("INSERT INTO numbers (n) VALUES (?)"), {quote});
        QCOMPARE(file.sql.firstValue(QStringLiteral("SELECT n FROM numbers")).toString(), quote);
        QVERIFY(file.sql.firstValue(QStringLiteral("SELECT n FROM numbers WHERE n = ?"), {"none"}).isNull());
        try {
            file.sql.run(QStringLiteral("INSERT INTO numbers (n) VALUES (?)"), {QVariant(QMetaType::fromType<qint64>())});
            QFAIL("a NULL went into a NOT NULL column");
        } catch (const StoreError &error) {
            QCOMPARE(error.kind(), StoreError::Kind::Unavailable);
            QVERIFY2(error.detail().contains("NOT NULL"), qPrintable(error.detail()));
        }
        QVERIFY(records::nullable(std::optional<std::uint32_t>()).isNull());
        QCOMPARE(records::nullable(std::optional<std::uint32_t>(4'000'000'000u)).toLongLong(), 4'000'000'000);
    }

    // Work that throws leaves nothing behind, through either way of beginning; work that ends is kept.
    void transactionsAreWholeOrNothing_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::newRow("writing") << records::SqliteBegin.write;
        QTest::newRow("reading") << records::SqliteBegin.read;
    }
    void transactionsAreWholeOrNothing()
    {
        QFETCH(QString, begin);
        ScratchFile file;
        QVERIFY_THROWS_EXCEPTION(StoreError, records::inTransaction(file.sql, begin, [&] {
            file.sql.run(QStringLiteral("INSERT INTO numbers (n) VALUES (1)"));
            file.sql.run(QStringLiteral("INSERT INTO no_such_table (n) VALUES (2)"));
        }));
        QCOMPARE(file.count(), 0);
        records::inTransaction(file.sql, begin, [&] { file.sql.run(QStringLiteral("INSERT INTO numbers (n) VALUES (3)")); });
        QCOMPARE(file.count(), 1);
        // Nothing is left open: the next transaction begins.
        records::inTransaction(file.sql, begin, [&] { QCOMPARE(file.count(), 1); });
    }

    // Each step after the version the schema has runs once, in order, and is marked as it ends;
    // a version no step reaches runs nothing.
    void migrationsRunTheStepsAboveTheVersion_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("reached");
        QTest::addColumn<int>("rows");
        QTest::newRow("from nothing") << 0 << 3 << QList<int>{1, 2, 3} << 4;
        QTest::newRow("from the middle") << 1 << 3 << QList<int>{2, 3} << 3;
        QTest::newRow("up to date") << 3 << 3 << QList<int>{} << 0;
        QTest::newRow("only part of the way") << 0 << 2 << QList<int>{1, 2} << 3;
    }
    void migrationsRunTheStepsAboveTheVersion()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<int>, reached);
        QFETCH(int, rows);
        ScratchFile file;
        const records::MigrationSteps steps = {
            {QStringLiteral("INSERT INTO numbers (n) VALUES (1)")},
            {QStringLiteral("INSERT INTO numbers (n) VALUES (2)"), QStringLiteral("INSERT INTO numbers (n) VALUES (2)")},
            {QStringLiteral("INSERT INTO numbers (n) VALUES (3)")},
        };
        QList<int> marked;
        records::runMigrations(file.sql, steps, from, to, [&](int version) {
            marked << version;
            QCOMPARE(file.sql.firstValue(QStringLiteral("SELECT max(n) FROM numbers")).toInt(), version);
        });
        QCOMPARE(marked, reached);
        QCOMPARE(file.count(), rows);

        QVERIFY_THROWS_EXCEPTION(StoreError, records::runMigrations(file.sql, steps, 0, 4, [](int) {}));
        QCOMPARE(file.count(), rows);
    }

    // SQLite's codes, extended ones by their primary code; PostgreSQL's SQLSTATEs, a connection
    // gone whatever the state.
    void failuresHaveTheirKinds_data()
    {
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("open");
        QTest::addColumn<StoreError::Kind>("kind");
        QTest::newRow("corrupt") << 11 << "" << true << StoreError::Kind::Corrupt;
        QTest::newRow("not a database") << 26 << "" << true << StoreError::Kind::Corrupt;
        QTest::newRow("busy snapshot (extended)") << (5 | (2 << 8)) << "" << true << StoreError::Kind::Busy;
        QTest::newRow("full") << 13 << "" << true << StoreError::Kind::DiskFull;
        QTest::newRow("read-only") << 8 << "" << true << StoreError::Kind::ReadOnly;
        QTest::newRow("server gone") << -1 << "42501" << false << StoreError::Kind::NoServer;
        QTest::newRow("no state: libpq's own") << -1 << "" << true << StoreError::Kind::NoServer;
        QTest::newRow("login refused") << -1 << "28P01" << true << StoreError::Kind::NoServer;
        QTest::newRow("not permitted") << -1 << "42501" << true << StoreError::Kind::NotPermitted;
        QTest::newRow("no tables") << -1 << "42P01" << true << StoreError::Kind::NoClassSchema;
        QTest::newRow("lock waited too long") << -1 << "55P03" << true << StoreError::Kind::Busy;
        QTest::newRow("statement too long") << -1 << "57014" << true << StoreError::Kind::Busy;
        QTest::newRow("no drill can be so") << -1 << "23514" << true << StoreError::Kind::Refused;
        QTest::newRow("anything else") << -1 << "22P02" << true << StoreError::Kind::Unavailable;
    }
    void failuresHaveTheirKinds()
    {
        QFETCH(int, sqliteCode);
        QFETCH(QString, state);
        QFETCH(bool, open);
        QFETCH(StoreError::Kind, kind);
        if (sqliteCode >= 0)
            QCOMPARE(records::kindOfSqliteCode(sqliteCode), kind);
        else
            QCOMPARE(records::kindOfPostgresState(state, open), kind);
    }

    // For logs, the error says itself in English: its kind, the file or server, the database's
    // words; the Japanese words are the windows' (store_texts).
    void whatIsALineForLogs()
    {
        const StoreError error(StoreError::Kind::ReadOnlyFolder, QStringLiteral("/tmp/records.sqlite"),
                               QStringLiteral("attempt to write a readonly database"));
        const QByteArray what(error.what());
        QCOMPARE(what, QByteArray("store read-only folder: /tmp/records.sqlite (attempt to write a readonly database)"));
        const StoreError gone = StoreError::childGone(QStringLiteral("host=/tmp port=5432"), 7);
        QVERIFY2(QByteArray(gone.what()).startsWith("store child gone: host=/tmp port=5432"), gone.what());
        QCOMPARE(gone.goneChildId(), 7);
    }
};

QTEST_GUILESS_MAIN(TestStoreSql)
#include "test_store_sql.moc"
