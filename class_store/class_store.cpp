// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "class_store/class_store.h"

#include "records/child_name.h"
#include "records/drill_handover.h"
#include "records/connection_text.h"
#include "store_sql/drill_rows.h"
#include "store_sql/migrations.h"
#include "store_sql/postgres_errors.h"
#include "store_sql/sql_transaction.h"
#include "records/paper_drill.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace records {

namespace {

// What a drill can be: a mode of the window, a time above 0 and at most an hour (on screen as on
// paper), a score 0 to 100, a sheet number that is one, a moment a clock can show.
const QString SoundDrill = QStringLiteral(
    "operation BETWEEN 0 AND 2 AND level BETWEEN 0 AND 1 AND duration_ms > 0 AND duration_ms <= %1"
    " AND score BETWEEN 0 AND 100 AND seed BETWEEN 0 AND 4294967295"
    " AND finished_at_ms BETWEEN 0 AND 253402300799999 AND utc_offset_s BETWEEN -64800 AND 64800")
                                 .arg(LongestPaperDrillMs);
// A missed fact: one of its operation's problems (over both levels) with its right result, at
// one of a drill's hundred places.
const QString SoundMissedFact = QStringLiteral(
    "position BETWEEN 0 AND 99 AND CASE operation"
    " WHEN 0 THEN left_number BETWEEN 0 AND 19 AND top_number BETWEEN 0 AND 9 AND result = left_number + top_number"
    " WHEN 1 THEN left_number BETWEEN 10 AND 29 AND top_number BETWEEN 0 AND 20 AND result = left_number - top_number"
    "  AND result >= 0"
    " WHEN 2 THEN left_number BETWEEN 0 AND 9 AND top_number BETWEEN 0 AND 9 AND result = left_number * top_number"
    " ELSE false END");
// A SECURITY DEFINER function runs with its owner's rights: it finds nothing a caller could put
// in its way (pg_temp, searched first unless named, comes last).
const QString FunctionSearchPath = QStringLiteral("pg_catalog, public, pg_temp");

// Each step brings the schema from the version before it to its own.
const MigrationSteps Migrations = {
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
    // 5: what a drill can be, checked by the server; pupils file drills and keep their settings
    // through functions that check what they write, not through table rights. The drills already
    // there that could never have been played (and their missed facts) move whole to side tables,
    // where the class's owner can look at them: nothing is deleted.
    {
        QStringLiteral("CREATE TABLE drills_set_aside (LIKE drills, set_aside_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE TABLE missed_facts_set_aside (LIKE missed_facts)"),
        QStringLiteral("CREATE TEMPORARY TABLE pelmora_unsound_drills ON COMMIT DROP AS"
                       " SELECT id FROM drills WHERE NOT (%1)"
                       " UNION SELECT drill_id FROM missed_facts WHERE NOT (%2)"
                       " UNION SELECT missed_facts.drill_id FROM missed_facts JOIN drills ON drills.id = missed_facts.drill_id"
                       "  WHERE missed_facts.child_id <> drills.child_id OR missed_facts.operation <> drills.operation"
                       " UNION SELECT drill_id FROM missed_facts GROUP BY drill_id"
                       "  HAVING count(DISTINCT position) < count(*)")
            .arg(SoundDrill, SoundMissedFact),
        QStringLiteral("INSERT INTO missed_facts_set_aside SELECT * FROM missed_facts"
                       " WHERE drill_id IN (SELECT id FROM pelmora_unsound_drills)"),
        QStringLiteral("DELETE FROM missed_facts WHERE drill_id IN (SELECT id FROM pelmora_unsound_drills)"),
        QStringLiteral("INSERT INTO drills_set_aside SELECT *, now() FROM drills WHERE id IN (SELECT id FROM pelmora_unsound_drills)"),
        QStringLiteral("DELETE FROM drills WHERE id IN (SELECT id FROM pelmora_unsound_drills)"),
        QStringLiteral("ALTER TABLE drills ADD CONSTRAINT drill_is_sound CHECK (%1)").arg(SoundDrill),
        QStringLiteral("ALTER TABLE missed_facts ADD CONSTRAINT missed_fact_is_sound CHECK (%1)").arg(SoundMissedFact),
        // Positions 0 to 99, each once: at most a hundred missed facts in a drill.
        QStringLiteral("DROP INDEX missed_by_drill"),
        QStringLiteral("CREATE UNIQUE INDEX missed_by_drill ON missed_facts (drill_id, position)"),
        QStringLiteral("CREATE FUNCTION pelmora_file_drill(in_uuid uuid, in_child bigint, in_finished_at_ms bigint,"
                       " in_utc_offset_s integer, in_operation integer, in_level integer, in_duration_ms bigint,"
                       " in_score integer, in_sheet bigint, in_paper boolean, in_missed integer[],"
                       " OUT filed_id bigint, OUT is_new boolean)"
                       " LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1 AS $$"
                       "BEGIN"
                       " IF cardinality(in_missed) > 0 AND (array_ndims(in_missed) <> 2 OR array_length(in_missed, 2) <> 3) THEN"
                       "  RAISE EXCEPTION 'missed facts are rows of left, top, result' USING ERRCODE = 'check_violation';"
                       " END IF;"
                       " IF coalesce(array_length(in_missed, 1), 0) > 100 THEN"
                       "  RAISE EXCEPTION 'a drill has at most 100 missed facts' USING ERRCODE = 'check_violation';"
                       " END IF;"
                       " INSERT INTO drills (uuid, child_id, finished_at_ms, utc_offset_s, operation, level, duration_ms,"
                       "  score, seed, paper)"
                       "  VALUES (in_uuid, in_child, in_finished_at_ms, in_utc_offset_s, in_operation, in_level,"
                       "  in_duration_ms, in_score, in_sheet, in_paper)"
                       "  ON CONFLICT (uuid) DO NOTHING RETURNING id INTO filed_id;"
                       " is_new := filed_id IS NOT NULL;"
                       " IF NOT is_new THEN"
                       "  SELECT id INTO filed_id FROM drills WHERE uuid = in_uuid;"
                       "  RETURN;"
                       " END IF;"
                       " INSERT INTO missed_facts (drill_id, position, child_id, operation, left_number, top_number, result)"
                       "  SELECT filed_id, k - 1, in_child, in_operation, in_missed[k][1], in_missed[k][2], in_missed[k][3]"
                       "  FROM generate_subscripts(in_missed, 1) AS k;"
                       "END$$")
            .arg(FunctionSearchPath),
        QStringLiteral("CREATE FUNCTION pelmora_set_child_settings(in_child bigint, in_hide_time boolean) RETURNS void"
                       " LANGUAGE sql SECURITY DEFINER SET search_path = %1 AS $$"
                       "INSERT INTO child_settings (child_id, hide_time) SELECT id, in_hide_time FROM children WHERE id = in_child"
                       " ON CONFLICT (child_id) DO UPDATE SET hide_time = excluded.hide_time$$")
            .arg(FunctionSearchPath),
        QStringLiteral("CREATE FUNCTION pelmora_set_mode_setting(in_child bigint, in_operation integer, in_level integer,"
                       " in_target_ms bigint, in_sheet bigint) RETURNS void"
                       " LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1 AS $$"
                       "BEGIN"
                       " IF in_operation NOT BETWEEN 0 AND 2 OR in_level NOT BETWEEN 0 AND 1"
                       "  OR in_target_ms NOT BETWEEN 1 AND %2 OR in_sheet NOT BETWEEN 0 AND 4294967295 THEN"
                       "  RAISE EXCEPTION 'no such mode, target time or sheet' USING ERRCODE = 'check_violation';"
                       " END IF;"
                       // A child deleted meanwhile is left without: the SELECT finds no child.
                       " INSERT INTO mode_settings (child_id, operation, level, target_ms, sheet)"
                       "  SELECT id, in_operation, in_level, in_target_ms, in_sheet FROM children WHERE id = in_child"
                       "  ON CONFLICT (child_id, operation, level)"
                       "  DO UPDATE SET target_ms = excluded.target_ms, sheet = excluded.sheet;"
                       "END$$")
            .arg(FunctionSearchPath).arg(LongestDurationMs),
        // Functions may be called by everyone unless told otherwise: only the two roles' grants.
        QStringLiteral("REVOKE ALL ON FUNCTION pelmora_file_drill, pelmora_set_child_settings, pelmora_set_mode_setting"
                       " FROM PUBLIC"),
    },
    // 6: the drills under way, one row per child, written by the pupil's computer (through a
    // function: no table right) when a drill starts and removed when it ends, so that the teacher
    // sees who is playing now; told to the teacher's window on a channel of its own, which the
    // pupils' computers do not read for.
    {
        QStringLiteral("CREATE TABLE drills_under_way (child_id bigint PRIMARY KEY REFERENCES children(id) ON DELETE CASCADE,"
                       " started_at timestamptz NOT NULL DEFAULT now())"),
        QStringLiteral("CREATE FUNCTION pelmora_playing_changed() RETURNS trigger LANGUAGE plpgsql AS"
                       " $$BEGIN PERFORM pg_notify('pelmora_playing', ''); RETURN NULL; END$$"),
        QStringLiteral("CREATE TRIGGER drills_under_way_notify AFTER INSERT OR UPDATE OR DELETE ON drills_under_way"
                       " FOR EACH STATEMENT EXECUTE FUNCTION pelmora_playing_changed()"),
        // A child deleted meanwhile is left out: the SELECT finds no child.
        QStringLiteral("CREATE FUNCTION pelmora_set_playing(in_child bigint, in_playing boolean) RETURNS void"
                       " LANGUAGE plpgsql SECURITY DEFINER SET search_path = %1 AS $$"
                       "BEGIN"
                       " IF in_playing THEN"
                       "  INSERT INTO drills_under_way (child_id) SELECT id FROM children WHERE id = in_child"
                       "  ON CONFLICT (child_id) DO UPDATE SET started_at = now();"
                       " ELSE"
                       "  DELETE FROM drills_under_way WHERE child_id = in_child;"
                       " END IF;"
                       "END$$")
            .arg(FunctionSearchPath),
        QStringLiteral("REVOKE ALL ON FUNCTION pelmora_set_playing FROM PUBLIC"),
    },
    // 7: indexes for reads that follow what is shown, whatever the class's past: a child's drills
    // and missed facts filed after the newest drill read, found from its id; the drills of some days.
    {
        QStringLiteral("CREATE INDEX drills_by_child_id ON drills (child_id, id)"),
        QStringLiteral("CREATE INDEX missed_by_child_drill ON missed_facts (child_id, drill_id)"),
        // The teacher's weeks and terms: the drills that ended in them, whoever played them.
        QStringLiteral("CREATE INDEX drills_by_end ON drills (finished_at_ms)"),
    },
};
static_assert(ClassStore::SchemaVersion == 7, "add a migration step for the new version");

// The server keeps a drill's missed facts in the order of their places; each mode's drills are
// counted when asked for.
const DrillDialect ClassDrills{QStringLiteral("position")};

// Two setups at once wait for each other rather than both creating the tables.
constexpr qint64 SetupLock = 0x504C4D52;

// A mode's target time and sheet from the columns target_ms, sheet, found from the column
// `first` on: within what a mode can have, whatever was written by hand.
ModeSetting modeSettingOfRow(const QSqlQuery &row, int first)
{
    ModeSetting setting;
    bool ok = false;
    if (const qint64 target = row.value(first).toLongLong(&ok); ok && !row.value(first).isNull())
        setting.targetMs = std::clamp<qint64>(target, 0, LongestDurationMs);
    if (const qint64 sheet = row.value(first + 1).toLongLong(&ok);
        ok && !row.value(first + 1).isNull() && sheet >= 0 && sheet <= qint64(UINT32_MAX))
        setting.sheet = std::uint32_t(sheet);
    return setting;
}

QString quotedIdentifier(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

QString ClassStore::shownConnection(const QString &connection)
{
    return maskedPasswords(connection);
}

bool ClassStore::limitWaits(QSqlDatabase &db, WaitLimits limits)
{
    // Set once the connection is open, not in its options: an "options=" in the connection
    // string or the service file would replace ours.
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SET lock_timeout = %1").arg(limits.lockMs))
           && query.exec(QStringLiteral("SET statement_timeout = %1").arg(limits.statementMs));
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

ClassStore::ClassStore(const QString &connection, Purpose purpose, const std::optional<Login> &login)
    : m_shown(shownConnection(connection)), m_connection(QStringLiteral("QPSQL"), QStringLiteral("class")),
      m_sql(m_connection.db(), [this](const QSqlError &error) { return failure(error); }),
      m_queries([this](const QString &sql, const QVariantList &values) { return m_sql.run(sql, values); }, ClassDrills)
{
    QSqlDatabase &db = m_connection.db();
    if (!m_connection.hasDriver())
        throw StoreError(StoreError::Kind::Unavailable, m_shown,
                         QStringLiteral("Qt's PostgreSQL driver is not installed (libqt6sql6-psql)"));
    // A login's own password, not the one the connection string may hold for the server's.
    useConnection(db, login ? withoutPasswords(connection) : connection);
    if (login) {
        // After the connection string, so that its user= gives way; quoted as libpq reads it.
        QString user = login->user;
        user.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
        db.setConnectOptions(db.connectOptions() + QStringLiteral(";user='%1'").arg(user));
        db.setPassword(login->password);
    }
    if (!db.open())
        throw StoreError(StoreError::Kind::NoServer, m_shown, shownConnection(db.lastError().databaseText().trimmed()));
    if (!limitWaits(db, purpose == Purpose::SetUp ? SetUpLimits : EverydayLimits))
        m_sql.fail(db.lastError());
    if (purpose == Purpose::Drills) {
        const int version = schemaVersion();
        if (version > SchemaVersion)
            throw StoreError(StoreError::Kind::NewerSchema, m_shown,
                             QStringLiteral("schema version %1, this program knows %2").arg(version).arg(SchemaVersion));
        if (version < SchemaVersion)
            throw StoreError(StoreError::Kind::NoClassSchema, m_shown,
                             QStringLiteral("schema version %1, this program needs %2").arg(version).arg(SchemaVersion));
        m_canChangeChildren = m_sql.firstValue(QStringLiteral("SELECT has_table_privilege('children', 'INSERT')"
                                                              " AND has_table_privilege('children', 'DELETE')"))
                                  .toBool();
    }
}

ClassStore::~ClassStore()
{
    m_prepared.clear(); // before their connection goes
}

StoreError ClassStore::failure(const QSqlError &error)
{
    m_failedState = error.nativeErrorCode();
    // libpq quotes the part of the connection string it could not read, which may hold a password.
    return StoreError(kindOfPostgresState(m_failedState, m_connection.db().isOpen()), m_shown,
                      shownConnection(error.databaseText().trimmed()));
}

QSqlQuery &ClassStore::prepared(const QString &sql, const QVariantList &values)
{
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end()) {
        QSqlQuery query(m_connection.db());
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            m_sql.fail(query.lastError());
        found = m_prepared.emplace(sql, std::move(query)).first;
    }
    for (int i = 0; i < int(values.size()); ++i)
        found->second.bindValue(i, values[i]);
    return found->second;
}

QSqlQuery &ClassStore::runPrepared(const QString &sql, const QVariantList &values)
{
    QSqlQuery &query = prepared(sql, values);
    if (!query.exec())
        m_sql.fail(query.lastError());
    return query;
}

template <typename Work>
void ClassStore::inTransaction(Work &&work, const std::function<bool(const QString &state)> &changedMeanwhile)
{
    m_failedState.clear(); // only this transaction's failure counts
    try {
        records::inTransaction(m_sql, PostgresBegin.write, std::forward<Work>(work));
    } catch (const StoreError &) {
        if (changedMeanwhile && changedMeanwhile(m_failedState))
            throw StoreError(StoreError::Kind::ChangedMeanwhile, m_shown, QString());
        throw;
    }
}

int ClassStore::schemaVersion()
{
    if (m_sql.firstValue(QStringLiteral("SELECT to_regclass('pelmora_schema') IS NOT NULL")).toBool())
        return m_sql.firstValue(QStringLiteral("SELECT max(version) FROM pelmora_schema")).toInt();
    return 0;
}

int ClassStore::upgradeSchema(int version)
{
    int before = 0;
    inTransaction([&] {
        m_sql.run(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {SetupLock});
        before = schemaVersion();
        if (before > SchemaVersion)
            throw StoreError(StoreError::Kind::NewerSchema, m_shown,
                             QStringLiteral("schema version %1, this program knows %2").arg(before).arg(SchemaVersion));
        runMigrations(m_sql, Migrations, before, std::min(version, SchemaVersion), [&](int reached) {
            m_sql.run(QStringLiteral("UPDATE pelmora_schema SET version = ?"), {reached});
        });
    });
    return before;
}

qint64 ClassStore::drillsSetAside()
{
    if (!m_sql.firstValue(QStringLiteral("SELECT to_regclass('drills_set_aside') IS NOT NULL")).toBool())
        return 0;
    return m_sql.firstValue(QStringLiteral("SELECT count(*) FROM drills_set_aside")).toLongLong();
}

QStringList ClassStore::grants(const QString &teacherRole, const QString &pupilRole)
{
    const QString teacher = quotedIdentifier(teacherRole);
    const QString pupil = quotedIdentifier(pupilRole);
    const QString tables =
        QStringLiteral("pelmora_schema, children, drills, missed_facts, child_settings, mode_settings, class_starts,"
                       " drills_under_way");
    return {
        // From nothing: rights an older version's grants gave are taken back.
        QStringLiteral("REVOKE ALL ON %1 FROM %2, %3;").arg(tables, teacher, pupil),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1, %2;").arg(teacher, pupil),
        // Everyone reads the class. Drills, and each child's target times, sheets and running
        // time (which follow the child from computer to computer), are written through functions
        // that check what they write: no right to change a table, nor so to lock one.
        QStringLiteral("GRANT SELECT ON %1 TO %2, %3;").arg(tables, teacher, pupil),
        QStringLiteral("GRANT EXECUTE ON FUNCTION pelmora_file_drill, pelmora_set_child_settings,"
                       " pelmora_set_mode_setting, pelmora_set_playing TO %1, %2;").arg(teacher, pupil),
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
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT id, name, pupil_number FROM children ORDER BY pupil_number NULLS LAST, id"));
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
        QSqlQuery query = m_sql.run(QStringLiteral("SELECT id, name, pupil_number FROM children ORDER BY id FOR UPDATE"));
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
            m_sql.run(QStringLiteral("UPDATE children SET name = ?, pupil_number = NULL WHERE id = ?"),
                      {QStringLiteral("%1 %2").arg(aside).arg(change.id), change.id});
        for (const Change &change : changes)
            m_sql.run(QStringLiteral("UPDATE children SET name = ?, pupil_number = ? WHERE id = ?"),
                      {change.name, change.number, change.id});
        for (const RosterEntry *entry : added)
            m_sql.run(QStringLiteral("INSERT INTO children (name, pupil_number) VALUES (?, ?)"), {entry->name, entry->number});
    }, [&](const QString &state) {
        // unique_violation: another import took the name or the number first and has committed.
        return state == QLatin1String("23505");
    });
    return plan;
}

qint64 ClassStore::serverTimeMs()
{
    return m_sql.firstValue(QStringLiteral("SELECT floor(extract(epoch FROM clock_timestamp()) * 1000)::bigint")).toLongLong();
}

void ClassStore::startForEveryone(int operation, int level, std::optional<std::uint32_t> sheet)
{
    // The row's trigger tells every listener at the COMMIT.
    m_sql.run(QStringLiteral("INSERT INTO class_starts (operation, level, sheet) VALUES (?, ?, ?)"),
              {operation, level, nullable(sheet)});
}

std::optional<ClassStore::NewestStart> ClassStore::newestStart(qint64 after)
{
    // The newest row only, by its key: however many notices came, and whatever their payloads
    // said, one short read. Its age by the server's clock: a start heard late starts nothing.
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT id, operation, level, sheet, started_at > now() - interval '60 seconds'"
                                         " FROM class_starts WHERE id > ? ORDER BY id DESC LIMIT 1"),
                          {after});
    if (!query.next())
        return std::nullopt;
    NewestStart newest{query.value(0).toLongLong(), std::nullopt};
    const int operation = query.value(1).toInt();
    const int level = query.value(2).toInt();
    if (!query.value(4).toBool() || operation < 0 || operation > 2 || level < 0 || level > 1)
        return newest;
    ClassStart start{newest.id, operation, level, std::nullopt};
    if (!query.value(3).isNull()) {
        const qint64 sheet = query.value(3).toLongLong();
        if (sheet < 0 || sheet > qint64(UINT32_MAX))
            return newest;
        start.sheet = std::uint32_t(sheet);
    }
    newest.start = start;
    return newest;
}

