// SPDX-FileCopyrightText: 2026 The Pelmora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A class's drills on a PostgreSQL server (Qt's QPSQL driver): the children of the class, one row
// per finished drill, the facts missed in it. Each drill carries the UUID made when it ended; the
// server keeps it unique and a drill sent again is taken once (ON CONFLICT DO NOTHING).
// The connection is a libpq connection string or "service=NAME"; passwords come from libpq's own
// means (~/.pgpass, the service file, peer authentication), never from us. Every value is bound.
// One object, one connection, one thread: Qt SQL connections cannot change threads.
// The last used child is this computer's, kept in memory: a pupil's login changes nothing on the
// server but adds drills and keeps settings, both through the server's functions that check them.
// Every connection waits for others' locks and statements only so long (WaitLimits), then fails
// with Busy, to be tried again: nobody else's transaction holds our thread.

#include "records/class_snapshot.h"
#include "store_sql/drill_queries.h"
#include "class_store/roster_plan.h"
#include "records/store.h"
#include "store_sql/sql_connection.h"
#include "store_sql/sql_runner.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>

class QSqlError;

namespace records {

// One line of the class's roster: the 出席番号 and the name.
struct RosterEntry {
    int number = 0;
    QString name;
};

// The teacher's start for the whole class, as read back from its row.
struct ClassStart {
    qint64 id = 0;
    int operation = 0;
    int level = 0;
    std::optional<std::uint32_t> sheet; // none: each child's own sheet, or the clock's
    bool operator==(const ClassStart &) const = default;
};

// A login of the class's server and its password, as someone signing in gave them (the teacher's
// page): the password goes to libpq in memory only, never into a connection string that is shown.
struct Login {
    QString user;
    QString password;
};

// How long one of our connections waits for a lock that another session holds, and for one
// statement, in ms.
struct WaitLimits {
    int lockMs;
    int statementMs;
};

class ClassStore : public DirectStore {
public:
    static constexpr int SchemaVersion = 7;
    static constexpr int ConnectTimeoutS = 3;
    // The drills, reads and notices of every day: each statement takes milliseconds, and a lock is
    // held by another of ours for as long (an import, a delete). Longer means someone holds the
    // class on purpose or by mistake; the worker tries again after its retryMs, and the teacher's
    // window, which still reads on its own thread, freezes at most this long.
    static constexpr WaitLimits EverydayLimits{1000, 5000};
    // The class-setup command: moving rows aside and checking every row take seconds on a class's
    // database; its exclusive locks wait for the pupils' short statements to end, but not long,
    // since every pupil's statement waits behind them meanwhile.
    static constexpr WaitLimits SetUpLimits{10000, 300000};

    enum class Purpose {
        Drills, // the record window's: the schema must be there, at our version
        SetUp,  // the class-setup command's: no schema needed yet
    };

    // Connects, as the login when one is given (in place of the connection's own user). Throws
    // StoreError: NoServer (a wrong password too), NoClassSchema, NewerSchema.
    explicit ClassStore(const QString &connection, Purpose purpose = Purpose::Drills,
                        const std::optional<Login> &login = std::nullopt);
    ~ClassStore() override;
    ClassStore(const ClassStore &) = delete;
    ClassStore &operator=(const ClassStore &) = delete;

    // The schema version the server has: 0 for none.
    int schemaVersion();
    // Creates the schema or brings it up to `version`, in one transaction. A newer schema than we
    // know throws NewerSchema and is left untouched. Returns the version found before.
    int upgradeSchema(int version = SchemaVersion);
    // The drills found unsound by the upgrade to version 5 and kept apart (drills_set_aside, their
    // missed facts in missed_facts_set_aside), for the class's owner to look at.
    qint64 drillsSetAside();

    // The statements an administrator runs to give the two roles their rights: from nothing, so
    // that what an older version granted is taken back.
    static QStringList grants(const QString &teacherRole, const QString &pupilRole);
    // Readies a QPSQL connection for the connection string (a libpq one, or service=NAME).
    static void useConnection(QSqlDatabase &db, const QString &connection);
    // Sets the limits on an open connection, for as long as it stays open; false if the server refused.
    static bool limitWaits(QSqlDatabase &db, WaitLimits limits);
    // The connection string as it may be shown, or a message that quotes it: without a password,
    // should one be in it.
    static QString shownConnection(const QString &connection);

    QList<Child> children() override; // in 出席番号 order, then names typed in, as added

    // The teacher's: takes the roster whole, in one transaction. The child of a line's name takes
    // its number (a name typed in earlier too); else the child with its number takes its name;
    // else the line is a new child. Nobody is removed and no drill is lost: a child left out
    // keeps its row and name, and its number unless the roster gives that to another. A roster
    // with a number or a name twice, an empty name or a number below 1 throws Unavailable, with
    // nothing done. Returns the plan; with renames in it and `renames` false nothing changes
    // (the plan says so), since a rename hands the child's drills to the new name. With the plan
    // the teacher was shown, only that plan is carried out: one that differs now (another import
    // came between) changes nothing and comes back with changedMeanwhile. Names are compared in
    // their composed form. Another import adding a name at the same moment throws ChangedMeanwhile.
    RosterPlan importRoster(const QList<RosterEntry> &roster, bool renames = false,
                            const std::optional<RosterPlan> &shown = std::nullopt);
    // The teacher's: starts a drill on every pupil's computer that listens (NotPermitted for a pupil).
    void startForEveryone(int operation, int level, std::optional<std::uint32_t> sheet);
    // The teacher's newest start after the start `after`, read in one row: nothing when there is
    // none; else its id, and the start itself when it is at most 60 s old by the server's clock
    // and makes sense.
    struct NewestStart {
        qint64 id = 0;
        std::optional<ClassStart> start;
    };
    std::optional<NewestStart> newestStart(qint64 after);

