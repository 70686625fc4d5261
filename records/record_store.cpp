// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_store.h"

#include "files/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

namespace records {

namespace {

// Each step brings the schema from the version before it to its own; a file is taken through
// every step above its PRAGMA user_version, in one transaction.
const QList<QStringList> MigrationSteps = {
    // 1: children, drills and the facts missed in them.
    {
        QStringLiteral("CREATE TABLE children (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
                       " last_used INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("CREATE TABLE drills (id INTEGER PRIMARY KEY,"
                       " child_id INTEGER NOT NULL REFERENCES children(id),"
                       " finished_at_ms INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL,"
                       " operation INTEGER NOT NULL, level INTEGER NOT NULL,"
                       " duration_ms INTEGER NOT NULL, score INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE missed_facts (drill_id INTEGER NOT NULL REFERENCES drills(id),"
                       " child_id INTEGER NOT NULL, operation INTEGER NOT NULL,"
                       " left_number INTEGER NOT NULL, top_number INTEGER NOT NULL, result INTEGER NOT NULL)"),
    },
    // 2: indexes for the record window's queries, so that years of drills open at once.
    {
        QStringLiteral("CREATE INDEX drills_by_child_mode ON drills (child_id, operation, level, finished_at_ms)"),
        QStringLiteral("CREATE INDEX missed_by_child_operation"
                       " ON missed_facts (child_id, operation, left_number, top_number, result)"),
        QStringLiteral("CREATE INDEX missed_by_drill ON missed_facts (drill_id)"),
    },
    // 3: child ids never used twice (AUTOINCREMENT), so that a drill filed for a deleted child in
    // another window cannot land under a child added after it. SQLite cannot add AUTOINCREMENT to
    // a table, so the table is made anew with the same rows; with foreign keys off for the move.
    // The count starts above every child id the drills still name, deleted children's included.
    {
        QStringLiteral("CREATE TABLE children_new (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE,"
                       " last_used INTEGER NOT NULL DEFAULT 0)"),
        QStringLiteral("INSERT INTO children_new (id, name, last_used) SELECT id, name, last_used FROM children"),
        QStringLiteral("DROP TABLE children"),
        QStringLiteral("ALTER TABLE children_new RENAME TO children"),
        QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'children'"),
        QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT 'children', max("
                       "(SELECT coalesce(max(id), 0) FROM children), (SELECT coalesce(max(child_id), 0) FROM drills),"
                       " (SELECT coalesce(max(child_id), 0) FROM missed_facts))"),
    },
};
static_assert(RecordStore::SchemaVersion == 3, "add a migration step for the new version");

// The tables, column by column, of the record files made before they carried our application id
// (schema versions 1 and 2). A file without the id is taken as ours only when it has exactly these.
const QMap<QString, QStringList> UnmarkedTables = {
    {QStringLiteral("children"), {"id", "name", "last_used"}},
    {QStringLiteral("drills"),
     {"id", "child_id", "finished_at_ms", "utc_offset_s", "operation", "level", "duration_ms", "score"}},
    {QStringLiteral("missed_facts"), {"drill_id", "child_id", "operation", "left_number", "top_number", "result"}},
};
constexpr int LastUnmarkedVersion = 2;

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("pelmora-records-%1").arg(next++);
}

} // namespace

QString RecordStore::defaultPath()
{
    // A relative XDG_DATA_HOME is to be ignored (Qt takes it from the current folder): the default then.
    const QString dataHome = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    const QString folder = QDir::isRelativePath(dataHome)
                               ? QDir::homePath() + QStringLiteral("/.local/share")
                               : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The folder is named in lower case whatever the application name, as Unix programs do.
    return folder + QStringLiteral("/pelmora/records.sqlite");
}

RecordStore::RecordStore(const QString &path, int busyTimeoutMs, StatfsFunction statfsFunction)
    : m_path(path), m_network(records::networkFileSystem(path, statfsFunction)), m_connectionName(uniqueConnectionName()),
      m_queries([this](const QString &sql, const QVariantList &values) { return run(sql, values); }, QStringLiteral("rowid"))
{
    // SQLite would open a device or a FIFO as the file, and make its journal beside it (in /dev,
    // for a link to /dev/zero).
    for (const QString suffix : {"", "-journal", "-wal", "-shm"})
        if (const auto what = files::notAFile(path + suffix))
            throw StoreError(StoreError::Kind::NotAFile, path, suffix.isEmpty() ? *what : path + suffix + ": " + *what);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw StoreError(StoreError::Kind::ReadOnlyFolder, path,
                         QStringLiteral("cannot create the folder %1").arg(folder));
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    try {
        if (!m_db.isValid())
            throw StoreError(StoreError::Kind::Unavailable, path, QStringLiteral("Qt's SQLite driver is not installed"));
        const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
        int version = 0;
        if (QFileInfo(path).size() > 0) {
            // Looked at through a read-only connection first: one that may write could change a
            // file that is not ours even by reading it (rolling back its journal, checkpointing
            // its WAL). One read transaction, so that another Pelmora's write is seen whole or not.
            open(busy + QStringLiteral(";QSQLITE_OPEN_READONLY"));
            run(QStringLiteral("BEGIN"));
            version = ownSchemaVersion();
            run(QStringLiteral("COMMIT"));
            m_db.close();
        }
        open(busy);
        prepare(version);
    } catch (...) {
        closeConnection(); // the destructor does not run
        throw;
    }
}

RecordStore::~RecordStore()
{
    closeConnection();
}

void RecordStore::closeConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void RecordStore::fail(const QSqlError &error) const
{
    throw StoreError(kindOfSqliteFailure(error.nativeErrorCode().toInt(), m_path), m_path, error.databaseText());
}

QSqlQuery RecordStore::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
    return query;
}