void ClassStore::setPlaying(qint64 childId, bool playing)
{
    m_sql.write(QStringLiteral("SELECT pelmora_set_playing(?, ?)"), {childId, playing});
}

QList<qint64> ClassStore::childrenPlaying()
{
    // By the server's clock: a drill left unfinished, or a computer gone mid-drill, is not
    // shown as playing for ever.
    QList<qint64> playing;
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT child_id FROM drills_under_way"
                                         " WHERE started_at > now() - interval '1 hour' ORDER BY child_id"));
    while (query.next())
        playing << query.value(0).toLongLong();
    return playing;
}

qint64 ClassStore::addChild(const QString &typed)
{
    const QString name = normalName(typed);
    m_sql.run(QStringLiteral("INSERT INTO children (name) VALUES (?) ON CONFLICT (name) DO NOTHING"), {name});
    const QVariant id = m_sql.firstValue(QStringLiteral("SELECT id FROM children WHERE name = ?"), {name});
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
        m_sql.run(QStringLiteral("DELETE FROM missed_facts WHERE child_id = ?"), {childId});
        m_sql.run(QStringLiteral("DELETE FROM drills WHERE child_id = ?"), {childId});
        m_sql.run(QStringLiteral("DELETE FROM child_settings WHERE child_id = ?"), {childId});
        m_sql.run(QStringLiteral("DELETE FROM mode_settings WHERE child_id = ?"), {childId});
        m_sql.run(QStringLiteral("DELETE FROM children WHERE id = ?"), {childId});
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
    return addDrill(childId, drill, drillId, nullptr);
}

