// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/record_store.h"

#include "files/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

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
};
static_assert(RecordStore::SchemaVersion == 2, "add a migration step for the new version");

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("pelmora-records-%1").arg(next++);
}

QDateTime dateTimeOf(qint64 ms, int offsetSeconds)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, offsetSeconds);
}

// The columns drillOfRow reads, in its order; a query selects them first.
const QString DrillColumns = QStringLiteral("id, finished_at_ms, utc_offset_s, operation, level, duration_ms, score");

// One drill from a row that starts with DrillColumns; its missed facts are read apart.
StoredDrill drillOfRow(const QSqlQuery &row)
{
    StoredDrill drill;
    drill.id = row.value(0).toLongLong();
    drill.result.finishedAt = dateTimeOf(row.value(1).toLongLong(), row.value(2).toInt());
    drill.result.operation = row.value(3).toInt();
    drill.result.level = row.value(4).toInt();
    drill.result.durationMs = row.value(5).toLongLong();
    drill.result.score = row.value(6).toInt();
    return drill;
}

// One fact from the columns left_number, top_number, result, found from the column `first` on.
Fact factOfRow(const QSqlQuery &row, int first = 0)
{
    return {row.value(first).toInt(), row.value(first + 1).toInt(), row.value(first + 2).toInt()};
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

RecordStore::RecordStore(const QString &path, int busyTimeoutMs)
    : m_path(path), m_connectionName(uniqueConnectionName())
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
    if (!m_db.isValid())
        throw StoreError(StoreError::Kind::Unavailable, path, QStringLiteral("Qt's SQLite driver is not installed"));
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!m_db.open())
        fail(m_db.lastError());
    migrate();
}

RecordStore::~RecordStore()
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

QVariant RecordStore::firstValue(const QString &sql)
{
    QSqlQuery query = run(sql);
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

void RecordStore::migrate()
{
    // Reading the version is the first read of the file: a file that is not a database fails here.
    const auto versionOf = [this] { return firstValue(QStringLiteral("PRAGMA user_version")).toInt(); };
    const auto refuseNewer = [this](int version) {
        if (version > SchemaVersion)
            throw StoreError(StoreError::Kind::NewerSchema, m_path,
                             QStringLiteral("schema version %1, this program knows %2").arg(version).arg(SchemaVersion));
    };
    int version = versionOf();
    refuseNewer(version);
    if (version == 0 && firstValue(QStringLiteral("SELECT count(*) FROM sqlite_master")).toInt() > 0)
        throw StoreError(StoreError::Kind::Corrupt, m_path, QStringLiteral("not a Pelmora record file"));
    if (firstValue(QStringLiteral("PRAGMA journal_mode=WAL")).toString() != QLatin1String("wal"))
        throw StoreError(StoreError::Kind::ReadOnly, m_path, QStringLiteral("cannot switch to WAL mode"));
    run(QStringLiteral("PRAGMA synchronous=FULL"));
    if (version == SchemaVersion)
        return;
    inTransaction([&] {
        version = versionOf(); // another Pelmora may have done it meanwhile
        refuseNewer(version);
        for (int step = version; step < SchemaVersion; ++step)
            for (const QString &statement : MigrationSteps[step])
                run(statement);
        run(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion));
    });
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

QHash<qint64, QList<Fact>> RecordStore::missedFacts(const QString &condition, const QVariantList &values)
{
    QHash<qint64, QList<Fact>> missed;
    QSqlQuery query = run(QStringLiteral("SELECT drill_id, left_number, top_number, result FROM missed_facts"
                                         " WHERE %1 ORDER BY drill_id, rowid").arg(condition), values);
    while (query.next())
        missed[query.value(0).toLongLong()].append(factOfRow(query, 1));
    return missed;
}

ModeSummary RecordStore::summary(qint64 childId, int operation, int level)
{
    const QVariantList mode{childId, operation, level};
    ModeSummary summary;
    QSqlQuery totals = run(QStringLiteral("SELECT count(*), min(duration_ms) FROM drills"
                                          " WHERE child_id = ? AND operation = ? AND level = ?"), mode);
    if (totals.next()) {
        summary.count = totals.value(0).toInt();
        if (!totals.value(1).isNull())
            summary.bestMs = totals.value(1).toLongLong();
    }
    QSqlQuery last = run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? AND operation = ? AND level = ?"
                                        " ORDER BY finished_at_ms DESC, id DESC LIMIT 1").arg(DrillColumns), mode);
    if (last.next()) {
        StoredDrill drill = drillOfRow(last);
        drill.result.missed = missedFacts(QStringLiteral("drill_id = ?"), {drill.id}).value(drill.id);
        summary.last = drill;
    }
    return summary;
}

QList<TimePoint> RecordStore::times(qint64 childId, int operation, int level)
{
    QList<TimePoint> points;
    QSqlQuery query = run(QStringLiteral("SELECT finished_at_ms, utc_offset_s, duration_ms, score FROM drills"
                                         " WHERE child_id = ? AND operation = ? AND level = ?"
                                         " ORDER BY finished_at_ms, id"), {childId, operation, level});
    while (query.next())
        points.append({dateTimeOf(query.value(0).toLongLong(), query.value(1).toInt()), query.value(2).toLongLong(),
                       query.value(3).toInt()});
    return points;
}

QList<FactCount> RecordStore::mostMissed(qint64 childId, int operation, int limit)
{
    QList<FactCount> counts;
    QSqlQuery query = run(QStringLiteral("SELECT left_number, top_number, result, count(*) AS times FROM missed_facts"
                                         " WHERE child_id = ? AND operation = ?"
                                         " GROUP BY left_number, top_number, result"
                                         " ORDER BY times DESC, left_number, top_number LIMIT ?"),
                          {childId, operation, limit});
    while (query.next())
        counts.append({factOfRow(query), query.value(3).toInt()});
    return counts;
}

QList<StoredDrill> RecordStore::history(qint64 childId)
{
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("child_id = ?"), {childId});
    QList<StoredDrill> drills;
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM drills WHERE child_id = ? ORDER BY finished_at_ms, id")
                              .arg(DrillColumns), {childId});
    while (query.next()) {
        StoredDrill drill = drillOfRow(query);
        drill.result.missed = missed.value(drill.id);
        drills.append(drill);
    }
    return drills;
}

QList<NamedDrill> RecordStore::everyonesHistory()
{
    QList<NamedDrill> drills;
    QSqlQuery query = run(QStringLiteral("SELECT %1, (SELECT name FROM children WHERE children.id = child_id) AS name"
                                         " FROM drills ORDER BY name, child_id, finished_at_ms, id")
                              .arg(DrillColumns));
    while (query.next())
        drills.append({query.value(7).toString(), drillOfRow(query)});
    // Read after the drills, so that a drill filed meanwhile by another Pelmora cannot lose its facts.
    const QHash<qint64, QList<Fact>> missed = missedFacts(QStringLiteral("1"), {}); // every drill's
    for (NamedDrill &named : drills)
        named.drill.result.missed = missed.value(named.drill.id);
    return drills;
}

} // namespace records