    // A drill of the child started on this computer, or ended: the teacher's window shows who is
    // playing. A child's newer start takes the place of an older one.
    void setPlaying(qint64 childId, bool playing);
    // The children with a drill started in the last hour (by the server's clock) and not ended.
    QList<qint64> childrenPlaying();

    qint64 addChild(const QString &name) override;
    std::optional<qint64> lastUsedChild() override;
    void setLastUsedChild(qint64 childId) override;
    void deleteChild(qint64 childId, const Progress &progress = {}) override;

    qint64 addDrill(qint64 childId, const DrillResult &drill) override; // with a new UUID
    // Files the drill under its UUID; one already there is left as it is. Returns the row's id;
    // `isNew` says whether this call filed it. A drill that no drill can be (a time of 0 or over an
    // hour, a score over 100, a missed fact that is no problem of its operation, more than 100 of
    // them) throws Refused, with nothing filed.
    qint64 addDrill(qint64 childId, const DrillResult &drill, const QUuid &drillId);
    qint64 addDrill(qint64 childId, const DrillResult &drill, const QUuid &drillId, bool *isNew);

    ModeSummary summary(qint64 childId, int operation, int level) override;
    QList<DayBest> dailyBests(qint64 childId, int operation, int level) override;
    QList<FactCount> mostMissed(qint64 childId, int operation, int limit, int recentDrills = 100) override;
    QList<ModeTotals> modeSummaries(qint64 childId) override;
    bool readDrills(std::optional<qint64> childId, const std::function<bool(const NamedDrill &)> &take) override;
    qint64 drillCount(std::optional<qint64> childId) override;
    QList<StoredDrill> history(qint64 childId) override;
    QList<NamedDrill> everyonesHistory() override;

    // Kept on the server, so that they follow the child to any computer of the class; pupils
    // may write them as they may add drills. A mode, target or sheet that is none throws Refused.
    ChildSettings childSettings(qint64 childId) override;
    void setChildSettings(qint64 childId, const ChildSettings &settings) override;
    ModeSetting modeSetting(qint64 childId, int operation, int level) override;
    void setModeSetting(qint64 childId, int operation, int level, const ModeSetting &setting) override;

    bool canChangeChildren() override { return m_canChangeChildren; }

    // The server's clock, in ms since the epoch.
    qint64 serverTimeMs();

    // The whole class at once: every child and every drill (in one read transaction).
    ClassSnapshot snapshot();
    // The children, and the drills that ended from `fromMs` to `toMs` (ms since the epoch, both
    // included) with their missed facts, in one view: read through the drills' end, so that the
    // cost follows the days asked for, not the class's past. No settings.
    ClassSnapshot snapshotBetween(qint64 fromMs, qint64 toMs);
    // The class without its drills: the children and their settings.
    ClassSnapshot namesAndSettings();
    // The drills filed after the drill `afterId` (by their ids), with their missed facts: of one
    // child, or of everyone. By child, each child's oldest first. Read through the drills' key
    // (with the child's id): what it costs follows what was filed since, not the class's past.
    QHash<qint64, QList<StoredDrill>> drillsAfter(qint64 afterId, std::optional<qint64> childId = std::nullopt);
    // The drills that ended from `fromMs` to `toMs` of the children with a 出席番号 (or of the one
    // child given), with their missed facts, handed to `take` one at a time as the server sends
    // them: a forward-only read that holds one drill, however many the days have. By 出席番号,
    // each child's oldest first (by end, then as filed). `take` returning false ends the read.
    // Throws StoreError, also when the read breaks off on the way.
    void readDrillsBetween(qint64 fromMs, qint64 toMs, std::optional<qint64> childId,
                           const std::function<bool(int pupilNumber, const StoredDrill &drill)> &take);

private:
    // The statement prepared on this connection the first time it is asked for, then kept: the
    // server plans it once, not at every drill. With the values bound; runPrepared runs it too.
    QSqlQuery &prepared(const QString &sql, const QVariantList &values);
    QSqlQuery &runPrepared(const QString &sql, const QVariantList &values);
    void readNamesAndSettings(ClassSnapshot &into);
    StoreError failure(const QSqlError &error); // and keeps its SQLSTATE
    // A failure whose SQLSTATE `changedMeanwhile` accepts becomes ChangedMeanwhile.
    template <typename Work>
    void inTransaction(Work &&work, const std::function<bool(const QString &state)> &changedMeanwhile = {});

    QString m_shown; // the connection, for messages
    QString m_failedState; // the SQLSTATE of the last failure
    SqlConnection m_connection;
    SqlRunner m_sql;
    DrillQueries m_queries;
    std::map<QString, QSqlQuery> m_prepared; // by their SQL; a map's entries stay where they are
    bool m_canChangeChildren = false;
    std::optional<qint64> m_lastUsed;
};

} // namespace records

Q_DECLARE_METATYPE(records::ClassStart)