qint64 ClassStore::addDrill(qint64 childId, const DrillResult &drill, const QUuid &drillId, bool *isNew)
{
    // The server's function checks the drill and files it with its missed facts in one statement.
    QStringList missed;
    for (const Fact &fact : drill.missed)
        missed.append(QStringLiteral("{%1,%2,%3}").arg(fact.left).arg(fact.top).arg(fact.result));
    // Prepared once on this connection: the same statement for every drill.
    QSqlQuery &filed = prepared(
        QStringLiteral("SELECT filed_id, is_new FROM pelmora_file_drill(CAST(? AS uuid), CAST(? AS bigint),"
                       " CAST(? AS bigint), CAST(? AS integer), CAST(? AS integer), CAST(? AS integer),"
                       " CAST(? AS bigint), CAST(? AS integer), CAST(? AS bigint), CAST(? AS boolean),"
                       " CAST(? AS integer[]))"),
        {drillId.toString(QUuid::WithoutBraces), childId, drill.finishedAt.toMSecsSinceEpoch(),
         drill.finishedAt.offsetFromUtc(), drill.operation, drill.level, drill.durationMs, drill.score,
         nullable(drill.seed), drill.paper,
         QStringLiteral("{%1}").arg(missed.join(QLatin1Char(',')))});
    if (!filed.exec()) {
        if (filed.lastError().nativeErrorCode() == QLatin1String("23503")) // foreign_key_violation
            throw StoreError::childGone(m_shown, childId);
        m_sql.fail(filed.lastError());
    }
    if (!filed.next())
        throw StoreError(StoreError::Kind::Unavailable, m_shown, QStringLiteral("the drill was not filed"));
    const qint64 filedId = filed.value(0).toLongLong();
    const bool filedNow = filed.value(1).toBool();
    m_sql.readToTheEnd(filed); // the drill is on the server only once its COMMIT is done
    if (isNew)
        *isNew = filedNow;
    m_lastUsed = childId;
    return filedId;
}

