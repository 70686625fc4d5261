// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "records/class_store.h"

#include "records/child_name.h"
#include "records/connection_text.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <atomic>

namespace records {

namespace {

// Each step brings the schema from the version before it to its own.
const QList<QStringList> MigrationSteps = {
    // 1: the schema's version, the children, the drills and the facts missed in them. A drill's
    // uuid is made where it ended; its id orders drills that ended at the same moment.
    {
        QStringLiteral("CREATE TABLE pelmora_schema (version integer NOT NULL)"),
        QStringLiteral("INSERT INTO pelmora_schema (version) VALUES (0)"),
        QStringLiteral("CREATE TABLE children (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                       " name text NOT NULL UNIQUE)"),
        QStringLiteral("CREATE TABLE drills (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                       " uuid uuid NOT NULL UNIQUE, child_id bigint NOT NULL REFERENCES children(id),"
                       " finished_at_ms bigint NOT NULL, utc_offset_s integer NOT NULL,"
                       " operation integer NOT NULL, level integer NOT NULL,"
                       " duration_ms bigint NOT NULL, score integer NOT NULL,"
                       " seed bigint, paper boolean NOT NULL DEFAULT false,"
                       " received_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE TABLE missed_facts (drill_id bigint NOT NULL REFERENCES drills(id),"
                       " position integer NOT NULL, child_id bigint NOT NULL, operation integer NOT NULL,"
                       " left_number integer NOT NULL, top_number integer NOT NULL, result integer NOT NULL)"),
    },
    // 2: indexes for the record window's queries.
    {
        QStringLiteral("CREATE INDEX drills_by_child_mode ON drills (child_id, operation, level, finished_at_ms)"),
        QStringLiteral("CREATE INDEX missed_by_child_operation"
                       " ON missed_facts (child_id, operation, left_number, top_number, result)"),
        QStringLiteral("CREATE INDEX missed_by_drill ON missed_facts (drill_id, position)"),
    },
    // 3: the routine's settings: per child whether the running time is hidden; per child and mode
    // the target time and the sheet every start draws from.
    {
        QStringLiteral("CREATE TABLE child_settings (child_id bigint PRIMARY KEY REFERENCES children(id) ON DELETE CASCADE,"
                       " hide_time boolean NOT NULL DEFAULT false)"),
        QStringLiteral("CREATE TABLE mode_settings (child_id bigint NOT NULL REFERENCES children(id) ON DELETE CASCADE,"
                       " operation integer NOT NULL, level integer NOT NULL, target_ms bigint, sheet bigint,"
                       " PRIMARY KEY (child_id, operation, level))"),
    },
    // 4: the class's roster and one start for everyone. A child of the roster has its 出席番号
    // (none for a name typed in the record window). The teacher's start is a row; listeners hear
    // of it, of every drill (with its child's id), and of every change to the names or settings
    // (no payload: the class as a whole; once for a statement, and the server sends a
    // transaction's identical notices once), at the COMMIT that makes the rows visible.
    {
        QStringLiteral("ALTER TABLE children ADD COLUMN pupil_number integer UNIQUE"),
        QStringLiteral("CREATE TABLE class_starts (id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                       " operation integer NOT NULL, level integer NOT NULL, sheet bigint,"
                       " started_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE FUNCTION pelmora_drill_filed() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$BEGIN PERFORM pg_notify('pelmora_drills', NEW.child_id::text); RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER drills_notify AFTER INSERT ON drills"
                       " FOR EACH ROW EXECUTE FUNCTION pelmora_drill_filed()"),
        QStringLiteral("CREATE FUNCTION pelmora_class_changed() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$BEGIN PERFORM pg_notify('pelmora_drills', ''); RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER children_notify AFTER INSERT OR UPDATE OR DELETE ON children"
                       " FOR EACH STATEMENT EXECUTE FUNCTION pelmora_class_changed()"),
        QStringLiteral("CREATE TRIGGER child_settings_notify AFTER INSERT OR UPDATE OR DELETE ON child_settings"
                       " FOR EACH STATEMENT EXECUTE FUNCTION pelmora_class_changed()"),
        QStringLiteral("CREATE TRIGGER mode_settings_notify AFTER INSERT OR UPDATE OR DELETE ON mode_settings"
                       " FOR EACH STATEMENT EXECUTE FUNCTION pelmora_class_changed()"),
        QStringLiteral("CREATE FUNCTION pelmora_class_started() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$BEGIN PERFORM pg_notify('pelmora_start', NEW.id::text); RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER class_starts_notify AFTER INSERT ON class_starts"
                       " FOR EACH ROW EXECUTE FUNCTION pelmora_class_started()"),
    },
};
static_assert(ClassStore::SchemaVersion == 4, "add a migration step for the new version");

// Two setups at once wait for each other rather than both creating the tables.
constexpr qint64 SetupLock = 0x504C4D52;

QVariant nullable(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

QString uniqueConnectionName()
{
    static std::atomic<int> next{0};
    return QStringLiteral("pelmora-class-%1").arg(next++);
}

QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// SQLSTATE classes and codes (PostgreSQL's appendix "Error Codes").
bool isConnectionFailure(const QString &state)
{
    // No state: libpq's own failure, before or outside the server. 08: connection exception;
    // 57P: the server shutting down; 28: authentication refused.
    return state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P"))
           || state.startsWith(QLatin1String("28"));
}

} // namespace

QString ClassStore::shownConnection(const QString &connection)
{
    return maskedPasswords(connection);
}

void ClassStore::useConnection(QSqlDatabase &db, const QString &connection)
{
    // Qt's driver passes its connect options to libpq as they are (";" between them), after the
    // fields it quotes itself: a connection string, or service=NAME, goes there whole. Our short
    // timeout comes first, so that one in the connection string wins.
    // A server gone silent is noticed too: unacknowledged data, and keepalives on an idle link.
    db.setConnectOptions(QStringLiteral("connect_timeout=%1;tcp_user_timeout=%2;keepalives_idle=10;"
                                        "keepalives_interval=5;keepalives_count=2;application_name=pelmora;")
                             .arg(ConnectTimeoutS).arg(ConnectTimeoutS * 1000 * 3)
                         + connection);
}

ClassStore::ClassStore(const QString &connection, Purpose purpose)
    : m_shown(shownConnection(connection)), m_connectionName(uniqueConnectionName()),
      m_queries([this](const QString &sql, const QVariantList &values) { return run(sql, values); },
                QStringLiteral("position"))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    try {
        if (!m_db.isValid())
            throw StoreError(StoreError::Kind::Unavailable, m_shown,
                             QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)"));
        useConnection(m_db, connection);
        if (!m_db.open())
            throw StoreError(StoreError::Kind::NoServer, m_shown, shownConnection(m_db.lastError().databaseText().trimmed()));
        if (purpose == Purpose::Drills) {
            const int version = schemaVersion();
            if (version > SchemaVersion)
                throw StoreError(StoreError::Kind::NewerSchema, m_shown,
                                 QStringLiteral("schema version %1, this program knows %2").arg(version).arg(SchemaVersion));
            if (version < SchemaVersion)
                throw StoreError(StoreError::Kind::NoClassSchema, m_shown,
                                 QStringLiteral("schema version %1, this program needs %2").arg(version).arg(SchemaVersion));
            m_canChangeChildren = firstValue(QStringLiteral("SELECT has_table_privilege('children', 'INSERT')"
                                                            " AND has_table_privilege('children', 'DELETE')")).toBool();
        }
    } catch (...) {
        closeConnection(); // the destructor does not run
        throw;
    }
}

ClassStore::~ClassStore()
{
    closeConnection();
}

void ClassStore::closeConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void ClassStore::fail(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    m_failedState = state;
    // libpq quotes the part of the connection string it could not read, which may hold a password.
    const QString detail = shownConnection(error.databaseText().trimmed());
    if (isConnectionFailure(state) || !m_db.isOpen())
        throw StoreError(StoreError::Kind::NoServer, m_shown, detail);
    if (state == QLatin1String("42501")) // insufficient_privilege
        throw StoreError(StoreError::Kind::NotPermitted, m_shown, detail);
    if (state == QLatin1String("42P01")) // undefined_table
        throw StoreError(StoreError::Kind::NoClassSchema, m_shown, detail);
    throw StoreError(StoreError::Kind::Unavailable, m_shown, detail);
}

QSqlQuery ClassStore::run(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (values.isEmpty()) { // the schema's statements cannot be prepared; they have no values
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
    return query;
}

QVariant ClassStore::firstValue(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

template <typename Work>
void ClassStore::inTransaction(Work &&work, const std::function<bool(const QString &state)> &changedMeanwhile)
{
    if (!m_db.transaction())
        fail(m_db.lastError());
    try {
        work();
        if (!m_db.commit())
            fail(m_db.lastError());
    } catch (const StoreError &error) {
        if (m_db.isOpen())
            m_db.rollback(); // may fail with the connection gone: the server rolls back then
        if (changedMeanwhile && changedMeanwhile(m_failedState))
            throw StoreError(StoreError::Kind::ChangedMeanwhile, m_shown, QString());
        throw;
    } catch (...) {
        if (m_db.isOpen())
            m_db.rollback();
        throw;
    }
}

int ClassStore::schemaVersion()
{
    if (firstValue(QStringLiteral("SELECT to_regclass('pelmora_schema') IS NOT NULL")).toBool())
        return firstValue(QStringLiteral("SELECT max(version) FROM pelmora_schema")).toInt();
    return 0;
}

int ClassStore::upgradeSchema(int version)
{
    int before = 0;
    inTransaction([&] {
        run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {SetupLock});
        before = schemaVersion();
        if (before > SchemaVersion)
            throw StoreError(StoreError::Kind::NewerSchema, m_shown,
                             QStringLiteral("schema version %1, this program knows %2").arg(before).arg(SchemaVersion));
        for (int step = before; step < std::min(version, SchemaVersion); ++step) {
            for (const QString &statement : MigrationSteps[step])
                run(statement);
            run(QStringLiteral("UPDATE pelmora_schema SET version = ?"), {step + 1});
        }
    });
    return before;
}

QStringList ClassStore::grants(const QString &teacherRole, const QString &pupilRole)
{
    const QString teacher = quotedIdentifier(teacherRole);
    const QString pupil = quotedIdentifier(pupilRole);
    const QString tables =
        QStringLiteral("pelmora_schema, children, drills, missed_facts, child_settings, mode_settings, class_starts");
    return {
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1, %2;").arg(teacher, pupil),
        // Everyone reads the class; pupils add drills and nothing else.
        QStringLiteral("GRANT SELECT ON %1 TO %2, %3;").arg(tables, teacher, pupil),
        QStringLiteral("GRANT INSERT ON drills, missed_facts TO %1, %2;").arg(teacher, pupil),
        // and keep their own target times, sheets and running time, which follow them from computer to computer.
        QStringLiteral("GRANT INSERT, UPDATE ON child_settings, mode_settings TO %1, %2;").arg(teacher, pupil),
        // The teacher keeps the list of names: adds, renames, deletes a child with its drills.
        QStringLiteral("GRANT INSERT, UPDATE, DELETE ON children TO %1;").arg(teacher),
        QStringLiteral("GRANT DELETE ON drills, missed_facts, child_settings, mode_settings TO %1;").arg(teacher),
        // Only the teacher starts the class: anyone may NOTIFY, so a pupil believes a start only
        // once its row is read.
        QStringLiteral("GRANT INSERT ON class_starts TO %1;").arg(teacher),
    };
}

QList<Child> ClassStore::children()
{
    QList<Child> result;
    // In 出席番号 order, as the class's lists are; names typed in after them, as they came.
    QSqlQuery query = run(QStringLiteral("SELECT id, name, pupil_number FROM children ORDER BY pupil_number NULLS LAST, id"));
    while (query.next()) {
        const QVariant number = query.value(2);
        result.append({query.value(0).toLongLong(), query.value(1).toString(),
                       number.isNull() ? std::nullopt : std::optional<int>(number.toInt())});
    }
    return result;
}

RosterPlan ClassStore::importRoster(const QList<RosterEntry> &given, bool renames, const std::optional<RosterPlan> &shown)
{
    QList<RosterEntry> roster = given;
    for (RosterEntry &entry : roster)
        entry.name = normalName(entry.name);
    QSet<int> numbers;
    QSet<QString> names;
    for (const RosterEntry &entry : roster) {
        if (entry.number < 1 || entry.name.trimmed().isEmpty() || numbers.contains(entry.number)
            || names.contains(entry.name))
            throw StoreError(StoreError::Kind::Unavailable, m_shown,
                             QStringLiteral("the roster's line %1 %2 is empty or there twice").arg(entry.number).arg(entry.name));
        numbers.insert(entry.number);
        names.insert(entry.name);
    }
    RosterPlan plan;
    inTransaction([&] {
        struct Known {
            qint64 id;
            QString name;
            std::optional<int> number;
        };
        QList<Known> known;
        QSqlQuery query = run(QStringLiteral("SELECT id, name, pupil_number FROM children ORDER BY id FOR UPDATE"));
        while (query.next())
            known.append({query.value(0).toLongLong(), query.value(1).toString(),
                          query.value(2).isNull() ? std::nullopt : std::optional<int>(query.value(2).toInt())});

        // Which child each line is: the one of its name (its drills follow it to its new number,
        // and a name typed in earlier takes its number); else the one with its number, renamed;
        // else a new child.
        QHash<qint64, const RosterEntry *> lineOf;
        QList<const RosterEntry *> unmatched;
        for (const RosterEntry &entry : roster) {
            const auto found = std::find_if(known.begin(), known.end(),
                                            [&](const Known &child) { return child.name == entry.name; });
            if (found != known.end())
                lineOf.insert(found->id, &entry);
            else
                unmatched.append(&entry);
        }
        QList<const RosterEntry *> added;
        for (const RosterEntry *entry : unmatched) {
            const auto found = std::find_if(known.begin(), known.end(), [&](const Known &child) {
                return child.number == entry->number && !lineOf.contains(child.id);
            });
            if (found != known.end())
                lineOf.insert(found->id, entry);
            else
                added.append(entry);
        }

        // The plan, told before anything changes. A line matched by name keeps the name, so a
        // rename is always a line matched by its number.
        plan.added = int(added.size());
        for (const Known &child : known) {
            const RosterEntry *line = lineOf.value(child.id);
            if (line && line->name != child.name)
                plan.renamed.append({line->number, child.name, line->name, drillCount(child.id)});
            else if (line && line->number != child.number)
                ++plan.numbered;
        }
        std::sort(plan.renamed.begin(), plan.renamed.end(),
                  [](const RosterRename &a, const RosterRename &b) { return a.number < b.number; });
        plan.imported = renames || plan.renamed.isEmpty();
        if (shown && !samePlan(*shown, plan)) {
            plan.imported = false;
            plan.changedMeanwhile = true;
        }
        if (!plan.imported)
            return;

        // A child left out keeps its row, name and drills, and its number unless the roster gives
        // it to another. Names and numbers are unique: whoever changes moves aside first.
        struct Change {
            qint64 id;
            QString name;
            QVariant number;
        };
        QList<Change> changes;
        for (const Known &child : known) {
            if (const RosterEntry *line = lineOf.value(child.id)) {
                if (line->name != child.name || line->number != child.number)
                    changes.append({child.id, line->name, line->number});
            } else if (child.number && numbers.contains(*child.number)) {
                changes.append({child.id, child.name, QVariant(QMetaType::fromType<int>())});
            }
        }
        const QString aside = QUuid::createUuid().toString(QUuid::WithoutBraces);
        for (const Change &change : changes)
            run(QStringLiteral("UPDATE children SET name = ?, pupil_number = NULL WHERE id = ?"),
                {QStringLiteral("%1 %2").arg(aside).arg(change.id), change.id});
        for (const Change &change : changes)
            run(QStringLiteral("UPDATE children SET name = ?, pupil_number = ? WHERE id = ?"),
                {change.name, change.number, change.id});
        for (const RosterEntry *entry : added)
            run(QStringLiteral("INSERT INTO children (name, pupil_number) VALUES (?, ?)"), {entry->name, entry->number});
    }, [&](const QString &state) {
        // unique_violation: another import took the name or the number first and has committed.
        return state == QLatin1String("23505");
    });
    return plan;
}

qint64 ClassStore::serverTimeMs()
{
    return firstValue(QStringLiteral("SELECT floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint")).toLongLong();
}

void ClassStore::startForEveryone(int operation, int level, std::optional<std::uint32_t> sheet)
{
    // The row's trigger tells every listener at the COMMIT.
    run(QStringLiteral("INSERT INTO class_starts (operation, level, sheet) VALUES (?, ?, ?)"),
        {operation, level, nullable(sheet ? std::optional<qint64>(*sheet) : std::nullopt)});
}

std::optional<ClassStart> ClassStore::classStart(qint64 id)
{
    // By the server's clock: a start heard late, or a forged notice of an old one, starts nothing.
    QSqlQuery query = run(QStringLiteral("SELECT operation, level, sheet FROM class_starts"
                                         " WHERE id = ? AND started_at > now() - interval '60 seconds'"),
                          {id});
    if (!query.next())
        return std::nullopt;
    const int operation = query.value(0).toInt();
    const int level = query.value(1).toInt();
    if (operation < 0 || operation > 2 || level < 0 || level > 1)
        return std::nullopt;
    ClassStart start{id, operation, level, std::nullopt};
    if (!query.value(2).isNull()) {
        const qint64 sheet = query.value(2).toLongLong();
        if (sheet < 0 || sheet > qint64(UINT32_MAX))
            return std::nullopt;
        start.sheet = std::uint32_t(sheet);
    }
    return start;
}

qint64 ClassStore::addChild(const QString &typed)
{
    const QString name = normalName(typed);
    run(QStringLiteral("INSERT INTO children (name) VALUES (?) ON CONFLICT (name) DO NOTHING"), {name});
    const QVariant id = firstValue(QStringLiteral("SELECT id FROM children WHERE name = ?"), {name});
    if (id.isNull())
        throw StoreError(StoreError::Kind::Unavailable, m_shown, QStringLiteral("the new name was not kept"));
    return id.toLongLong();
}

std::optional<qint64> ClassStore::lastUsedChild()
{
    const QList<Child> all = children();
    if (m_lastUsed && std::any_of(all.begin(), all.end(), [&](const Child &child) { return child.id == *m_lastUsed; }))
        return m_lastUsed;
    return all.isEmpty() ? std::nullopt : std::optional<qint64>(all.back().id);
}

void ClassStore::setLastUsedChild(qint64 childId)
{
    m_lastUsed = childId;
}

void ClassStore::deleteChild(qint64 childId, const Progress &progress)
{
    inTransaction([&] {
        // A class's child has a few thousand rows at most: done in three statements, told once.
        const qint64 total = drillCount(childId);
        run(QStringLiteral("DELETE FROM missed_facts WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM drills WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM child_settings WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM mode_settings WHERE child_id = ?"), {childId});
        run(QStringLiteral("DELETE FROM children WHERE id = ?"), {childId});
        if (progress)
            progress(total, total);
    });
}

qint64 ClassStore::addDrill(qint64 childId, const DrillResult &drill)
{
    return addDrill(childId, drill, QUuid::createUuid());
}

qint64 ClassStore::addDrill(qint64 childId, const DrillResult &drill, const QUuid &drillId)
{
    qint64 rowId = 0;
    inTransaction([&] {
        const QString uuid = drillId.toString(QUuid::WithoutBraces);
        QSqlQuery insert(m_db);
        insert.prepare(QStringLiteral("INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation,"
                                      " level, duration_ms, score, seed, paper)"
                                      " VALUES (CAST(? AS uuid), ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                                      " ON CONFLICT (uuid) DO NOTHING RETURNING id"));
        for (const QVariant &value : QVariantList{uuid, childId, drill.finishedAt.toMSecsSinceEpoch(),
                                                  drill.finishedAt.offsetFromUtc(), drill.operation, drill.level,
                                                  drill.durationMs, drill.score,
                                                  nullable(drill.seed ? std::optional<qint64>(*drill.seed) : std::nullopt),
                                                  drill.paper})
            insert.addBindValue(value);
        if (!insert.exec()) {
            if (insert.lastError().nativeErrorCode() == QLatin1String("23503")) // foreign_key_violation
                throw StoreError::childGone(m_shown, childId);
            fail(insert.lastError());
        }
        if (!insert.next()) { // sent before: the server has it whole
            rowId = firstValue(QStringLiteral("SELECT id FROM drills WHERE uuid = CAST(? AS uuid)"), {uuid}).toLongLong();
            return;
        }
        rowId = insert.value(0).toLongLong();
        int position = 0;
        for (const Fact &fact : drill.missed)
            run(QStringLiteral("INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number,"
                               " top_number, result) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {rowId, position++, childId, drill.operation, fact.left, fact.top, fact.result});
    });
    m_lastUsed = childId;
    return rowId;
}

ClassSnapshot ClassStore::snapshot()
{
    ClassSnapshot snapshot;
    inTransaction([&] {
        // One view of the class: a drill filed meanwhile is in it whole or not at all.
        run(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        snapshot.children = children();
        snapshot.drills = m_queries.everyonesDrills();
        QSqlQuery children = run(QStringLiteral("SELECT child_id, hide_time FROM child_settings"));
        while (children.next())
            snapshot.childSettings.insert(children.value(0).toLongLong(), {children.value(1).toBool()});
        QSqlQuery modes = run(QStringLiteral("SELECT child_id, operation, level FROM mode_settings"));
        QList<std::tuple<qint64, int, int>> keys;
        while (modes.next())
            keys.append({modes.value(0).toLongLong(), modes.value(1).toInt(), modes.value(2).toInt()});
        for (const auto &[childId, operation, level] : keys)
            snapshot.modeSettings[{childId, operation, level}] = modeSetting(childId, operation, level);
    });
    snapshot.canChangeChildren = m_canChangeChildren;
    return snapshot;
}

ModeSummary ClassStore::summary(qint64 childId, int operation, int level)
{
    return m_queries.summary(childId, operation, level);
}

QList<DayBest> ClassStore::dailyBests(qint64 childId, int operation, int level)
{
    return m_queries.dailyBests(childId, operation, level);
}

QList<FactCount> ClassStore::mostMissed(qint64 childId, int operation, int limit, int recentDrills)
{
    return m_queries.mostMissed(childId, operation, limit, recentDrills);
}

QList<ModeTotals> ClassStore::modeSummaries(qint64 childId)
{
    return m_queries.modeSummaries(childId);
}

qint64 ClassStore::drillCount(std::optional<qint64> childId)
{
    return m_queries.drillCount(childId);
}

bool ClassStore::readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take)
{
    // A class's drills fit in memory: read in one go, then handed over.
    QList<NamedDrill> drills;
    if (childId) {
        const QString name = firstValue(QStringLiteral("SELECT name FROM children WHERE id = ?"), {*childId}).toString();
        for (const StoredDrill &drill : history(*childId))
            drills.append({name, drill});
    } else
        drills = everyonesHistory();
    for (const NamedDrill &drill : drills)
        if (!take(drill))
            return false;
    return true;
}

ChildSettings ClassStore::childSettings(qint64 childId)
{
    ChildSettings settings;
    settings.hideTime = firstValue(QStringLiteral("SELECT hide_time FROM child_settings WHERE child_id = ?"), {childId}).toBool();
    return settings;
}

void ClassStore::setChildSettings(qint64 childId, const ChildSettings &settings)
{
    run(QStringLiteral("INSERT INTO child_settings (child_id, hide_time) SELECT id, ? FROM children WHERE id = ?"
                       " ON CONFLICT (child_id) DO UPDATE SET hide_time = excluded.hide_time"),
        {settings.hideTime, childId});
}

ModeSetting ClassStore::modeSetting(qint64 childId, int operation, int level)
{
    ModeSetting setting;
    QSqlQuery query = run(QStringLiteral("SELECT target_ms, sheet FROM mode_settings"
                                         " WHERE child_id = ? AND operation = ? AND level = ?"),
                          {childId, operation, level});
    if (query.next()) {
        bool ok = false;
        if (const qint64 target = query.value(0).toLongLong(&ok); ok && !query.value(0).isNull())
            setting.targetMs = std::clamp<qint64>(target, 0, LongestDurationMs);
        if (const qint64 sheet = query.value(1).toLongLong(&ok); ok && !query.value(1).isNull() && sheet >= 0
                                                                  && sheet <= qint64(UINT32_MAX))
            setting.sheet = std::uint32_t(sheet);
    }
    return setting;
}

void ClassStore::setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting)
{
    // A child deleted meanwhile is left without: the SELECT finds no child.
    run(QStringLiteral("INSERT INTO mode_settings (child_id, operation, level, target_ms, sheet)"
                       " SELECT id, ?, ?, ?, ? FROM children WHERE id = ?"
                       " ON CONFLICT (child_id, operation, level)"
                       " DO UPDATE SET target_ms = excluded.target_ms, sheet = excluded.sheet"),
        {operation, level, nullable(setting.targetMs),
         nullable(setting.sheet ? std::optional<qint64>(*setting.sheet) : std::nullopt), childId});
}

QList<StoredDrill> ClassStore::history(qint64 childId)
{
    return m_queries.history(childId);
}

QList<NamedDrill> ClassStore::everyonesHistory()
{
    return m_queries.everyonesHistory();
}

} // namespace records
