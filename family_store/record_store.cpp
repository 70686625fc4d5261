// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "family_store/record_store.h"

#include "records/child_name.h"

#include "store_sql/drill_days.h"
#include "store_sql/drill_rows.h"
#include "store_sql/migrations.h"
#include "store_sql/sql_transaction.h"
#include "store_sql/sqlite_errors.h"

#include "files/output_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

namespace records {

namespace {

// Each day's best of a mode in the order DayBestOrder (the rowid is an index's last column): the
// index holds the very expression of a drill's local day that the queries are written with, so
// that they are answered from it. (Above the migration steps, which make it.)
const QString DailyBestIndex = QStringLiteral("CREATE INDEX drills_by_child_mode_day ON drills (child_id, operation,"
                                              " level, %1, duration_ms, score DESC)").arg(LocalDaySql);

// The family's file keeps each mode's count of drills itself, and a drill's missed facts in the
// order they were filed.
const DrillDialect FamilyDrills{QStringLiteral("rowid"), QStringLiteral("drill_counts")};

// The file's own count of drills per child and mode, kept by triggers whoever writes the drills:
// SQLite can only count an index range by stepping through it, which at a million drills costs
// more than the rest of the record window's refresh.
const QString CountDrill = QStringLiteral(
    "INSERT INTO drill_counts (child_id, operation, level, drills) VALUES (%1.child_id, %1.operation, %1.level, 1)"
    " ON CONFLICT (child_id, operation, level) DO UPDATE SET drills = drills + 1;");
const QString UncountDrill = QStringLiteral(
    "UPDATE drill_counts SET drills = drills - 1"
    " WHERE child_id = %1.child_id AND operation = %1.operation AND level = %1.level;"
    " DELETE FROM drill_counts WHERE child_id = %1.child_id AND operation = %1.operation AND level = %1.level"
    " AND drills <= 0;");

// Each step brings the schema from the version before it to its own; a file is taken through
// every step above its PRAGMA user_version, in one transaction.
const MigrationSteps Migrations = {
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
    // 4: the routine: each drill's sheet number and whether it was played on paper; per child and
    // mode the target time and today's sheet; per child whether the running time is hidden. And
    // for years of drills: the index of each day's best, and the count of drills per child and
    // mode, filled from the drills there are.
    {
        QStringLiteral("ALTER TABLE drills ADD COLUMN seed INTEGER"),
        QStringLiteral("ALTER TABLE drills ADD COLUMN paper INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("ALTER TABLE children ADD COLUMN hide_time INTEGER NOT NULL DEFAULT 0"),
        QStringLiteral("CREATE TABLE mode_settings (child_id INTEGER NOT NULL REFERENCES children(id) ON DELETE CASCADE,"
                       " operation INTEGER NOT NULL, level INTEGER NOT NULL, target_ms INTEGER, sheet INTEGER,"
                       " PRIMARY KEY (child_id, operation, level))"),
        DailyBestIndex,
        QStringLiteral("CREATE TABLE drill_counts (child_id INTEGER NOT NULL, operation INTEGER NOT NULL,"
                       " level INTEGER NOT NULL, drills INTEGER NOT NULL, PRIMARY KEY (child_id, operation, level))"
                       " WITHOUT ROWID"),
        QStringLiteral("INSERT INTO drill_counts (child_id, operation, level, drills)"
                       " SELECT child_id, operation, level, count(*) FROM drills GROUP BY child_id, operation, level"),
        QStringLiteral("CREATE TRIGGER drill_counted AFTER INSERT ON drills BEGIN %1 END").arg(CountDrill.arg("NEW")),
        QStringLiteral("CREATE TRIGGER drill_uncounted AFTER DELETE ON drills BEGIN %1 END").arg(UncountDrill.arg("OLD")),
        QStringLiteral("CREATE TRIGGER drill_recounted AFTER UPDATE OF child_id, operation, level ON drills BEGIN %1 %2 END")
            .arg(UncountDrill.arg("OLD"), CountDrill.arg("NEW")),
    },
};
static_assert(RecordStore::SchemaVersion == 4, "add a migration step for the new version");

// The tables, column by column, of the record files made before they carried our application id
// (schema versions 1 and 2). A file without the id is taken as ours only when it has exactly these.
const QMap<QString, QStringList> UnmarkedTables = {
    {QStringLiteral("children"), {"id", "name", "last_used"}},
    {QStringLiteral("drills"),
     {"id", "child_id", "finished_at_ms", "utc_offset_s", "operation", "level", "duration_ms", "score"}},
    {QStringLiteral("missed_facts"), {"drill_id", "child_id", "operation", "left_number", "top_number", "result"}},
};
constexpr int LastUnmarkedVersion = 2;

// A child's drills, oldest first, each with its missed facts in cell order (the order of the index
// missed_by_drill) as "left top result left top result ...".
const QString DrillsWithFacts = QStringLiteral(
    "SELECT %1,"
    " (SELECT group_concat(left_number || ' ' || top_number || ' ' || result, ' ') FROM missed_facts"
    "  WHERE drill_id = drills.id)"
    " FROM drills WHERE child_id = ? ORDER BY finished_at_ms, id").arg(DrillColumns);

QList<Fact> factsOfText(const QString &text)
{
    const QStringList numbers = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<Fact> facts;
    for (qsizetype i = 0; i + 2 < numbers.size(); i += 3)
        facts.append({numbers[i].toInt(), numbers[i + 1].toInt(), numbers[i + 2].toInt()});
    return facts;
}

constexpr int DeleteBatch = 20'000; // rows a statement, between two reports of progress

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
    : m_path(path), m_network(records::networkFileSystem(path, statfsFunction)),
      m_connection(QStringLiteral("QSQLITE"), QStringLiteral("records")),
      m_sql(m_connection.db(), [this](const QSqlError &error) { return sqliteError(error, m_path); }),
      m_queries([this](const QString &sql, const QVariantList &values) { return m_sql.run(sql, values); }, FamilyDrills)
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
    if (!m_connection.hasDriver())
        throw StoreError(StoreError::Kind::Unavailable, path, QStringLiteral("Qt's SQLite driver is not installed"));
    const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    // Several Pelmoras opening a new file at once can find it busy in steps where SQLite does
    // not wait (switching to WAL, a first read of the WAL): then each waits its turn, within
    // the same time it would wait for a write.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            openAndPrepare(busy);
            break;
        } catch (const StoreError &error) {
            if (error.kind() != StoreError::Kind::Busy || waited.elapsed() >= busyTimeoutMs)
                throw;
            m_connection.db().close();
            QThread::msleep(10);
        }
    }
}