ClassSnapshot ClassStore::snapshot()
{
    ClassSnapshot snapshot;
    // One view of the class: a drill filed meanwhile is in it whole or not at all.
    records::inTransaction(m_sql, PostgresBegin.read, [&] {
        readNamesAndSettings(snapshot);
        snapshot.drills = m_queries.everyonesDrills();
    });
    return snapshot;
}

ClassSnapshot ClassStore::snapshotBetween(qint64 fromMs, qint64 toMs)
{
    ClassSnapshot snapshot;
    records::inTransaction(m_sql, PostgresBegin.read, [&] {
        snapshot.children = children();
        QHash<qint64, StoredDrill *> byId;
        QSqlQuery &rows = runPrepared(QStringLiteral("SELECT %1, child_id FROM drills WHERE finished_at_ms BETWEEN ? AND ?"
                                                     " ORDER BY finished_at_ms, id").arg(DrillColumns), {fromMs, toMs});
        while (rows.next())
            snapshot.drills[rows.value(DrillColumnCount).toLongLong()].append(drillOfRow(rows));
        for (QList<StoredDrill> &childs : snapshot.drills)
            for (StoredDrill &drill : childs)
                byId.insert(drill.id, &drill);
        // Each drill's facts looked up by its id (LATERAL keeps the server from reading all the
        // class's missed facts to join them, which it prefers for a few thousand drills).
        QSqlQuery &facts = runPrepared(QStringLiteral("SELECT drill.id, fact.left_number, fact.top_number, fact.result"
                                                      " FROM drills AS drill CROSS JOIN LATERAL (SELECT position, left_number,"
                                                      "  top_number, result FROM missed_facts WHERE drill_id = drill.id"
                                                      "  ORDER BY position) AS fact"
                                                      " WHERE drill.finished_at_ms BETWEEN ? AND ? ORDER BY drill.id, fact.position"),
                                       {fromMs, toMs});
        while (facts.next())
            if (StoredDrill *drill = byId.value(facts.value(0).toLongLong()))
                drill->result.missed.append(factOfRow(facts, 1));
    });
    snapshot.canChangeChildren = m_canChangeChildren;
    return snapshot;
}