QVariant RecordStore::firstValue(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish(); // a statement left open would hold up the COMMIT of a transaction
    return value;
}

// BEGIN IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so that two
// writers queue up instead of one of them failing when it turns from reading to writing.
template <typename Work>
void RecordStore::inTransaction(Work &&work)
{
    run(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        work();
        run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK")); // may fail when SQLite rolled back already
        throw;
    }
}

// Qt's driver only opens the file here: SQLite reads it at the first statement.
void RecordStore::open(const QString &options)
{
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(options);
    if (!m_db.open())
        fail(m_db.lastError());
}

int RecordStore::ownSchemaVersion()
{
    // The first read of the file: a file that is not a database fails here, as Corrupt.
    const qint64 applicationId = firstValue(QStringLiteral("PRAGMA application_id")).toLongLong();
    const int version = firstValue(QStringLiteral("PRAGMA user_version")).toInt();
    QMap<QString, QStringList> tables;
    QSqlQuery names = run(QStringLiteral("SELECT name FROM sqlite_master"
                                         " WHERE type = 'table' AND substr(name, 1, 7) != 'sqlite_'"));
    while (names.next())
        tables.insert(names.value(0).toString(), {});
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        QSqlQuery columns = run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.key()});
        while (columns.next())
            table.value().append(columns.value(0).toString());
    }

    if (applicationId == ApplicationId) {
        if (version > SchemaVersion)
            throw StoreError(StoreError::Kind::NewerSchema, m_path,
                             QStringLiteral("schema version %1, this program knows %2").arg(version).arg(SchemaVersion));
        if (version < 1) // we set the mark and the version in one transaction
            throw StoreError(StoreError::Kind::Corrupt, m_path, QStringLiteral("schema version %1").arg(version));
        return version;
    }
    if (applicationId == 0 && version == 0 && tables.isEmpty())
        return 0; // a new file, or one whose first start was cut short
    if (applicationId == 0 && version >= 1 && version <= LastUnmarkedVersion && tables == UnmarkedTables)
        return version; // ours from before the mark
    throw StoreError(StoreError::Kind::Foreign, m_path, QStringLiteral("application_id %1, user_version %2, tables: %3")
                                                           .arg(applicationId).arg(version).arg(tables.size()));
}