void RecordStore::openAndPrepare(const QString &busyOption)
{
    int version = 0;
    if (QFileInfo(m_path).size() > 0) {
        // Looked at through a read-only connection first: one that may write could change a
        // file that is not ours even by reading it (rolling back its journal, checkpointing
        // its WAL). One read transaction, so that another Pelmora's write is seen whole or not.
        open(busyOption + QStringLiteral(";QSQLITE_OPEN_READONLY"));
        records::inTransaction(m_sql, SqliteBegin.read, [&] { version = ownSchemaVersion(); });
        m_connection.db().close();
    }
    open(busyOption);
    prepare(version);
}

RecordStore::~RecordStore() = default;

template <typename Work>
void RecordStore::inTransaction(Work &&work)
{
    records::inTransaction(m_sql, SqliteBegin.write, std::forward<Work>(work));
}

// Qt's driver only opens the file here: SQLite reads it at the first statement.
void RecordStore::open(const QString &options)
{
    QSqlDatabase &db = m_connection.db();
    db.setDatabaseName(m_path);
    db.setConnectOptions(options);
    if (!db.open())
        m_sql.fail(db.lastError());
}

int RecordStore::ownSchemaVersion()
{
    // The first read of the file: a file that is not a database fails here, as Corrupt.
    const qint64 applicationId = m_sql.firstValue(QStringLiteral("PRAGMA application_id")).toLongLong();
    const int version = m_sql.firstValue(QStringLiteral("PRAGMA user_version")).toInt();
    QMap<QString, QStringList> tables;
    QSqlQuery names = m_sql.run(QStringLiteral("SELECT name FROM sqlite_master"
                                         " WHERE type = 'table' AND substr(name, 1, 7) != 'sqlite_'"));
    while (names.next())
        tables.insert(names.value(0).toString(), {});
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        QSqlQuery columns = m_sql.run(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table.key()});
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
        m_sql.run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        if (m_sql.firstValue(QStringLiteral("PRAGMA journal_mode=DELETE")).toString() != QLatin1String("delete"))
            throw StoreError(StoreError::Kind::ReadOnly, m_path, QStringLiteral("cannot leave WAL mode"));
    } else if (m_sql.firstValue(QStringLiteral("PRAGMA journal_mode=WAL")).toString() != QLatin1String("wal"))
        throw StoreError(StoreError::Kind::ReadOnly, m_path, QStringLiteral("cannot switch to WAL mode"));
    m_sql.run(QStringLiteral("PRAGMA synchronous=FULL"));
    if (version < SchemaVersion) {
        inTransaction([&] {
            // Looked at again under the write lock: another Pelmora may have brought it up meanwhile.
            runMigrations(m_sql, Migrations, ownSchemaVersion(), SchemaVersion, [&](int reached) {
                m_sql.run(QStringLiteral("PRAGMA user_version=%1").arg(reached));
            });
            m_sql.run(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId));
        });
    }
    // Off while the schema changes (a table is made anew), on for every write after it.
    m_sql.run(QStringLiteral("PRAGMA foreign_keys=ON"));
}