ClassSnapshot ClassStore::namesAndSettings()
{
    ClassSnapshot snapshot;
    readNamesAndSettings(snapshot);
    return snapshot;
}

void ClassStore::readNamesAndSettings(ClassSnapshot &into)
{
    into.children = children();
    QSqlQuery children = m_sql.run(QStringLiteral("SELECT child_id, hide_time FROM child_settings"));
    while (children.next())
        into.childSettings.insert(children.value(0).toLongLong(), {children.value(1).toBool()});
    QSqlQuery modes = m_sql.run(QStringLiteral("SELECT child_id, operation, level, target_ms, sheet FROM mode_settings"));
    while (modes.next())
        into.modeSettings[{modes.value(0).toLongLong(), modes.value(1).toInt(), modes.value(2).toInt()}] =
            modeSettingOfRow(modes, 3);
    into.canChangeChildren = m_canChangeChildren;
}

QHash<qint64, QList<StoredDrill>> ClassStore::drillsAfter(qint64 afterId, std::optional<qint64> childId)
{
    const QString ofChild = childId ? QStringLiteral("child_id = ? AND ") : QString();
    QVariantList values;
    if (childId)
        values.append(*childId);
    values.append(afterId);
    QHash<qint64, QList<StoredDrill>> drills;
    QSqlQuery &rows = runPrepared(QStringLiteral("SELECT %1, child_id FROM drills WHERE %2id > ?"
                                                 " ORDER BY finished_at_ms, id").arg(DrillColumns, ofChild), values);
    while (rows.next())
        drills[rows.value(DrillColumnCount).toLongLong()].append(drillOfRow(rows));
    // Read after the drills, so that a drill filed meanwhile cannot lose its facts.
    QHash<qint64, QList<Fact>> missed;
    QSqlQuery &facts = runPrepared(QStringLiteral("SELECT drill_id, left_number, top_number, result FROM missed_facts"
                                                  " WHERE %1drill_id > ? ORDER BY drill_id, position").arg(ofChild),
                                   values);
    while (facts.next())
        missed[facts.value(0).toLongLong()].append(factOfRow(facts, 1));
    for (QList<StoredDrill> &childs : drills)
        for (StoredDrill &drill : childs)
            drill.result.missed = missed.value(drill.id);
    return drills;
}