// Readies a file found empty or ours at `version`: WAL, full sync, the schema brought up to date
// in one transaction, and foreign keys checked from then on.
void RecordStore::prepare(int version)
{
    if (m_network) {
        // SQLite's WAL needs memory shared by every user of the file, which computers sharing a
        // network file system do not have, and such file systems' locks are not to be trusted
        // (SQLite's "WAL" and "Appropriate Uses" pages). A rollback journal, then, and the lock
        // taken once and held while the file is open: one Pelmora at a time, the others busy.
        run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        if (firstValue(QStringLiteral("PRAGMA journal_mode=DELETE")).toString() != QLatin1String("delete"))
            throw StoreError(StoreError::Kind::ReadOnly, m_path, QStringLiteral("cannot leave WAL mode"));
    } else if (firstValue(QStringLiteral("PRAGMA journal_mode=WAL")).toString() != QLatin1String("wal"))
        throw StoreError(StoreError::Kind::ReadOnly, m_path, QStringLiteral("cannot switch to WAL mode"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    if (version < SchemaVersion) {
        inTransaction([&] {
            // Looked at again under the write lock: another Pelmora may have brought it up meanwhile.
            for (int step = ownSchemaVersion(); step < SchemaVersion; ++step)
                for (const QString &statement : MigrationSteps[step])
                    run(statement);
            run(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId));
            run(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
        });
    }
    // Off while the schema changes (a table is made anew), on for every write after it.
    run(QStringLiteral("PRAGMA foreign_keys=ON"));
}

QList<Child> RecordStore::children()
{
    QList<Child> result;
    QSqlQuery query = run(QStringLiteral("SELECT id, name FROM children ORDER BY id"));
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toString()});
    return result;
}

qint64 RecordStore::addChild(const QString &name)
{
    run(QStringLiteral("INSERT OR IGNORE INTO children (name) VALUES (?)"), {name});
    QSqlQuery query = run(QStringLiteral("SELECT id FROM children WHERE name = ?"), {name});
    if (!query.next())
        throw StoreError(StoreError::Kind::Unavailable, m_path, QStringLiteral("the new name was not kept"));
    return query.value(0).toLongLong();
}

std::optional<qint64> RecordStore::lastUsedChild()
{
    QSqlQuery query = run(QStringLiteral("SELECT id FROM children ORDER BY last_used DESC, id DESC LIMIT 1"));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

void RecordStore::setLastUsedChild(qint64 childId)
{
    run(QStringLiteral("UPDATE children SET last_used = (SELECT max(last_used) + 1 FROM children) WHERE id = ?"),
        {childId});
}

void RecordStore::deleteChild(qint64 childId)
{
    inTransaction([&] {
        run(QStringLiteral("DELETE FROM missed_facts WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM drills WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM children WHERE id = ?"), {childId});
    });
}

qint64 RecordStore::addDrill(qint64 childId, const DrillResult &drill)
{
    qint64 drillId = 0;
    inTransaction([&] {
        // Asked under the write lock, so that no other window can delete the child before the insert.
        if (firstValue(QStringLiteral("SELECT count(*) FROM children WHERE id = ?"), {childId}).toInt() == 0)
            throw StoreError::childGone(m_path, childId);
        QSqlQuery insert = run(QStringLiteral("INSERT INTO drills (child_id, finished_at_ms, utc_offset_s, operation,"
                                              " level, duration_ms, score) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                               {childId, drill.finishedAt.toMSecsSinceEpoch(), drill.finishedAt.offsetFromUtc(),
                                drill.operation, drill.level, drill.durationMs, drill.score});
        drillId = insert.lastInsertId().toLongLong();
        for (const Fact &fact : drill.missed)
            run(QStringLiteral("INSERT INTO missed_facts (drill_id, child_id, operation, left_number, top_number,"
                               " result) VALUES (?, ?, ?, ?, ?, ?)"),
                {drillId, childId, drill.operation, fact.left, fact.top, fact.result});
        setLastUsedChild(childId);
    });
    return drillId;
}

// The reading queries are those of the class's server too (DrillQueries).

ModeSummary RecordStore::summary(qint64 childId, int operation, int level)
{
    return m_queries.summary(childId, operation, level);
}

QList<TimePoint> RecordStore::times(qint64 childId, int operation, int level)
{
    return m_queries.times(childId, operation, level);
}

QList<FactCount> RecordStore::mostMissed(qint64 childId, int operation, int limit)
{
    return m_queries.mostMissed(childId, operation, limit);
}

QList<StoredDrill> RecordStore::history(qint64 childId)
{
    return m_queries.history(childId);
}

QList<NamedDrill> RecordStore::everyonesHistory()
{
    return m_queries.everyonesHistory();
}

} // namespace records