QStringList RecordStore::refreshStatements(bool withDailyBestIndex)
{
    return DrillQueries::refreshStatements(FamilyDrills, withDailyBestIndex ? DrillQueries::DayReading::Seeks
                                                                            : DrillQueries::DayReading::Scan);
}

QString RecordStore::dailyBestIndexSql() { return DailyBestIndex; }

QList<Child> RecordStore::children()
{
    QList<Child> result;
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT id, name FROM children ORDER BY id"));
    while (query.next())
        result.append({query.value(0).toLongLong(), query.value(1).toString(), std::nullopt});
    return result;
}

qint64 RecordStore::addChild(const QString &typed)
{
    const QString name = normalName(typed); // one child however the name's characters were composed
    m_sql.run(QStringLiteral("INSERT OR IGNORE INTO children (name) VALUES (?)"), {name});
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT id FROM children WHERE name = ?"), {name});
    if (!query.next())
        throw StoreError(StoreError::Kind::Unavailable, m_path, QStringLiteral("the new name was not kept"));
    return query.value(0).toLongLong();
}

std::optional<qint64> RecordStore::lastUsedChild()
{
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT id FROM children ORDER BY last_used DESC, id DESC LIMIT 1"));
    if (!query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

void RecordStore::setLastUsedChild(qint64 childId)
{
    m_sql.run(QStringLiteral("UPDATE children SET last_used = (SELECT max(last_used) + 1 FROM children) WHERE id = ?"),
              {childId});
}

void RecordStore::deleteChild(qint64 childId, const Progress &progress)
{
    m_figures.clear();
    inTransaction([&] {
        // In batches, so that the progress can be told; all in the one transaction all the same.
        const qint64 total = m_sql.firstValue(QStringLiteral("SELECT count(*) FROM missed_facts WHERE child_id = ?"), {childId})
                                 .toLongLong()
                             + m_sql.firstValue(QStringLiteral("SELECT count(*) FROM drills WHERE child_id = ?"), {childId})
                                   .toLongLong();
        qint64 done = 0;
        for (const QString table : {"missed_facts", "drills"}) {
            const QString batch = QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE child_id = ?"
                                                 " LIMIT %2)").arg(table).arg(DeleteBatch);
            for (int deleted = DeleteBatch; deleted == DeleteBatch; done += deleted) {
                deleted = m_sql.run(batch, {childId}).numRowsAffected();
                if (progress)
                    progress(done + deleted, total);
            }
        }
        m_sql.run(QStringLiteral("DELETE FROM children WHERE id = ?"), {childId});
    });
}

qint64 RecordStore::addDrill(qint64 childId, const DrillResult &drill)
{
    qint64 drillId = 0;
    inTransaction([&] {
        // Asked under the write lock, so that no other window can delete the child before the insert.
        if (m_sql.firstValue(QStringLiteral("SELECT count(*) FROM children WHERE id = ?"), {childId}).toInt() == 0)
            throw StoreError::childGone(m_path, childId);
        QSqlQuery insert = m_sql.run(QStringLiteral("INSERT INTO drills (child_id, finished_at_ms, utc_offset_s, operation,"
                                              " level, duration_ms, score, seed, paper)"
                                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {childId, drill.finishedAt.toMSecsSinceEpoch(), drill.finishedAt.offsetFromUtc(),
                                drill.operation, drill.level, drill.durationMs, drill.score,
                                nullable(drill.seed),
                                int(drill.paper)});
        drillId = insert.lastInsertId().toLongLong();
        for (const Fact &fact : drill.missed)
            m_sql.run(QStringLiteral("INSERT INTO missed_facts (drill_id, child_id, operation, left_number, top_number,"
                               " result) VALUES (?, ?, ?, ?, ?, ?)"),
                {drillId, childId, drill.operation, fact.left, fact.top, fact.result});
        setLastUsedChild(childId);
    });
    rememberFiled(childId, drill);
    return drillId;
}

RecordStore::ModeFigures &RecordStore::figures(const ModeKey &mode)
{
    const qint64 version = m_sql.firstValue(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (version != m_dataVersion) {
        m_figures.clear();
        m_dataVersion = version;
    }
    return m_figures[mode];
}

// This connection's own writes leave data_version as it was: the drill is counted in here.
void RecordStore::rememberFiled(qint64 childId, const DrillResult &drill)
{
    const auto found = m_figures.find({childId, drill.operation, drill.level});
    if (found == m_figures.end())
        return;
    ModeFigures &mode = found->second;
    if (mode.days) {
        const DayBest filed{localDayOf(drill.finishedAt), std::clamp<qint64>(drill.durationMs, 0, LongestDurationMs),
                            std::clamp(drill.score, 0, 100), drill.paper};
        QList<DayBest> &days = *mode.days;
        const auto at = std::lower_bound(days.begin(), days.end(), filed.day,
                                         [](const DayBest &day, QDate date) { return day.day < date; });
        if (at == days.end() || at->day != filed.day)
            days.insert(at, filed);
        else if (beatsDayBest(filed, *at))
            *at = filed;
    }
}

ModeSummary RecordStore::summary(qint64 childId, int operation, int level)
{
    return m_queries.summary(childId, operation, level, dailyBests(childId, operation, level));
}

QList<DayBest> RecordStore::dailyBests(qint64 childId, int operation, int level)
{
    const ModeKey mode{childId, operation, level};
    ModeFigures &remembered = figures(mode);
    if (!remembered.days)
        remembered.days = readDailyBests(mode);
    return *remembered.days;
}

QList<DayBest> RecordStore::readDailyBests(const ModeKey &mode)
{
    const auto &[childId, operation, level] = mode;
    // Looked for at the first need, so that opening the file reads nothing more than it did.
    if (!m_hasDailyBestIndex)
        m_hasDailyBestIndex = m_sql.firstValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"
                                                              " AND name = 'drills_by_child_mode_day'")).toInt() > 0;
    return m_queries.dailyBests(childId, operation, level,
                                *m_hasDailyBestIndex ? DrillQueries::DayReading::Seeks : DrillQueries::DayReading::Scan);
}

QList<FactCount> RecordStore::mostMissed(qint64 childId, int operation, int limit, int recentDrills)
{
    return m_queries.mostMissed(childId, operation, limit, recentDrills);
}

qint64 RecordStore::drillCount(std::optional<qint64> childId)
{
    return m_queries.drillCount(childId);
}

bool RecordStore::readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take)
{
    // One snapshot of the file: a drill filed meanwhile by another Pelmora is in it whole or not at all.
    bool whole = true;
    records::inTransaction(m_sql, SqliteBegin.read, [&] {
        QList<Child> whose;
        if (childId) {
            const QVariant name = m_sql.firstValue(QStringLiteral("SELECT name FROM children WHERE id = ?"), {*childId});
            whose.append({*childId, name.toString(), std::nullopt});
        } else {
            QSqlQuery names = m_sql.run(QStringLiteral("SELECT id, name FROM children ORDER BY name, id"));
            while (names.next())
                whose.append({names.value(0).toLongLong(), names.value(1).toString(), std::nullopt});
        }
        for (const Child &child : whose) {
            QSqlQuery query = m_sql.run(DrillsWithFacts, {child.id});
            while (whole && query.next()) {
                NamedDrill named{child.name, drillOfRow(query)};
                named.drill.result.missed = factsOfText(query.value(DrillColumnCount).toString());
                whole = take(named);
            }
            if (!whole)
                break;
        }
    });
    return whole;
}