void ClassStore::readDrillsBetween(qint64 fromMs, qint64 toMs, std::optional<qint64> childId,
                                   const std::function<bool(int pupilNumber, const StoredDrill &drill)> &take)
{
    // One statement, so one view of the class; each drill's rows (one per missed fact) come
    // together, and a drill is handed over when the next one begins.
    QVariantList values{fromMs, toMs};
    if (childId)
        values.append(*childId);
    QSqlQuery rows(m_connection.db());
    rows.setForwardOnly(true); // row by row from the server, none kept behind
    const QString columns = QStringLiteral("drill.") + QString(DrillColumns).replace(QStringLiteral(", "), QStringLiteral(", drill."));
    rows.prepare(QStringLiteral("SELECT %1, child.pupil_number, fact.left_number, fact.top_number, fact.result"
                                " FROM drills AS drill JOIN children AS child ON child.id = drill.child_id"
                                " LEFT JOIN LATERAL (SELECT position, left_number, top_number, result FROM missed_facts"
                                "  WHERE child_id = drill.child_id AND drill_id = drill.id) AS fact ON true"
                                " WHERE drill.finished_at_ms BETWEEN ? AND ?%2 AND child.pupil_number IS NOT NULL"
                                " ORDER BY child.pupil_number, drill.finished_at_ms, drill.id, fact.position")
                     .arg(columns, childId ? QStringLiteral(" AND drill.child_id = ?") : QString()));
    for (const QVariant &value : values)
        rows.addBindValue(value);
    if (!rows.exec())
        m_sql.fail(rows.lastError());
    std::optional<std::pair<int, StoredDrill>> held;
    constexpr int Number = DrillColumnCount, Fact = DrillColumnCount + 1;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (!held || held->second.id != id) {
            if (held && !take(held->first, held->second)) {
                rows.finish();
                return;
            }
            held.emplace(rows.value(Number).toInt(), drillOfRow(rows));
        }
        if (!rows.isNull(Fact))
            held->second.result.missed.append(factOfRow(rows, Fact));
    }
    if (rows.lastError().isValid()) // broken off: what was handed over is not the whole
        m_sql.fail(rows.lastError());
    if (held)
        take(held->first, held->second);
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
    if (!childId)
        return handOver(everyonesHistory(), take);
    const QString name = m_sql.firstValue(QStringLiteral("SELECT name FROM children WHERE id = ?"), {*childId}).toString();
    return handOver(namedDrills(name, history(*childId)), take);
}

ChildSettings ClassStore::childSettings(qint64 childId)
{
    ChildSettings settings;
    settings.hideTime = m_sql.firstValue(QStringLiteral("SELECT hide_time FROM child_settings WHERE child_id = ?"), {childId}).toBool();
    return settings;
}

void ClassStore::setChildSettings(qint64 childId, const ChildSettings &settings)
{
    m_sql.write(QStringLiteral("SELECT pelmora_set_child_settings(CAST(? AS bigint), CAST(? AS boolean))"),
                {childId, settings.hideTime});
}

ModeSetting ClassStore::modeSetting(qint64 childId, int operation, int level)
{
    QSqlQuery query = m_sql.run(QStringLiteral("SELECT target_ms, sheet FROM mode_settings"
                                         " WHERE child_id = ? AND operation = ? AND level = ?"),
                          {childId, operation, level});
    return query.next() ? modeSettingOfRow(query, 0) : ModeSetting();
}

void ClassStore::setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting)
{
    // A child deleted meanwhile is left without.
    m_sql.write(QStringLiteral("SELECT pelmora_set_mode_setting(CAST(? AS bigint), CAST(? AS integer), CAST(? AS integer),"
                       " CAST(? AS bigint), CAST(? AS bigint))"),
        {childId, operation, level, nullable(setting.targetMs),
         nullable(setting.sheet)});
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