QList<StoredDrill> RecordStore::history(qint64 childId)
{
    QList<StoredDrill> drills;
    readDrills(childId, [&](const NamedDrill &named) {
        drills.append(named.drill);
        return true;
    });
    return drills;
}

QList<NamedDrill> RecordStore::everyonesHistory()
{
    QList<NamedDrill> drills;
    readDrills(std::nullopt, [&](const NamedDrill &named) {
        drills.append(named);
        return true;
    });
    return drills;
}

QList<ModeTotals> RecordStore::modeSummaries(qint64 childId)
{
    // Each best from the mode's daily bests: remembered, and the shown mode's read already.
    return m_queries.modeSummaries(childId, [&](int operation, int level) { return dailyBests(childId, operation, level); });
}

ChildSettings RecordStore::childSettings(qint64 childId)
{
    ChildSettings settings;
    settings.hideTime = m_sql.firstValue(QStringLiteral("SELECT hide_time FROM children WHERE id = ?"), {childId}).toBool();
    return settings;
}

void RecordStore::setChildSettings(qint64 childId, const ChildSettings &settings)
{
    m_sql.run(QStringLiteral("UPDATE children SET hide_time = ? WHERE id = ?"), {int(settings.hideTime), childId});
}

ModeSetting RecordStore::modeSetting(qint64 childId, int operation, int level)
{
    ModeSetting setting;
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT target_ms, sheet FROM mode_settings"
                                         " WHERE child_id = ? AND operation = ? AND level = ?"),
                          {childId, operation, level});
    if (query.next()) {
        if (!query.value(0).isNull())
            setting.targetMs = durationOfColumn(query, 0);
        setting.sheet = seedOfColumn(query, 1);
    }
    return setting;
}

void RecordStore::setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting)
{
    m_sql.run(QStringLiteral("INSERT OR REPLACE INTO mode_settings (child_id, operation, level, target_ms, sheet)"
                       " VALUES (?, ?, ?, ?, ?)"),
        {childId, operation, level, nullable(setting.targetMs),
         nullable(setting.sheet)});
}

} // namespace records
